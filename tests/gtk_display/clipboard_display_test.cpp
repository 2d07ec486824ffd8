// The clipboard between the Linux program and another program (xclip) on a
// real X display: an image the program copies is an image/png that others
// read with its colours and alpha; an image another program copies reaches
// the shared reader as the same premultiplied pixels; malformed, oversized
// and non-image contents give the program's message.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "platform/gtk/gtk_host.h"
#include "../ui_reset.h"
#include "engine/replay.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/clipboard.h"
#include "ui/host.h"
#include "ui/studio.h"

using namespace tarn;

namespace {

bool haveXclip() {
  gchar* p = g_find_program_in_path("xclip");
  g_free(p);
  return p != nullptr;
}

// Runs xclip while this process's main loop keeps answering clipboard
// requests (the program may be the clipboard's owner); returns its output.
std::string xclipOut(const std::vector<std::string>& args) {
  std::vector<const gchar*> argv{"xclip", "-selection", "clipboard"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* err = nullptr;
  GSubprocess* p = g_subprocess_newv(argv.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &err);
  if (!p) {
    g_clear_error(&err);
    return "";
  }
  struct Done {
    bool done = false;
    GBytes* out = nullptr;
  } d;
  g_subprocess_communicate_async(
      p, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* d = static_cast<Done*>(data);
        g_subprocess_communicate_finish(G_SUBPROCESS(src), res, &d->out, nullptr, nullptr);
        d->done = true;
      },
      &d);
  while (!d.done) g_main_context_iteration(nullptr, TRUE);
  std::string out;
  if (d.out) {
    gsize n = 0;
    auto* bytes = static_cast<const char*>(g_bytes_get_data(d.out, &n));
    out.assign(bytes, n);
    g_bytes_unref(d.out);
  }
  g_object_unref(p);
  return out;
}

// Another program takes the clipboard with these bytes as the given type.
void offer(const ByteVec& bytes, const std::string& type) {
  gchar* path = nullptr;
  int fd = g_file_open_tmp("tarn-clip-XXXXXX", &path, nullptr);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(g_file_set_contents(path, reinterpret_cast<const gchar*>(bytes.data()), gssize(bytes.size()), nullptr));
  close(fd);
  const gchar* argv[] = {"xclip", "-selection", "clipboard", "-t", type.c_str(), "-i", path, nullptr};
  // xclip reads the file, then serves the clipboard from a child of its own.
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                           nullptr, nullptr, &status, nullptr));
  EXPECT_EQ(status, 0);
  g_unlink(path);
  g_free(path);
  // Its child takes the clipboard a moment later.
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GdkAtom want = gdk_atom_intern(type.c_str(), FALSE);
  for (int tries = 0; tries < 100; tries++) {
    // GTK keeps the offered types until it sees the owner change.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    GdkAtom* atoms = nullptr;
    gint n = 0;
    bool there = false;
    if (gtk_clipboard_wait_for_targets(cb, &atoms, &n))
      for (gint i = 0; i < n; i++) there = there || atoms[i] == want;
    g_free(atoms);
    if (there) return;
    g_usleep(30000);
  }
  FAIL() << "xclip did not take the clipboard";
}

Image premultiplied(int w, int h, const std::vector<RGBA>& straight) {
  Image im(w, h);
  for (int i = 0; i < w * h; i++) im.set(i % w, i / w, straight[size_t(i)]);
  codec::premultiply(im.px.data(), size_t(w) * size_t(h));
  return im;
}

struct ClipboardDisplay : ::testing::Test {
  void SetUp() override {
    if (!haveXclip()) GTEST_SKIP() << "xclip is not installed";
    resetHost();
    linux_host::installClipboard();
  }
  // The program takes the clipboard back, which ends any xclip serving it.
  void TearDown() override {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
    for (int i = 0; i < 20; i++) g_main_context_iteration(nullptr, FALSE);
  }
};

