// Every text fits its widget in every language: a walk through every screen,
// panel, menu, popup and dialog (the same walk as the wording check) in
// Spanish, English, Russian and Japanese fails when a text
// - is cut to fit its button,
// - runs past the widget it starts in (a check box's row, a menu entry, a
//   title), or past the box or title bar it is drawn in,
// - touches another widget (a slider's track, a neighbouring button),
// - or leaves the window.
// Screenshots of the walk go to walk/<language>/ beside the test program's
// build (the CI keeps them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "ui/font.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui_app_fixture.h"
#include "ui_walk.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

const char* const kLanguages[] = {"Spanish", "English", "Russian", "Japanese"};

bool within(const IRect& in, const IRect& out) {
  return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}
bool meets(const IRect& a, const IRect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool holds(const IRect& r, Pt p) { return p.X >= r.x0 && p.X < r.x1 && p.Y >= r.y0 && p.Y < r.y1; }
int64_t area(const IRect& r) { return int64_t(r.dx()) * r.dy(); }
std::string str(const IRect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

// Where the walk's screenshots go: beside the programs of the build.
fs::path shotFolder(int lang, bool small) {
  const char* cli = std::getenv("TARN_CLI");
  const fs::path base = cli && *cli ? fs::path(cli).parent_path() : fs::current_path();
  return base / "walk" / (std::string(kLanguages[lang]) + (small ? "-790x630" : ""));
}

struct Ink {
  std::string text;
  IRect r;
  int layer;
};
struct Box {
  IRect r;
  int layer;
};

// The parameter: the language, plus 4 for the smallest window.
struct UiFitWalk : UiAppTest, ::testing::WithParamInterface<int> {
  static int lang() { return GetParam() % 4; }
  static bool small() { return GetParam() >= 4; }
  std::vector<Ink> inks;
  std::vector<Box> frames;
  std::vector<Box> cuts;
  std::vector<Box> rooms;  // sliders' labels at their widest values
  std::map<std::string, std::string> faults;  // what is wrong -> the first place it was seen
  std::set<std::string> shotStates;
  fs::path shots;
  int shotCount = 0;

  void SetUp() override {
    UiAppTest::SetUp();
    resetLocale();
    locale.language = lang();
    shots = shotFolder(lang(), small());
    std::error_code ec;
    fs::remove_all(shots, ec);
    fs::create_directories(shots, ec);
    fonts.inked = [this](const Image& dst, std::string_view text, const IRect& ink) {
      if (&dst == &kit.screen && !ink.emptyRect()) inks.push_back({std::string(text), ink, kit.layer});
    };
  }
  void TearDown() override {
    fonts.inked = nullptr;
    kit.laid = nullptr;
    resetLocale();
    UiAppTest::TearDown();
  }

  void fault(const std::string& what, const std::string& place) { faults.emplace(what, place); }

  void paintAt(const std::string& place) {
    // TARN_WALK_PLACES=1 lists the places of the walk as it goes.
    if (std::getenv("TARN_WALK_PLACES")) std::fprintf(stderr, "%s\n", place.c_str());
    inks.clear();
    frames.clear();
    cuts.clear();
    rooms.clear();
    kit.laid = [this](UiKit::Laid kind, const IRect& r) {
      (kind == UiKit::Laid::box ? frames : kind == UiKit::Laid::cutButton ? cuts : rooms).push_back({r, kit.layer});
    };
    appPaint();
    kit.laid = nullptr;
    check(place);
    shoot(place);
  }

  void check(const std::string& place) {
    const int top = kit.layer;
    const IRect window{0, 0, kit.sw, kit.sh};
    // The widgets a person can press in the top layer; the catchers that
    // cover the window (and the canvas) are none.
    std::vector<IRect> widgets;
    for (const Hit& h : kit.hits)
      if (area(h.R) * 4 < area(window)) widgets.push_back(h.R);
    for (const Box& c : cuts)
      if (c.layer == top) {
        std::string text;
        for (const Ink& i : inks)
          if (i.layer == top && within(i.r, c.r)) text = i.text;
        fault("[" + text + "] cut to fit its button " + str(c.r), place);
      }
    // A slider's label at its lowest and highest values keeps off its track.
    for (const Box& b : rooms)
      if (b.layer == top) {
        std::string text;
        for (const Ink& i : inks)
          if (i.layer == top && i.r.x0 >= b.r.x0 && i.r.x0 < b.r.x0 + 4 && meets(i.r, b.r)) text = i.text;
        checkRoom("[" + text + "] at its widest ", b.r, nullptr, widgets, place);
      }
    for (const Ink& i : inks) {
      if (i.layer != top) continue;
      const std::string t = "[" + i.text + "] ";
      if (!within(i.r, window)) fault(t + "leaves the window at " + str(i.r), place);
      const Pt start{i.r.x0, (i.r.y0 + i.r.y1) / 2};
      // The widget the text starts in: the last one drawn there.
      const IRect* own = nullptr;
      for (const IRect& w : widgets)
        if (holds(w, start)) own = &w;
      // A glyph a pixel above or below the row is no overflow.
      const IRect body{i.r.x0, i.r.y0 + 1, i.r.x1, i.r.y1 - 1};
      if (own && !within(body, *own)) fault(t + "runs past its widget " + str(*own) + ": " + str(i.r), place);
      checkRoom(t, i.r, own, widgets, place);
      // The box or title bar it is drawn in: the smallest one around its start.
      const Box* in = nullptr;
      for (const Box& b : frames)
        if (b.layer == top && holds(b.r, start) && (!in || area(b.r) < area(in->r))) in = &b;
      if (in) {
        const IRect inner{in->r.x0 + 1, in->r.y0, in->r.x1 - 1, in->r.y1};
        if (!within(IRect{i.r.x0, std::max(i.r.y0, inner.y0), i.r.x1, std::min(i.r.y1, inner.y1)}, inner))
          fault(t + "crosses the edge of its box " + str(in->r) + ": " + str(i.r), place);
      }
    }
  }

  // Another widget a text touches (a pixel apart is touching).
  void checkRoom(const std::string& t, const IRect& r, const IRect* own, const std::vector<IRect>& widgets,
                 const std::string& place) {
    const IRect near{r.x0 - 1, r.y0 + 1, r.x1 + 1, r.y1 - 1};
    for (const IRect& w : widgets) {
      if (&w == own || within(r, w) || (own && within(*own, w))) continue;
      if (meets(near, w)) {
        fault(t + "touches the widget at " + str(w), place);
        return;
      }
    }
  }

  // One screenshot of each distinct thing the walk shows on the empty page
  void shoot(const std::string& place) {
    // (and the shelf, which has books by then).
    if (place.starts_with("drawn page") && place != "drawn page after shelf") return;
    const std::string state = place.substr(0, 10) + kit.popup + "|" + std::to_string(screen.menu) + "|" + std::to_string(form.open) + "|" +
                              std::to_string(screen.intro) + "|" + std::to_string(bool(menus.prompt.submit)) + "|" +
                              std::to_string(engine.replay) + (place.find(" tool ") != std::string::npos ? place : "");
    if (!shotStates.insert(state).second) return;
    std::string name = place;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    char n[16];
    std::snprintf(n, sizeof n, "%03d-", shotCount++);
    const ByteVec png = codec::encodePngRgb(kit.screen);
    if (FILE* f = std::fopen((shots / (n + name + ".png")).string().c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }

  std::string report() const {
    std::string s;
    for (const auto& [what, place] : faults) s += "  " + what + "   (" + place + ")\n";
    return s;
  }
};

}  // namespace

TEST_P(UiFitWalk, EveryTextFitsItsWidget) {
  if (small()) appSize(790, 630);  // the smallest window the program allows
  tarn::testing::InterfaceWalk w{[this](int64_t ms) { advance(ms); }, [this](const std::string& p) { paintAt(p); }};
  w.everything();
  EXPECT_GT(shotCount, 40);
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts that do not fit in " << kLanguages[lang()]
                              << (small() ? " at 790 x 630" : "") << ":\n"
                              << report();
}

INSTANTIATE_TEST_SUITE_P(Languages, UiFitWalk, ::testing::Range(0, 8), [](const auto& info) {
  return std::string(kLanguages[info.param % 4]) + (info.param >= 4 ? "Smallest" : "");
});

// A title of two parts gives way in steps: a tighter separator, then the
// second part alone, then the second part cut; never past its width.
TEST(UiTwoPartTitle, GivesWayInSteps) {
  initFonts();
  auto width = [](const std::string& t) { return textWidth(faceFor(t, fonts.bold), t); };
  const std::string wide = "Herramientas   /   Cortar en cruces";
  auto title = [](int w) { return twoPartTitle("Herramientas", "Cortar en cruces", "Резать на пересечениях", w); };
  EXPECT_EQ(title(width(wide)), wide);
  EXPECT_EQ(title(width(wide) - 1), "Herramientas / Cortar en cruces");
  EXPECT_EQ(title(width("Резать на пересечениях")), "Резать на пересечениях");
  const std::string cut = title(40);
  EXPECT_TRUE(std::string("Резать на пересечениях").starts_with(cut)) << cut;
  EXPECT_LE(width(cut), 40);
  EXPECT_EQ(twoPartTitle("A", "B", "B", 0), "");
}
