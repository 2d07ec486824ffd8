#pragma once
// The main screen under test: every module reset, a 1180 x 790 window, a
// virtual clock, and the platform hook replaced by a recorder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/assets.h"
#include "ui/studio.h"
#include "ui_reset.h"

namespace tarn::testing {

struct ScreenTest : ::testing::Test {
  int64_t now = 1768467600000;        // 2026-01-15 09:00:00 UTC
  std::vector<std::string> platform;  // ids that reached the platform hook

  void SetUp() override {
    resetInterface();
    locale.language = 0;
    clockSource.nowMs = [this] { return now; };
    screen.lastInput = now;
    windowsAction = [this](const std::string& id) { platform.push_back(id); };
  }
  void TearDown() override {
    windowsAction = command;
    locale.language = 0;
    resetHost();
    resetClock();
  }
  static void size(int w, int h) {
    kit.sw = w;
    kit.sh = h;
    resetPanels();
  }
  static RGBA px(int x, int y) { return kit.screen.get(x, y); }
  // A press at window point (x, y) through the last frame's hits.
  static bool press(int x, int y) {
    kit.cursor = {x, y};
    return pressHit(kit.cursor);
  }
  // Writes the screen as a PNG for a person to look at.
  static void shot(const std::string& name) {
    auto png = codec::encodePngRgb(kit.screen);
    std::string path = "/tmp/shots/" + name + ".png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }
};

}  // namespace tarn::testing
