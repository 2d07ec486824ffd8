// Every writer through a symbolic link and onto things that are not files: a
// link stays a link and the file at its end is replaced, with the temporary
// made beside that file; a device, a pipe, a socket or a folder standing at
// the target is refused with a message and nothing is written.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "engine_fixture.h"
#include "export/process_video.h"
#include "export/save_kinds.h"
#include "project/file_ops.h"
#include "project/library_list.h"
#include "project/program_folder.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "project/settings_files.h"
#include "project/stream_write.h"
#include "project_fixture.h"
#include "ui/locale.h"
#include "ui/settings.h"

using namespace tarn;
using namespace projtest;
namespace fs = std::filesystem;

namespace {

// One writer of the program: it writes the file `name` in `folder`. Some
// writers choose the name themselves.
struct Writer {
  const char* what;
  const char* name;
  std::function<Err(const std::string& folder, const std::string& name)> write;
};

Book oneBook() {
  Book b;
  b.Pages = Slice<Doc>({engine.doc});
  b.Notebook = true;
  b.Name = "Mi cuaderno";
  return b;
}

// A rescue copy is named for the moment it is written.
constexpr int64_t kMoment = 1768471200000000000;  // 2026-01-15 10:00 UTC
const std::string& rescueFile() {
  static const std::string name = rescueName(kMoment, "k-a.tarn");
  return name;
}

std::vector<Writer> writers() {
  auto in = [](const std::string& folder, const std::string& name) { return folder + "/" + name; };
  return {
      {"atomicWrite", "plain.bin", [in](auto& f, auto& n) { return atomicWrite(in(f, n), ByteVec{1, 2, 3}); }},
      {"project", "a.tarn", [in](auto& f, auto& n) { return save(in(f, n), "tarn", 0); }},
      {"PNG export", "a.png", [in](auto& f, auto& n) { return save(in(f, n), "png", 0); }},
      {"PDF export", "a.pdf", [in](auto& f, auto& n) { return save(in(f, n), "pdf", 0); }},
      {"MP4 video", "a.mp4", [in](auto& f, auto& n) { return processVideo(in(f, n), VideoSettings{10, 1, 32, false}); }},
      {"AVI video", "a.avi", [in](auto& f, auto& n) { return processVideo(in(f, n), VideoSettings{10, 1, 32, true}); }},
      {"rescue copy", rescueFile().c_str(),
       [](auto& f, auto&) { return writeBackup(f, "k-a.tarn", oneBook(), kMoment); }},
      {"library list", kLibraryFile, [](auto& f, auto&) {
         library.recent = {Item{.Path = "/x/a.tarn", .Name = "a", .Count = 1}};
         recordList(f);
         return Err();  // the list reports no failure
       }},
      {"settings", kOptionsFile, [](auto& f, auto&) {
         programFolder.folder = f;
         loadOptions();
         locale.language = locale.language == 1 ? 2 : 1;  // a change, so that the file is written
         saveOptions();
         programFolder.folder.clear();
         return Err();  // settings report no failure
       }},
  };
}

bool isLink(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string kindOf(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "missing";
  if (S_ISREG(st.st_mode)) return "file";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode)) return "device";
  return "other";
}

struct Links : EngineTest {
  TempDir dir;
  std::string shown, real;  // the folder with the links, the one with the files
  void SetUp() override {
    EngineTest::SetUp();
    resetLibrary();
    resetProgramFolder();
    start(48, 40);
    line(4, 4, 40, 30);
    shown = dir.file("shown");
    real = dir.file("synced");
    fs::create_directories(shown);
    fs::create_directories(real);
  }
  void TearDown() override {
    resetProgramFolder();
    resetLibrary();
    locale.language = 0;
  }
};

}  // namespace

