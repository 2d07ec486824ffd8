#pragma once
// The .tarn project file: writer, reader, page validation and the
// crash-safe file replacement.
#include <span>
#include <string>
#include <vector>

#include "codec/err.h"
#include "engine/model.h"

namespace tarn {

inline constexpr size_t kMaxProjectRead = 100663296;   // 96 MiB
inline constexpr size_t kMaxProjectWrite = 99614720;   // 95 MiB
// Image files are bounded by their pixels, not their size: this is more than
// the largest uncompressed picture within the pixel limits (30,000,000
// pixels of 16-bit RGBA, 229 MiB).
inline constexpr size_t kMaxImageRead = 268435456;     // 256 MiB

// The JSON text of a page or a sketchbook record (with the final line feed).
ByteVec encodeDoc(const Doc& d);
ByteVec encodeBookRecord(const Book& b);
// Parses a project file's bytes; "Archivo ilegible" on any parse error.
Result<Book> parseBook(std::span<const uint8_t> bytes);

// A project file's record and its pages, each checked and completed.
struct OpenedProject {
  Book book;
  std::vector<Doc> pages;
};
// Reads a project file's bytes as opening does, without making it current.
Result<OpenedProject> openProject(std::span<const uint8_t> bytes);
// Whether the bytes would open as a project: the message of the first fault
// that opening would refuse, or no error.
Err checkProject(std::span<const uint8_t> bytes);

// Writes the current project (after storing the current page).
ByteVec encodeBook();
// ref false: reads a project and makes it current; ref true: reads an image
// as the page's base image. A failure changes nothing.
Err load(const std::string& path, bool ref);
// Checks one page and completes its defaults.
Err validate(Doc& d);
// Replaces the file at path with data through a temporary file beside it.
Err atomicWrite(const std::string& path, std::span<const uint8_t> data);

// Reads a whole file of at most limit bytes; `tooLong` is set when longer.
Result<ByteVec> readFile(const std::string& path, size_t limit, bool* tooLong = nullptr);
// Reads an image file whole; one over kMaxImageRead is refused as too large.
Result<ByteVec> readImageFile(const std::string& path);

}  // namespace tarn
