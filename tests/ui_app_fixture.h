#pragma once
// The host layer under test: a started program with a virtual clock and a
// recording host (message boxes answered from a queue, dialogs scripted).
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "ui/app.h"
#include "ui/clipboard.h"
#include "ui/drops.h"
#include "ui/host.h"

// A folder of the running test's own (tests run in parallel processes).
inline std::filesystem::path testFolder(const std::string& prefix) {
  auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + t->test_suite_name() + "-" + t->name() + "-" + std::to_string(getpid()));
}

struct UiAppTest : ::testing::Test {
  int64_t now = 1768467600000;  // 2026-01-15 09:00 UTC
  std::vector<std::pair<std::string, int>> boxes;  // every message box: text and flags
  std::deque<int> answers;                         // answers for the next boxes
  std::deque<std::string> chosen;                  // paths for the next file dialogs
  std::vector<std::string> dialogKinds;            // "kind:open" or "kind:save" per dialog

  void SetUp() override {
    tarn::resetHost();
    tarn::clockSource.nowMs = [this] { return now; };
    tarn::host.ask = [this](const std::string& text, int flags) {
      boxes.push_back({text, flags});
      if (answers.empty()) return (flags & 0xF) == 4 ? tarn::kAnswerNo : tarn::kAnswerOk;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    tarn::host.choose = [this](const std::string& kind, bool opening) {
      dialogKinds.push_back(kind + (opening ? ":open" : ":save"));
      if (chosen.empty()) return std::string();
      std::string p = chosen.front();
      chosen.pop_front();
      return p;
    };
    tarn::startApp();
  }
  void TearDown() override {
    tarn::resetHost();
    tarn::resetClock();
  }
  // Runs the timer for ms milliseconds; returns how many paints it asked for.
  int advance(int64_t ms) {
    int paints = 0;
    for (int64_t t = 0; t < ms; t += tarn::kTickMs) {
      now += tarn::kTickMs;
      if (tarn::appTick()) paints++;
    }
    return paints;
  }
};
