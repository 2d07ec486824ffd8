// Hostile input: truncated files, corrupted files and random bytes never
// crash, hang or produce a wrong picture in place of a refusal.
#include <random>

#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

// Each entry pairs a valid file with the label that the tests pass to SCOPED_TRACE, so a failure
// names the format variant. The prefix and corruption tests both start from these files and alter
// them only through copies.
struct Fixture {
  const char* name;
  ByteVec file;
};

std::vector<Fixture> fixtures() {
  auto px = samplePixels(7, 5, true), opaque = samplePixels(7, 5, false);
  const RGBA K{0, 0, 0, 255}, R{255, 0, 0, 255}, G{0, 255, 0, 255};
  ByteVec rgb, pal8, bgra;
  // The padding loops look at the size of the whole buffer, which works because each earlier row
  // already ended on a multiple of 4: a 21-byte rgb row grows to 24 bytes and a 7-byte pal8 row to
  // 8. The 28-byte bgra rows need no padding.
  for (int y = 4; y >= 0; y--) {  // BMP rows bottom first, padded
    for (int x = 0; x < 7; x++) {
      RGBA c = opaque[size_t(y) * 7 + size_t(x)];
      rgb.insert(rgb.end(), {c.B, c.G, c.R});
      RGBA a = px[size_t(y) * 7 + size_t(x)];
      bgra.insert(bgra.end(), {a.B, a.G, a.R, a.A});
      pal8.push_back(uint8_t((x + y) % 3));
    }
    while (rgb.size() % 4) rgb.push_back(0);
    while (pal8.size() % 4) pal8.push_back(0);
  }
  // The codec's own encoders take this premultiplied image, while the fixture writers below get
  // straight-alpha bytes or pixels.
  Image im = premultiplied(7, 5, px);
  // Every entry must decode, since the prefix test asserts that first. The hand-made streams mix
  // their opcodes: the rle8 one has a run, a padded literal run, a delta that moves 2 right and 1
  // down, and a last run of 8 in a row of 6. The packbits rows take 4, 5, 2, 4, 4 and 3 bytes, as
  // their leading counts say, and each unpacks to 4 samples; the last one begins with the no-op
  // 0x80.
  return {
      {"png rgba", codec::encodePng(im)},
      {"png palette", writePng({4, 2, PNG_COLOR_TYPE_PALETTE, 4, false, {{1, 2, 3}, {4, 5, 6}}, {0}, -1, {0x01, 0x10, 0x11, 0x00}})},
      {"png interlaced", writePng({7, 5, PNG_COLOR_TYPE_RGBA, 8, true, {}, {}, -1, straightBytes(px)})},
      {"jpeg", codec::encodeJpeg(im, 80)},
      {"gif", writeGif(6, 5, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                       {{1, 1, 4, 3, true, 1, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1}}})},
      {"bmp 24-bit", writeBmp({40, 7, 5, 24, 0, {}, {}, rgb})},
      {"bmp 8-bit top-down", writeBmp({124, 7, -5, 8, 0, {}, {K, R, G}, pal8})},
      {"bmp 32-bit bit fields", writeBmp({56, 7, 5, 32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}, {}, bgra})},
      {"bmp rle8", writeBmp({40, 6, 4, 8, 1, {}, {K, R, G}, {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 1, 2, 1, 0, 0, 8, 2, 0, 1}})},
      {"bmp rle4", writeBmp({40, 6, 2, 4, 2, {}, {K, R, G}, {5, 0x12, 0, 0, 0, 5, 0x21, 0x02, 0x10, 0, 1, 0x20, 0, 1}})},
      {"tiff", writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA, false, {}, straightBytes(px)})},
      {"tiff lzw big-endian",
       writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, EXTRASAMPLE_UNASSALPHA, false, {}, straightBytes(px), true})},
      {"webp", writeWebpLossless(7, 5, px)},
      {"psd raw", writePsd({7, 5, 4, 8, 3, 0, {}, ByteVec(6, 1), ByteVec(3, 2), psdPlanes(px, 4)})},
      {"psd packbits", writePsd({4, 2, 3, 8, 3, 1, {}, {}, {}, {0, 4, 0, 5, 0, 2, 0, 4, 0, 4, 0, 3, 0xfe, 10, 0, 20, 3, 1, 2,
                                                                 3, 4, 0xfd, 7, 0xff, 0, 0xff, 9, 0, 5, 0xfe, 6, 0x80, 0xfd, 8}})},
  };
}

// Decodes a copy of exactly these bytes, so a read past them is a read past
// a heap block (visible to memory checkers).
Result<Image> decodeCopy(const uint8_t* p, size_t n) {
  ByteVec copy(p, p + n);
  return codec::decode(copy);
}

// Altered input may be refused or may still decode, possibly to other pixels, so only the refusal
// message and the picture's shape are checked. The sizes are widened before multiplying so that
// the product cannot overflow int.
void expectSane(const Result<Image>& r) {
  if (!r) {
    EXPECT_EQ(codec::kTooLarge, r.error().msg);
    return;
  }
  EXPECT_GT(r->w, 0);
  EXPECT_GT(r->h, 0);
  EXPECT_EQ(size_t(r->w) * size_t(r->h) * 4, r->px.size());
}

}  // namespace

TEST(CodecHostile, EveryPrefixIsRefusedOrGivesTheWholePicture) {
  for (auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    auto whole = codec::decode(f.file);
    ASSERT_TRUE(whole);
    int accepted = 0;
    // The full length is left out because it is the reference. A PNG shows why some prefixes may
    // pass: its end chunk is 12 bytes, so up to 12 prefixes can still hold all the pixels, within
    // the limit of 16.
    for (size_t n = 0; n < f.file.size(); n++) {
      auto r = decodeCopy(f.file.data(), n);
      if (!r) {
        ASSERT_EQ(codec::kTooLarge, r.error().msg);
        continue;
      }
      accepted++;
      ASSERT_EQ(*whole, *r) << "prefix of " << n << " bytes of " << f.file.size();
    }
    // Only a missing tail after the pixels (trailer, end chunk, padding) may
    // go unnoticed.
    EXPECT_LE(accepted, 16);
  }
}

