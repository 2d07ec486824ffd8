#pragma once
// ZIP archives in memory through libzip: the writer of the ZIP and
// OpenRaster exports and the reader of the OpenRaster import.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/bytes.h"
#include "codec/err.h"

namespace tarn {

inline constexpr const char* kZipWriteFailed = "No se pudo crear el archivo comprimido";
inline constexpr const char* kZipUnreadable = "Archivo ilegible";

struct ZipEntry {
  std::string name;
  ByteVec data;
  bool stored = false;  // written without compression, else deflated
};

// The archive holding the entries in the given order.
Result<ByteVec> writeZip(std::span<const ZipEntry> entries);

struct ZipReader;
struct ZipReaderDone {
  void operator()(ZipReader* z) const;
};
using Zip = std::unique_ptr<ZipReader, ZipReaderDone>;

// Opens an archive held in `bytes`, which must outlive the reader.
Result<Zip> openZip(std::span<const uint8_t> bytes);
// The entry called `name`, at most `limit` bytes of it (a longer entry is
// cut there, so a small archive cannot expand without bound).
Result<ByteVec> readEntry(ZipReader& z, const std::string& name, size_t limit);

}  // namespace tarn
