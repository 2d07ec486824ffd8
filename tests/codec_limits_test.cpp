// Recognition, header probes and the size limits, which are enforced from
// the header before any pixel memory is allocated.
#include <sys/resource.h>
#include <zlib.h>

#include <fstream>

#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;
using codec::Format;

namespace {

// The first bytes of a file of format f claiming a w x h image, with no
// pixel data after them.
ByteVec headerOnly(Format f, uint32_t w, uint32_t h) {
  ByteVec b;
  switch (f) {
    case Format::png: {
      b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
      putBE(b, w, 4);
      putBE(b, h, 4);
      b.insert(b.end(), {8, 6, 0, 0, 0});
      putBE(b, crc32(0, b.data() + 12, 17), 4);
      break;
    }
    case Format::jpeg:
      b = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xff, 0xc0, 0, 17, 8};
      putBE(b, h, 2);
      putBE(b, w, 2);
      b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
      break;
    case Format::gif:
      b = {'G', 'I', 'F', '8', '9', 'a'};
      putLE(b, w, 2);
      putLE(b, h, 2);
      b.insert(b.end(), {0, 0, 0});
      break;
    case Format::bmp:
      return writeBmp({40, int(w), int(h), 24, 0, {}, {}, {}});
    case Format::tiff:
      b = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
      for (uint32_t tag : {256u, 257u}) {
        putLE(b, tag, 2);
        putLE(b, 4, 2);  // LONG
        putLE(b, 1, 4);
        putLE(b, tag == 256 ? w : h, 4);
      }
      putLE(b, 0, 4);
      break;
    case Format::webp: {
      // A lossless bitstream header: signature, 14-bit width - 1 and height - 1.
      uint32_t bits = (w - 1) | (h - 1) << 14;
      b = {'R', 'I', 'F', 'F'};
      putLE(b, 4 + 8 + 5, 4);
      b.insert(b.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
      putLE(b, 5, 4);
      b.push_back(0x2f);
      putLE(b, bits, 4);
      break;
    }
    case Format::psd:
      return writePsd({int(w), int(h), 3, 8, 3, 0, {}, {}, {}, {}});
    case Format::unknown:
      break;
  }
  return b;
}

const Format kFormats[] = {Format::png, Format::jpeg, Format::gif, Format::bmp, Format::tiff, Format::webp, Format::psd};

const char* nameOf(Format f) {
  static const char* names[] = {"unknown", "png", "jpeg", "gif", "bmp", "tiff", "webp", "psd"};
  return names[int(f)];
}

}  // namespace

TEST(CodecLimits, ProbeReadsTheHeaderOfEveryFormat) {
  for (Format f : kFormats) {
    SCOPED_TRACE(nameOf(f));
    for (auto [w, h] : {std::pair{1u, 1u}, {10000u, 3000u}, {3000u, 10000u}, {5477u, 5477u}}) {
      ByteVec b = headerOnly(f, w, h);
      EXPECT_EQ(f, codec::sniff(b));
      auto hd = codec::probe(b);
      ASSERT_TRUE(hd) << w << "x" << h;
      EXPECT_EQ((codec::Header{int(w), int(h), f}.w), hd->w);
      EXPECT_EQ(int(h), hd->h);
      EXPECT_EQ(f, hd->format);
      // The header alone has no pixels to decode.
      EXPECT_FALSE(codec::decode(b));
    }
  }
}

TEST(CodecLimits, OversizedHeadersAreRefusedWithTheOneMessage) {
  for (Format f : kFormats) {
    SCOPED_TRACE(nameOf(f));
    for (auto [w, h] : {std::pair{10001u, 10u}, {10u, 10001u}, {6000u, 6000u}, {5478u, 5478u}}) {
      ByteVec b = headerOnly(f, w, h);
      auto hd = codec::probe(b);
      ASSERT_FALSE(hd) << w << "x" << h;
      EXPECT_EQ(codec::kTooLarge, hd.error().msg);
      auto im = codec::decode(b);
      ASSERT_FALSE(im);
      EXPECT_EQ(codec::kTooLarge, im.error().msg);
    }
  }
}

TEST(CodecLimits, UnreadableInputIsRefusedWithTheOneMessage) {
  for (ByteVec b : {ByteVec{}, ByteVec{'B'}, ByteVec{0x89, 'P', 'N', 'G'}, ByteVec(100, 0), ByteVec{'G', 'I', 'F', '8', '9', 'a', 1}}) {
    EXPECT_EQ(Format::unknown == codec::sniff(b) || b.size() < 13, true);
    auto im = codec::decode(b);
    ASSERT_FALSE(im);
    EXPECT_EQ(codec::kTooLarge, im.error().msg);
  }
  // Zero sizes cannot be read as images either.
  for (Format f : kFormats) EXPECT_FALSE(codec::probe(headerOnly(f, 0, 0))) << nameOf(f);
}

namespace {

// Limits the process's address space to its current size plus `extra`.
void capAddressSpace(size_t extra) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = pages * size_t(sysconf(_SC_PAGESIZE)) + extra;
  setrlimit(RLIMIT_AS, &lim);
}

}  // namespace

TEST(CodecLimitsDeathTest, RefusalHappensBeforeAnyPixelMemoryIsAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address sanitizer reserves address space of its own";
#endif
  // In a child process with 64 MiB of headroom, a 6000 x 6000 image (144 MB)
  // could not even be allocated: every decoder must refuse it from the
  // header, with no pixel data present and with fake pixel data after it.
  std::vector<ByteVec> files;
  for (Format f : kFormats)
    for (auto [w, h] : {std::pair{6000u, 6000u}, {10001u, 3000u}}) {
      files.push_back(headerOnly(f, w, h));
      files.push_back(headerOnly(f, w, h));
      files.back().resize(files.back().size() + 4096, 0x11);
    }
  EXPECT_EXIT(
      {
        capAddressSpace(size_t(64) << 20);
        void* probe = malloc(size_t(144) << 20);
        if (probe) _exit(2);  // the cap does not work here: the test would prove nothing
        for (auto& b : files)
          if (codec::decode(b)) _exit(1);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}
