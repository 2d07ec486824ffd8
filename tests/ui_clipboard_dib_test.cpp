// Clipboard bitmaps: the CF_DIBV5 bytes of a copy, and every way the bytes
// handed back by the system are read or refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "codec/codec.h"
#include "ui/clipboard.h"
#include "ui/host.h"

using namespace tarn;

namespace {

// Writes the lowest byte first, as a DIB header stores its numbers. The vector must already reach
// at + 4 bytes, because nothing here grows it or checks the index.
void put32(ByteVec& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 128 or more
// shifted by 24 would run into the sign bit.
uint32_t get32(const ByteVec& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A DIB: header of the given size, w x h (h < 0: top-down), bpp, compression,
// then `pixelBytes` bytes of pixel data filled with `fill`.
ByteVec dib(uint32_t headerSize, int32_t w, int32_t h, uint16_t bpp, uint32_t compression, size_t pixelBytes,
            uint8_t fill = 0x40) {
  // The fill goes over the whole buffer first and the header is zeroed after it, so a header field
  // not set below reads as 0. headerSize must be at least 20, since the last field written ends at
  // byte 19.
  ByteVec b(headerSize + pixelBytes, fill);
  std::fill(b.begin(), b.begin() + headerSize, 0);
  put32(b, 0, headerSize);
  // A negative side is stored as its two's complement bits: -2 becomes 0xFFFFFFFE, which a reader
  // has to take as signed again.
  put32(b, 4, uint32_t(w));
  put32(b, 8, uint32_t(h));
  b[12] = 1;
  b[14] = uint8_t(bpp), b[15] = uint8_t(bpp >> 8);
  put32(b, 16, compression);
  return b;
}

// Takes the colours row by row from the top left. The list must hold at least w * h entries, as
// the iterator is not compared with its end.
Image image(int w, int h, std::initializer_list<RGBA> px) {
  Image im(w, h);
  auto it = px.begin();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im.set(x, y, *it++);
  return im;
}

}  // namespace

TEST(UiClipboardDib, HalfTransparentRedBecomesStraightAlphaBytes) {
  // Premultiplied half-transparent red and opaque green.
  ByteVec b = buildDibV5(image(2, 1, {{128, 0, 0, 128}, {0, 255, 0, 255}}));
  // The header takes 124 bytes and the two pixels four bytes each, with no masks or padding
  // between them.
  ASSERT_EQ(b.size(), 124u + 8u);
  EXPECT_EQ(get32(b, 0), 124u);
  EXPECT_EQ(get32(b, 4), 2u);
  EXPECT_EQ(get32(b, 8), 1u);  // positive: bottom-up
  EXPECT_EQ(b[12] | b[13] << 8, 1);
  EXPECT_EQ(b[14] | b[15] << 8, 32);
  EXPECT_EQ(get32(b, 16), 3u);  // BI_BITFIELDS
  EXPECT_EQ(get32(b, 20), 8u);
  // The four masks put blue in the lowest byte and alpha in the highest, so on disk order a pixel
  // reads blue, green, red, alpha.
  EXPECT_EQ(get32(b, 40), 0x00FF0000u);
  EXPECT_EQ(get32(b, 44), 0x0000FF00u);
  EXPECT_EQ(get32(b, 48), 0x000000FFu);
  EXPECT_EQ(get32(b, 52), 0xFF000000u);
  EXPECT_EQ(get32(b, 56), 0x73524742u);
  for (size_t i = 60; i < 124; i++) EXPECT_EQ(b[i], 0) << i;
  // Red 128 at alpha 128 is divided back to 128 * 255 / 128 = 255, which gives the bytes 0, 0,
  // 255, 128. The opaque green is unchanged by the division.
  EXPECT_EQ(ByteVec(b.begin() + 124, b.end()), (ByteVec{0, 0, 255, 128, 0, 255, 0, 255}));
}

TEST(UiClipboardDib, RowsAreWrittenBottomUpAndReadBack) {
  Image im = image(2, 3, {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 64, 0, 128}, {10, 20, 30, 255},
                          {1, 2, 3, 4}, {0, 0, 255, 255}});
  // A row is 2 * 4 = 8 bytes, so the third row of the data begins 16 bytes after the header.
  ByteVec b = buildDibV5(im);
  // The top row is the last one in the data.
  EXPECT_EQ(ByteVec(b.begin() + 124 + 16, b.begin() + 124 + 20), (ByteVec{0, 0, 255, 255}));
  auto back = parseDib(b, kClipDibV5);
  ASSERT_TRUE(back) << back.error().msg;
  // The expected image takes the same two conversions over its 2 * 3 = 6 pixels, since rounding to
  // whole bytes may shift a colour with low alpha. Comparing with the untouched image would demand
  // more than straight alpha can promise.
  auto expect = im;
  // What survives the round trip through straight alpha.
  codec::unpremultiply(expect.px.data(), 6);
  codec::premultiply(expect.px.data(), 6);
  EXPECT_EQ(*back, expect);
}

TEST(UiClipboardDib, FourthByteIsAlphaOnlyInADibV5WithAlphaMask) {
  ByteVec v5 = buildDibV5(image(1, 1, {{0, 0, 100, 100}}));  // straight (0, 0, 255, 100)
  auto withAlpha = parseDib(v5, kClipDibV5);
  ASSERT_TRUE(withAlpha);
  // The straight blue 255 is multiplied by its alpha again: 255 * 100 / 255 = 100. In the opaque
  // readings below it stays 255, as no multiplication takes place.
  EXPECT_EQ(withAlpha->get(0, 0), (RGBA{0, 0, 100, 100}));
  // The same bytes offered as CF_DIB, or with the alpha mask cleared: opaque.
  auto asDib = parseDib(v5, kClipDib);
  ASSERT_TRUE(asDib);
  EXPECT_EQ(asDib->get(0, 0), (RGBA{0, 0, 255, 255}));
  // Offset 52 holds the alpha mask; the format asked for is still CF_DIBV5, so the mask alone
  // decides here.
  put32(v5, 52, 0);
  auto noMask = parseDib(v5, kClipDibV5);
  ASSERT_TRUE(noMask);
  EXPECT_EQ(noMask->get(0, 0), (RGBA{0, 0, 255, 255}));
}

TEST(UiClipboardDib, InfoHeaderWithBitfieldsSkipsTheThreeMasks) {
  // Twelve bytes of masks and two pixels of four bytes follow the header. The masks keep the fill
  // value 0x40, so the expected colours rest on the byte order of the pixels and not on the mask
  // values.
  ByteVec b = dib(40, 1, -2, 32, 3, 12 + 8);
  // Masks at 40..51, pixels from 52: top-down, blue green red x.
  ByteVec px = {1, 2, 3, 9, 4, 5, 6, 9};
  std::copy(px.begin(), px.end(), b.begin() + 52);
  auto im = parseDib(b, kClipDib);
  ASSERT_TRUE(im);
  EXPECT_EQ(im->get(0, 0), (RGBA{3, 2, 1, 255}));
  EXPECT_EQ(im->get(0, 1), (RGBA{6, 5, 4, 255}));
  // Without bit fields the same header's pixels start right after it.
  put32(b, 16, 0);
  // Stored lowest byte first, this is blue 1, green 2, red 3 and a fourth byte of 0, which must
  // not turn the pixel transparent.
  put32(b, 40, 0x00030201);
  auto plain = parseDib(b, kClipDib);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->get(0, 0), (RGBA{3, 2, 1, 255}));
}

