/*
 * Gives each test a freshly reset global engine with a 32 x 32 page, and builds the images it
 * draws. The image helpers read the page size when called, so they follow a test that starts a
 * page of another size. Content goes into engine.layers through put and comes back composed
 * through rendered. The helpers are static, so plain tests can also call randomImage without an
 * engine as long as they pass a size.
 */
#pragma once
// A fresh engine with a small page and helpers to give slots frame images.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "codec/image.h"
#include "engine/compose.h"
#include "engine/engine_state.h"

struct ComposeTest : ::testing::Test {
  void SetUp() override {
    tarn::resetEngine();
    tarn::start(32, 32);
  }
  static int W() { return int(tarn::engine.doc.W); }
  static int H() { return int(tarn::engine.doc.H); }
  static tarn::ImageRef solid(tarn::RGBA c) {
    auto im = std::make_shared<tarn::Image>(W(), H());
    for (int y = 0; y < H(); y++)
      for (int x = 0; x < W(); x++) im->set(x, y, c);
    return im;
  }
  // Premultiplied content with transparent, partial and opaque pixels.
  static tarn::ImageRef randomImage(uint32_t seed, int w = 0, int h = 0) {
    // A width of 0 selects the page size for both sides, whatever h was.
    if (!w) w = W(), h = H();
    auto im = std::make_shared<tarn::Image>(w, h);
    // The + 1 gives seed 0 a nonzero state; xorshift would stay at zero forever.
    uint32_t s = seed * 2654435761u + 1;
    auto next = [&] { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; };
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint32_t r = next();
        int kind = int(r % 3);
        int a = kind == 0 ? 0 : kind == 1 ? 255 : int(next() % 256);
        // Braces evaluate left to right, so a seed gives the same pixels with every compiler. The
        // modulus a + 1 keeps each colour at or below alpha.
        tarn::RGBA c{uint8_t(next() % (a + 1)), uint8_t(next() % (a + 1)), uint8_t(next() % (a + 1)), uint8_t(a)};
        im->set(x, y, c);
      }
    return im;
  }
  static void put(int slot, tarn::ImageRef im, int frame = 0) { tarn::engine.layers[size_t(slot)][size_t(frame)] = std::move(im); }
  static tarn::Image rendered(int f = 0) {
    tarn::Image im;
    tarn::render(im, f);
    return im;
  }
};
