// The Linux host's dialog settings: file filters, the default extension of a
// typed name, and message boxes from their Win32 flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/dialog_rules.h"
#include "ui/host.h"

using namespace tarn;
using namespace tarn::linux_host;

namespace {

TEST(GtkDialogRules, FilterOfAKindIsItsPatternInAnyCase) {
  EXPECT_EQ(filterPattern("tarn"), "*.tarn");
  EXPECT_EQ(filterLabel("tarn"), "TARN  (*.tarn)");
  // Glob patterns tell case apart, so each letter becomes a pair of both cases; a digit, as in
  // mp4, stays as it is.
  EXPECT_EQ(filterGlobs("tarn"), std::vector<std::string>{"*.[tT][aA][rR][nN]"});
  EXPECT_EQ(filterGlobs("mp4"), std::vector<std::string>{"*.[mM][pP]4"});
}

TEST(GtkDialogRules, BaseImagesListEveryReadableFormat) {
  EXPECT_EQ(filterPattern("base"), "*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff;*.tif;*.webp");
  EXPECT_EQ(filterLabel("base"), "BASE  (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff;*.tif;*.webp)");
  // One glob for each pattern between semicolons, in the same order.
  std::vector<std::string> globs = filterGlobs("base");
  ASSERT_EQ(globs.size(), 8u);
  EXPECT_EQ(globs.front(), "*.[jJ][pP][gG]");
  EXPECT_EQ(globs.back(), "*.[wW][eE][bB][pP]");
}

TEST(GtkDialogRules, DefaultExtensionOnlyForANameWithoutOne) {
  // Only the part after the last slash counts, and any extension already there is kept, even one
  // of another kind. An empty path, a path ending in a slash and "base", which stands for several
  // extensions, come back unchanged.
  struct Case {
    const char *path, *kind, *want;
  } cases[] = {
      {"/home/ana/dibujo", "tarn", "/home/ana/dibujo.tarn"},
      {"/home/ana/dibujo.tarn", "tarn", "/home/ana/dibujo.tarn"},
      {"/home/ana/dibujo.PNG", "png", "/home/ana/dibujo.PNG"},
      {"/home/ana/dibujo.txt", "png", "/home/ana/dibujo.txt"},  // refused later with "Usa la extensión"
      {"/home/a.b/dibujo", "gif", "/home/a.b/dibujo.gif"},     // a dot in a folder is no extension
      {"dibujo", "bmp", "dibujo.bmp"},
      {"/home/ana/", "tarn", "/home/ana/"},
      {"", "tarn", ""},
      {"/home/ana/foto", "base", "/home/ana/foto"},
  };
  for (const Case& c : cases) EXPECT_EQ(withDefaultExtension(c.path, c.kind), c.want) << c.path;
}

TEST(GtkDialogRules, DiscardQuestionDefaultsToNoAndClosingIsNo) {
  BoxStyle s = boxStyle(kAskYesNo);
  EXPECT_EQ(s.icon, BoxStyle::warning);
  EXPECT_EQ(s.answers, (std::vector<int>{kAnswerYes, kAnswerNo}));
  EXPECT_EQ(s.defaultAnswer, kAnswerNo);
  // Closing the box without choosing must not throw the drawing away.
  EXPECT_EQ(s.closedAnswer, kAnswerNo);
}

TEST(GtkDialogRules, NoticesHaveOneOkButtonAndTheirIcon) {
  struct Case {
    int flags;
    BoxStyle::Icon icon;
  } cases[] = {{kAskError, BoxStyle::error}, {kAskWarning, BoxStyle::warning}, {kAskInfo, BoxStyle::info},
               {0, BoxStyle::none}};
  // Without flags the box still has its OK button, only no icon.
  for (const Case& c : cases) {
    BoxStyle s = boxStyle(c.flags);
    EXPECT_EQ(s.icon, c.icon) << c.flags;
    EXPECT_EQ(s.answers, std::vector<int>{kAnswerOk}) << c.flags;
    EXPECT_EQ(s.defaultAnswer, kAnswerOk) << c.flags;
    EXPECT_EQ(s.closedAnswer, kAnswerOk) << c.flags;
  }
}

TEST(GtkDialogRules, CancelButtonsAndDefaultsBeyondTheLastButton) {
  // The lowest digit picks the buttons and the next one the icon: 1 and 0x20. Answer 2 is Win32's
  // Cancel, which is also what closing the box gives.
  BoxStyle okCancel = boxStyle(0x21);  // OK/Cancel, question icon
  EXPECT_EQ(okCancel.icon, BoxStyle::question);
  EXPECT_EQ(okCancel.answers, (std::vector<int>{kAnswerOk, 2}));
  EXPECT_EQ(okCancel.closedAnswer, 2);
  // 4 is Yes/No and 0x200 asks for the third button. With two buttons the default falls back to
  // the last one, No.
  BoxStyle third = boxStyle(0x204);  // Yes/No with the (missing) third button as default
  EXPECT_EQ(third.defaultAnswer, kAnswerNo);
  // No default bits means the first button, Yes, while closing still answers Cancel.
  BoxStyle yesNoCancel = boxStyle(0x3);
  EXPECT_EQ(yesNoCancel.defaultAnswer, kAnswerYes);
  EXPECT_EQ(yesNoCancel.closedAnswer, 2);
}

}  // namespace