TEST(UiClipboardDib, TwentyFourBitsGoThroughTheBmpDecoder) {
  // 3 x 2, bottom-up, rows padded to 12 bytes.
  ByteVec b = dib(40, 3, 2, 24, 0, 24, 0);
  uint8_t bottom[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  uint8_t top[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  // With a positive height the first row in the data is the bottom one. The second starts at 40 +
  // 12 = 52, after three padding bytes that must not shift the colours.
  std::memcpy(b.data() + 40, bottom, 9);
  std::memcpy(b.data() + 52, top, 9);
  auto im = parseDib(b, kClipDib);
  ASSERT_TRUE(im) << im.error().msg;
  ASSERT_EQ(im->w, 3);
  ASSERT_EQ(im->h, 2);
  EXPECT_EQ(im->get(0, 0), (RGBA{30, 20, 10, 255}));
  EXPECT_EQ(im->get(2, 0), (RGBA{90, 80, 70, 255}));
  EXPECT_EQ(im->get(0, 1), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(im->get(2, 1), (RGBA{255, 0, 0, 255}));
}

TEST(UiClipboardDib, RefusedBitmaps) {
  struct Case { const char* what; ByteVec bytes; };
  ByteVec hugeHeader = dib(40, 1, 1, 32, 0, 4);
  // Only the size field is changed, after the buffer is built. In 32-bit arithmetic this size plus
  // 4 would wrap to 3 and look small enough to fit.
  put32(hugeHeader, 0, 0xFFFFFFFF);
  ByteVec headerPastData = dib(40, 1, 1, 32, 0, 4);
  // The buffer has 40 + 4 = 44 bytes, so a header of 45 ends one byte beyond it.
  put32(headerPastData, 0, 45);
  ByteVec smallHeader = dib(40, 1, 1, 32, 0, 4);
  put32(smallHeader, 0, 39);
  // Several cases miss by the smallest step: 63 bytes where 4 * 4 * 4 = 64 are needed, 7 pixel
  // bytes after the masks instead of 8, and sides of 8193. INT32_MIN has no positive counterpart
  // in 32 bits, so a top-down height cannot just be negated.
  Case cases[] = {
      {"16 bits per pixel", dib(40, 2, 2, 16, 0, 8)},
      {"8 bits per pixel", dib(40, 4, 1, 8, 0, 4 + 1024)},
      {"8193 wide", dib(40, 8193, 1, 32, 0, 8193 * 4)},
      {"8193 high", dib(40, 1, -8193, 32, 0, 8193 * 4)},
      {"zero wide", dib(40, 0, 1, 32, 0, 4)},
      {"negative width", dib(40, -1, 1, 32, 0, 4)},
      {"zero high", dib(40, 1, 0, 32, 0, 4)},
      {"most negative height", dib(40, 1, INT32_MIN, 32, 0, 4)},
      {"truncated pixels", dib(40, 4, 4, 32, 0, 63)},
      {"bitfield pixels truncated by the masks", dib(40, 2, 1, 32, 3, 12 + 7)},
      {"truncated 24-bit rows", dib(40, 3, 2, 24, 0, 20)},
      {"shorter than a header", ByteVec(39, 0)},
      {"header size beyond the data", headerPastData},
      {"header size 2^32 - 1", hugeHeader},
      {"header size below 40", smallHeader},
  };
  for (auto& c : cases) {
    // Both formats must refuse with the same message, so the caller never has to tell the reasons
    // apart.
    for (int format : {kClipDibV5, kClipDib}) {
      auto im = parseDib(c.bytes, format);
      ASSERT_FALSE(im) << c.what;
      EXPECT_EQ(im.error().msg, kClipNoBitmap) << c.what;
    }
  }
}

TEST(UiClipboardDib, FiveThousandSquaredIsOverThePixelLimitEvenWithAllItsData) {
  // Both sides are below 8192 and all 100,000,000 bytes are present, which leaves the count of
  // 25,000,000 pixels as the reason to refuse.
  auto im = parseDib(dib(40, 5000, 5000, 32, 0, size_t(5000) * 5000 * 4), kClipDib);
  ASSERT_FALSE(im);
  EXPECT_EQ(im.error().msg, kClipNoBitmap);
}

TEST(UiClipboardDib, LargestAcceptedSides) {
  auto wide = parseDib(dib(40, 8192, 1, 32, 0, 8192 * 4), kClipDib);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->w, 8192);
  // The negative height marks top-down rows; the image reports it as a positive 8192.
  auto tall = parseDib(dib(40, 2, -8192, 32, 0, 2 * 8192 * 4), kClipDib);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->h, 8192);
}

struct UiClipboardHost : ::testing::Test {
  // An entry is either bytes or an error, so one format can be busy while another has data.
  std::map<int, Result<ByteVec>> board;  // what the fake clipboard holds per format
  std::vector<int> asked;
  void SetUp() override {
    resetHost();
    resetClip();
    // A format without an entry answers with an empty success, not an error. The lambda holds this
    // fixture's address, so TearDown takes it out of the global host before the fixture goes away.
    host.readClipboard = [this](int f) -> Result<ByteVec> {
      asked.push_back(f);
      auto it = board.find(f);
      return it == board.end() ? Result<ByteVec>(ByteVec()) : it->second;
    };
  }
  void TearDown() override { resetHost(); }
};

TEST_F(UiClipboardHost, ReadsDibV5FirstThenDib) {
  board[kClipDibV5] = buildDibV5(image(1, 1, {{9, 9, 9, 255}}));
  board[kClipDib] = dib(40, 1, 1, 32, 0, 4, 7);
  auto im = readWin();
  ASSERT_TRUE(im);
  EXPECT_EQ(im->get(0, 0), (RGBA{9, 9, 9, 255}));
  // A usable DIBV5 ends the search: the DIB, which holds another colour, is not even asked for.
  EXPECT_EQ(asked, (std::vector<int>{kClipDibV5}));

  // An unusable DIBV5 moves on to the DIB.
  board[kClipDibV5] = dib(40, 2, 2, 16, 0, 8);
  asked.clear();
  im = readWin();
  ASSERT_TRUE(im);
  EXPECT_EQ(im->get(0, 0), (RGBA{7, 7, 7, 255}));
  EXPECT_EQ(asked, (std::vector<int>{kClipDibV5, kClipDib}));
}

TEST_F(UiClipboardHost, EmptyBusyOrUnusableClipboardGivesTheBitmapError) {
  EXPECT_EQ(readWin().error().msg, kClipNoBitmap);
  // The error of the read itself is not passed on; the caller gets the same message as for an
  // empty clipboard.
  board[kClipDibV5] = fail("busy");
  EXPECT_EQ(readWin().error().msg, kClipNoBitmap);
  board.clear();
  board[kClipDib] = dib(40, 2, 2, 16, 0, 8);
  EXPECT_EQ(readWin().error().msg, kClipNoBitmap);
  // This takes the fixture's reader out of the host, so the last call runs without the fake
  // clipboard.
  resetHost();
  EXPECT_EQ(readWin().error().msg, kClipNoBitmap);
}

TEST_F(UiClipboardHost, CopyHandsTheDibV5ToTheHostAndReportsABusyClipboard) {
  ByteVec put;
  // An Err without a message means success and tests as false, which is why a good copy is checked
  // with EXPECT_FALSE.
  host.writeClipboard = [&](const ByteVec& b) { put = b; return Err(); };
  Image im = image(2, 1, {{128, 0, 0, 128}, {0, 0, 0, 0}});
  EXPECT_FALSE(copyWin(im));
  EXPECT_EQ(put, buildDibV5(im));
  host.writeClipboard = [](const ByteVec&) { return Err("Access denied"); };
  EXPECT_EQ(copyWin(im).msg, kClipBusy);
  // With no writer installed the copy reports the same busy message, and an empty std::function
  // must not be called, as that would throw.
  host.writeClipboard = nullptr;
  EXPECT_EQ(copyWin(im).msg, kClipBusy);
}