TEST_F(Links, AWriteThroughALinkUpdatesItsTargetAndTheLinkStays) {
  // Each writer through a link to another folder, through a relative link
  // and through a chain of two links, and to a link whose file is missing yet.
  struct Shape {
    const char* what;
    std::function<std::string(const std::string& name)> make;  // returns the file at the end
  };
  const Shape shapes[] = {
      {"absolute link", [&](const std::string& n) {
         fs::create_symlink(real + "/" + n, shown + "/" + n);
         writeText(real + "/" + n, "old");
         return real + "/" + n;
       }},
      {"relative link", [&](const std::string& n) {
         fs::create_symlink("../synced/" + n, shown + "/" + n);
         writeText(real + "/" + n, "old");
         return real + "/" + n;
       }},
      {"two links", [&](const std::string& n) {
         fs::create_symlink(real + "/hop-" + n, shown + "/" + n);
         fs::create_symlink(n, real + "/hop-" + n);
         writeText(real + "/" + n, "old");
         return real + "/" + n;
       }},
      {"link to a missing file", [&](const std::string& n) {
         fs::create_symlink(real + "/" + n, shown + "/" + n);
         return real + "/" + n;
       }},
  };
  for (const Writer& w : writers()) {
    for (const Shape& s : shapes) {
      fs::remove_all(shown);
      fs::remove_all(real);
      fs::create_directories(shown);
      fs::create_directories(real);
      const std::string end = s.make(w.name);
      // The temporaries are made beside the file replaced.
      std::vector<std::string> temps;
      FileOps& ops = fileOps();
      static std::vector<std::string>* seen;
      seen = &temps;
      auto created = ops.createNew;
      ops.createNew = [](const std::string& p, FileHandle* h, bool* e) {
        seen->push_back(p);
        return systemFileOps().createNew(p, h, e);
      };
      Err e = w.write(shown, w.name);
      ops.createNew = created;
      const std::string at = std::string(w.what) + ", " + s.what;
      EXPECT_FALSE(e) << at << ": " << e.msg;
      EXPECT_TRUE(isLink(shown + "/" + w.name)) << at << ": the link was replaced";
      EXPECT_EQ(kindOf(end), "file") << at;
      EXPECT_NE(readText(end), "old") << at << ": the target kept the old content";
      EXPECT_FALSE(readText(end).empty()) << at;
      ASSERT_FALSE(temps.empty()) << at;
      for (const std::string& t : temps) EXPECT_TRUE(fs::equivalent(fs::path(t).parent_path(), real)) << at << ": " << t;
      for (auto& f : fs::directory_iterator(shown))
        EXPECT_FALSE(f.path().filename().string().starts_with(".tarn-")) << at;
      for (auto& f : fs::directory_iterator(real))
        EXPECT_FALSE(f.path().filename().string().starts_with(".tarn-")) << at;
    }
  }
}

TEST_F(Links, ATargetThatIsNotAFileIsRefusedAndNothingIsWritten) {
  struct NonFile {
    const char* what;
    std::function<bool(const std::string& p)> make;  // false: this system cannot make one
  };
  const NonFile nonFiles[] = {
      {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"folder", [](const std::string& p) {
         fs::create_directory(p);
         writeText(p + "/inside", "kept");
         return true;
       }},
      {"socket", [](const std::string& p) {
         int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         if (p.size() >= sizeof a.sun_path) return false;
         std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
         const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         ::close(s);
         return ok;
       }},
      // The same numbers as /dev/full: writes to it fail, it never fills up.
      {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0; }},
  };
  for (const Writer& w : writers()) {
    for (const NonFile& n : nonFiles) {
      for (bool linked : {false, true}) {
        fs::remove_all(shown);
        fs::remove_all(real);
        fs::create_directories(shown);
        fs::create_directories(real);
        const std::string at = std::string(w.what) + ", " + n.what + (linked ? " behind a link" : "");
        const std::string end = (linked ? real : shown) + "/" + w.name;
        if (!n.make(end)) continue;  // no such node here (a device needs the right to make one)
        if (linked) fs::create_symlink(end, shown + "/" + w.name);
        const std::string kind = kindOf(end);
        Err e = w.write(shown, w.name);
        if (w.name != std::string(kLibraryFile) && w.name != std::string(kOptionsFile))
          EXPECT_EQ(e.msg, kNotAFile) << at;
        EXPECT_EQ(kindOf(end), kind) << at << ": the node was replaced";
        if (linked) EXPECT_TRUE(isLink(shown + "/" + w.name)) << at;
        if (kind == "folder") EXPECT_EQ(readText(end + "/inside"), "kept") << at;
        for (const std::string& d : {shown, real})
          for (auto& f : fs::directory_iterator(d))
            EXPECT_FALSE(f.path().filename().string().starts_with(".tarn-")) << at << ": a temporary was made";
      }
    }
  }
}

TEST_F(Links, SystemDevicesAreRefusedBeforeAnythingIsMade) {
  // Nothing may be made or renamed in /dev, even if the refusal failed: the
  // calls that would are replaced by ones that only count.
  static int made;
  made = 0;
  FileOps& ops = fileOps();
  const FileOps kept = ops;
  ops.createNew = [](const std::string&, FileHandle*, bool* e) {
    made++;
    *e = false;
    return Err("no");
  };
  ops.rename = [](const std::string&, const std::string&) {
    made++;
    return Err("no");
  };
  for (const char* device : {"/dev/null", "/dev/full"}) {
    EXPECT_EQ(atomicWrite(device, ByteVec{1}).msg, kNotAFile) << device;
    EXPECT_EQ(save(device, "pdf", 0).msg, kNotAFile) << device;
    StreamFile f;
    EXPECT_EQ(beginStream(f, device).msg, kNotAFile) << device;
    EXPECT_FALSE(f.open);
    EXPECT_EQ(kindOf(device), "device");
  }
  ops = kept;
  EXPECT_EQ(made, 0);
}

TEST_F(Links, ALoopOfLinksIsRefusedWithTheSystemsText) {
  const std::string a = shown + "/a.tarn", b = shown + "/b.tarn";
  fs::create_symlink(b, a);
  fs::create_symlink(a, b);
  EXPECT_EQ(save(a, "tarn", 0).msg, std::strerror(ELOOP));
  EXPECT_TRUE(isLink(a));
  EXPECT_TRUE(isLink(b));
}