TEST_F(ClipboardDisplay, CopyIsAPngOtherProgramsRead) {
  // Straight red at half alpha and opaque blue, as the copy of a selection holds them.
  Image im = premultiplied(2, 1, {{255, 0, 0, 128}, {0, 0, 255, 255}});
  ASSERT_EQ(copyWin(im), Err());
  std::string types = xclipOut({"-o", "-t", "TARGETS"});
  EXPECT_NE(types.find("image/png"), std::string::npos) << types;
  EXPECT_NE(types.find("image/bmp"), std::string::npos) << types;
  std::string png = xclipOut({"-o", "-t", "image/png"});
  ASSERT_EQ(codec::sniff({reinterpret_cast<const uint8_t*>(png.data()), png.size()}), codec::Format::png);
  auto back = codec::decode({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(back) << back.error().msg;
  EXPECT_EQ(*back, im);
  // The program reads its own copy back as it was.
  auto own = readWin();
  ASSERT_TRUE(own) << own.error().msg;
  EXPECT_EQ(*own, im);
}

TEST_F(ClipboardDisplay, ImagesOtherProgramsCopyArePasted) {
  Image im = premultiplied(3, 2, {{10, 20, 30, 255}, {200, 100, 0, 64}, {0, 0, 0, 0},
                                  {255, 255, 255, 255}, {1, 2, 3, 200}, {90, 180, 45, 128}});
  offer(codec::encodePng(im), "image/png");
  auto got = readWin();
  ASSERT_TRUE(got) << got.error().msg;
  EXPECT_EQ(*got, im);
}

TEST_F(ClipboardDisplay, MalformedForeignAndOversizedContentsGiveTheMessage) {
  ByteVec junk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 500; i++) junk.push_back(uint8_t(i * 31 + 7));
  ByteVec text = {'h', 'o', 'l', 'a'};
  struct Case {
    const char* what;
    ByteVec bytes;
    const char* type;
  } cases[] = {
      {"a broken PNG", junk, "image/png"},
      {"text only", text, "text/plain"},
      {"an image type the program does not read", text, "image/svg+xml"},
      {"wider than a clipboard bitmap may be", codec::encodePng(Image(kClipMaxSide + 1, 1)), "image/png"},
  };
  for (const Case& c : cases) {
    offer(c.bytes, c.type);
    auto got = readWin();
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error(), Err(kClipNoBitmap)) << c.what;
  }
}

// The whole road through the program: a selection copied with the copy
// command is what another program reads, and what another program copies
// the paste command turns into a new layer.
TEST_F(ClipboardDisplay, CopyAndPasteCommandsMeetAnotherProgram) {
  tarn::testing::resetInterface();
  resetClip();
  linux_host::installClipboard();
  windowsAction = command;
  start(64, 48);
  Image art(64, 48);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) art.set(x, y, {uint8_t(x * 4), uint8_t(y * 5), 90, 255});
  engine.doc.Strokes.push_back(rasterStroke(art, 2));
  replayAll();
  auto sel = std::make_shared<Mask>(64, 48);
  for (int y = 4; y < 20; y++)
    for (int x = 6; x < 30; x++) sel->at(x, y) = 255;
  markSelection(sel);
  action("copy");
  ASSERT_EQ(engine.message, "Copiado");
  std::string png = xclipOut({"-o", "-t", "image/png"});
  auto out = codec::decode({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(out) << out.error().msg;
  ASSERT_EQ(out->w, 24);
  ASSERT_EQ(out->h, 16);
  EXPECT_EQ(out->get(0, 0), art.get(6, 4));
  EXPECT_EQ(out->get(23, 15), art.get(29, 19));

  Image theirs = premultiplied(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {9, 9, 9, 0}});
  TearDown();  // our copy leaves the clipboard, so the offer below is the other program's
  offer(codec::encodePng(theirs), "image/png");
  const int64_t count = engine.doc.Count;
  action("paste");
  ASSERT_EQ(engine.doc.Count, count + 1);
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Portapapeles");
  const Image& layer = *engine.layers[size_t(engine.layer)][0];
  EXPECT_EQ(layer.get(31, 23), theirs.get(0, 0));  // centred: (64 - 2) / 2, (48 - 2) / 2
  EXPECT_EQ(layer.get(32, 23), theirs.get(1, 0));
  EXPECT_EQ(layer.get(31, 24), theirs.get(0, 1));
  EXPECT_EQ(layer.get(30, 23), RGBA{});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::puts("no X display: skipped");
    return 77;
  }
  return RUN_ALL_TESTS();
}
