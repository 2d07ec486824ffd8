#pragma once
// A fresh interface for the input tests: every module reset, a 1180 x 790
// window, and the platform hook replaced by a recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_reset.h"

namespace tarn::testing {

struct InputTest : ::testing::Test {
  std::vector<std::string> platform;  // ids that reached the platform hook

  void SetUp() override {
    resetInterface();
    windowsAction = [this](const std::string& id) { platform.push_back(id); };
    placeView(0.5, {100, 60});
  }
  void TearDown() override {
    windowsAction = command;
    resetHost();
  }

  // A straight view of the page at scale s with its top-left corner at o,
  // as a layout pass leaves it.
  static void placeView(double s, Pt o) {
    screen.zoom = s;
    screen.scale = s;
    screen.origin = o;
  }
  static void at(int x, int y) { kit.cursor = {x, y}; }
  // A press and release at window pixel (x, y).
  static void tap(int x, int y, double v = 1) {
    at(x, y);
    down(v);
    up();
  }
  bool reached(const std::string& id) const {
    for (auto& p : platform)
      if (p == id) return true;
    return false;
  }
};

}  // namespace tarn::testing