TEST(CodecHostile, CorruptedFilesNeverCrash) {
  // The fixed seed makes a failure repeatable. One generator serves all fixtures, so adding,
  // reordering or resizing one changes the edits made to those after it.
  std::mt19937 rng(20240611);
  for (auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    for (int round = 0; round < 400; round++) {
      ByteVec b = f.file;
      int edits = 1 + int(rng() % 6);
      for (int e = 0; e < edits; e++) {
        size_t at = rng() % b.size();
        // The three edits are a single flipped bit, a random byte and an extreme value, 0xff or
        // 0x00. Edits may hit the same byte twice or leave it unchanged.
        switch (rng() % 3) {
          case 0: b[at] ^= uint8_t(1u << (rng() % 8)); break;
          case 1: b[at] = uint8_t(rng()); break;
          default: b[at] = rng() % 2 ? 0xff : 0x00; break;
        }
      }
      // About a quarter of the rounds also cut the file, possibly to nothing. Shrinking a vector
      // keeps its capacity, so decodeCopy is what puts the end of the block at the new end of the
      // data.
      if (rng() % 4 == 0) b.resize(rng() % b.size());
      expectSane(decodeCopy(b.data(), b.size()));
    }
  }
}

TEST(CodecHostile, RandomBytesBehindEverySignatureNeverCrash) {
  // The last, empty signature gives input that is random from its first byte.
  const std::vector<ByteVec> signatures = {
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, {0xff, 0xd8, 0xff}, {'G', 'I', 'F', '8', '9', 'a'}, {'B', 'M'},
      {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'R', 'I', 'F', 'F', 0, 1, 0, 0, 'W', 'E', 'B', 'P'},
      {'8', 'B', 'P', 'S', 0, 1}, {}};
  std::mt19937 rng(99);
  for (auto& sig : signatures)
    for (int round = 0; round < 300; round++) {
      ByteVec b = sig;
      size_t n = rng() % 600;
      // About a quarter of the bytes are drawn from 0 to 3, so that multi-byte counts and lengths
      // come out small more often than with uniform bytes.
      for (size_t i = 0; i < n; i++) b.push_back(uint8_t(rng() % 4 == 0 ? rng() % 4 : rng()));
      expectSane(decodeCopy(b.data(), b.size()));
    }
}

TEST(CodecHostile, LyingLengthsAndOffsetsAreRefused) {
  // Takes the file by value, so the base files stay intact for later cases. It overwrites in place
  // without a bounds check: the caller must keep the patch inside the file.
  auto patched = [](ByteVec b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) b[at++] = v;
    return b;
  };
  ByteVec bmp = writeBmp({40, 2, 2, 8, 0, {}, {{1, 2, 3, 255}}, ByteVec(8, 0)});
  ByteVec rle = writeBmp({40, 2, 2, 8, 1, {}, {{1, 2, 3, 255}}, {2, 0, 0, 0, 2, 0, 0, 1}});
  ByteVec psd = writePsd({2, 2, 3, 8, 3, 1, {}, {}, {}, {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0xff, 1, 0xff, 1, 0xff, 1, 0xff, 1, 0xff, 1, 0xff, 1}});
  ByteVec gif = writeGif(2, 2, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 2, 2, false, -1, {0, 1, 1, 0}}});
  size_t frame = 13 + 6;  // after the header and the two-entry colour table
  // Guards the computed offset: 0x2c starts an image descriptor, and it comes right after the
  // colour table only because this frame has no transparent index and so no extension before it.
  ASSERT_EQ(0x2c, gif[frame]);
  ByteVec tiff = writeTiff({2, 2, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, -1, false, {}, ByteVec(12, 7)});
  // The offsets follow the file layouts. In the BMP, 10 holds the pixel data offset and 22 the
  // height, 8 bytes into the DIB header that starts at 14. The PSD's first section length is at
  // 26, the GIF frame's width and height start 5 bytes into its descriptor (0x20, 0x4e is 20000,
  // low byte first), and a TIFF keeps its first directory offset at 4.
  std::vector<std::pair<const char*, ByteVec>> bad = {
      {"bmp data offset at 4 GiB", patched(bmp, 10, {0xff, 0xff, 0xff, 0xff})},
      {"bmp height of -2^31", patched(bmp, 22, {0, 0, 0, 0x80})},
      {"bmp rle literal run longer than the data", patched(rle, rle.size() - 8, {0, 200})},
      {"psd row counts summing past the data", patched(psd, 38, {0xff, 0xff})},
      {"psd section length of 4 GiB", patched(psd, 26, {0xff, 0xff, 0xff, 0xff})},
      {"gif frame of 20000 x 20000", patched(gif, frame + 5, {0x20, 0x4e, 0x20, 0x4e})},
      {"tiff directory at 4 GiB", patched(tiff, 4, {0xff, 0xff, 0xff, 0xff})},
  };
  for (auto& [name, file] : bad) {
    SCOPED_TRACE(name);
    auto im = decodeCopy(file.data(), file.size());
    ASSERT_FALSE(im);
    EXPECT_EQ(codec::kTooLarge, im.error().msg);
  }
  // A colour count larger than any palette is only a hint: the table ends
  // where the pixels begin.
  EXPECT_EQ(codec::decode(bmp), codec::decode(patched(bmp, 46, {0xff, 0xff, 0xff, 0xff})));
}
