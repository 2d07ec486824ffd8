// Faults while writing files. Every step of the atomic write fails in turn
// with the system's own error texts, for atomicWrite itself and for every
// kind that save writes; on a real file system that is full or read-only,
// and onto a folder; and a writer killed at random moments. After
// each, the old file is byte-for-byte intact and no temporary is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/engine_state.h"
#include "project/system_messages.h"
#include "project/capture.h"
#include "project/file_ops.h"
#include "project/history.h"
#include "project/pages.h"
#include "export/process_video.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project_fixture.h"

using namespace tarn;
using namespace projtest;
namespace fs = std::filesystem;

namespace {

// ---- Injected faults: the real call runs first where it has an effect ----

int failingErrno = 0;
std::string sys(int e) { return std::strerror(e); }

Err createFails(const std::string&, FileHandle*, bool* exists) {
  *exists = false;
  return sys(failingErrno);
}
// A full disk: part of the data reaches the file, then the write fails.
Err writeFailsPartway(FileHandle h, const uint8_t* p, size_t n) {
  systemFileOps().write(h, p, n / 3);
  return sys(failingErrno);
}
Err flushFails(FileHandle) { return sys(failingErrno); }
Err closeFails(FileHandle h) {
  systemFileOps().close(h);
  return sys(failingErrno);
}
Err renameFails(const std::string&, const std::string&) { return sys(failingErrno); }
Err targetFails(const std::string&, std::string*) { return sys(failingErrno); }

struct Step {
  const char* name;
  void (*inject)(FileOps&);
  std::vector<int> errnos;
};

const Step kSteps[] = {
    {"target", [](FileOps& o) { o.target = targetFails; }, {EACCES, ELOOP, ENAMETOOLONG, ENOTDIR}},
    {"create", [](FileOps& o) { o.createNew = createFails; }, {EACCES, EROFS, ENOSPC, EMFILE, ENAMETOOLONG}},
    {"write", [](FileOps& o) { o.write = writeFailsPartway; }, {ENOSPC, EDQUOT, EIO, EFBIG}},
    {"flush", [](FileOps& o) { o.flush = flushFails; }, {EIO, ENOSPC, EDQUOT}},
    {"close", [](FileOps& o) { o.close = closeFails; }, {EIO, ENOSPC, EDQUOT}},
    {"rename", [](FileOps& o) { o.rename = renameFails; }, {EACCES, EXDEV, EBUSY, EISDIR, EROFS}},
};

// The callers of the atomic write, each writing one kind of file.
struct Caller {
  const char* name;
  Err (*write)(const std::string& path);
};

const Caller kCallers[] = {
    {"atomicWrite", [](const std::string& p) { return atomicWrite(p, span("new contents")); }},
    {"save tarn", [](const std::string& p) { return save(p, "tarn", 0); }},
    {"save single", [](const std::string& p) { return save(p, "single", 0); }},
    {"save png", [](const std::string& p) { return save(p, "png", 1); }},
    {"save gif", [](const std::string& p) { return save(p, "gif", 0); }},
    {"save clearGIF", [](const std::string& p) { return save(p, "clearGIF", 0); }},
    {"save process", [](const std::string& p) { return save(p, "process", 0); }},
    {"save mp4", [](const std::string& p) { return save(p, "mp4", 0); }},
    {"save avi", [](const std::string& p) { return save(p, "avi", 0); }},
    {"video mp4", [](const std::string& p) { return processVideo(p, VideoSettings{2, 1, 0, false}); }},
    {"video avi", [](const std::string& p) { return processVideo(p, VideoSettings{2, 1, 0, true}); }},
};

struct HardeningWrite : ::testing::Test {
  TempDir dir;
  FileOps saved = fileOps();
  void SetUp() override {
    resetEngine();
    resetHistory();
    resetBook();
    start(40, 30);
    beginStroke(3, 3, 1);
    addSample(30, 20, 0.5);
    endStroke();
  }
  void TearDown() override { fileOps() = saved; }
};

}  // namespace

TEST_F(HardeningWrite, EveryStepFailingKeepsTheOldFileAndGivesTheSystemsText) {
  std::string path = dir.file("keep");
  const std::string old = "old contents\n" + std::string(5000, 'x');
  for (const Caller& c : kCallers)
    for (const Step& s : kSteps)
      for (int e : s.errnos) {
        SCOPED_TRACE(std::string(c.name) + ", " + s.name + ": " + sys(e));
        writeText(path, old);
        failingErrno = e;
        s.inject(fileOps());
        Err err = c.write(path);
        fileOps() = saved;
        EXPECT_EQ(err.msg, sys(e));
        EXPECT_EQ(readText(path), old);
        EXPECT_EQ(dir.temporaries(), 0);
      }
  // With the faults gone, every caller replaces the file.
  for (const Caller& c : kCallers) {
    writeText(path, old);
    ASSERT_EQ(c.write(path).msg, "") << c.name;
    EXPECT_NE(readText(path), old) << c.name;
  }
  EXPECT_EQ(dir.temporaries(), 0);
}

TEST_F(HardeningWrite, RenameOntoAFolderIsRefusedAsNotAFile) {
  // Nothing is injected: the folder is seen before anything is written.
  std::string target = dir.file("folder.tarn");
  fs::create_directory(target);
  writeText(target + "/inside", "kept");
  EXPECT_EQ(save(target, "tarn", 0).msg, kNotAFile);
  EXPECT_EQ(readText(target + "/inside"), "kept");
  EXPECT_EQ(dir.temporaries(), 0);
}

namespace {

// Runs `body` in a child process with a file system of its own: a tmpfs of
// `bytes` mounted over `at` in a private mount namespace. The body returns
// its failures as text. Exit 77: the system gives no such namespace here.
struct Isolated {
  int code;
  std::string failures;
};

Isolated inOwnFileSystem(const std::string& at, size_t bytes, std::string (*body)(const std::string&)) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "pipe"};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    bool isolated = unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    if (!isolated || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::string size = "size=" + std::to_string(bytes);
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(77);
    std::string failures = body(at);
    if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(2);
    _exit(failures.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(k));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

// Checks in the child: each failed line becomes one line of text.
struct Checks {
  std::string failures;
  void expect(bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
  }
};

std::vector<fs::path> temporariesIn(const std::string& d) {
  std::vector<fs::path> out;
  for (auto& f : fs::directory_iterator(d))
    if (f.path().filename().string().starts_with(".tarn-")) out.push_back(f.path());
  return out;
}

int64_t freeBytes(const std::string& d) { return int64_t(fs::space(d).available); }

ByteVec noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  ByteVec b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// A base image of random pixels: a PNG that does not compress.
ByteVec noisePng(int w, int h, uint32_t seed) {
  Image im(w, h);
  ByteVec px = noise(im.px.size(), seed);
  std::copy(px.begin(), px.end(), im.px.begin());
  for (size_t i = 3; i < im.px.size(); i += 4) im.px[i] = 255;
  return codec::encodePng(im, codec::PngLevel::fast);
}

std::string fullThenReadOnly(const std::string& d) {
  Checks c;
  std::string path = d + "/keep.tarn";
  const std::string old = std::string(20000, 'o');
  writeText(path, old);
  int64_t before = freeBytes(d);
  // The project's base alone is larger than the whole file system.
  engine.doc.Base = Bytes(noisePng(320, 320, 1));
  Err e = save(path, "tarn", 0);
  c.expect(e.msg == kDiskFull, "full disk: got \"" + e.msg + "\"");
  c.expect(readText(path) == old, "full disk: the old file changed");
  c.expect(temporariesIn(d).empty(), "full disk: a temporary was left");
  c.expect(freeBytes(d) == before, "full disk: the space of the temporary was not given back");

  // A project that fits replaces the file.
  engine.doc.Base = Bytes(noisePng(16, 16, 2));
  e = save(path, "tarn", 0);
  c.expect(!e, "a project that fits: got \"" + e.msg + "\"");
  auto back = parseBook(span(readText(path)));
  c.expect(back && back->page.Base == engine.doc.Base, "a project that fits was not written whole");
  std::string written = readText(path);

  // Read-only: the temporary cannot even be created.
  c.expect(mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0, "remount read-only");
  e = save(path, "tarn", 0);
  c.expect(e.msg == kReadOnly, "read-only: got \"" + e.msg + "\"");
  c.expect(readText(path) == written, "read-only: the file changed");
  return c.failures;
}

}  // namespace

TEST_F(HardeningWrite, FullAndReadOnlyFileSystems) {
  Isolated r = inOwnFileSystem(dir.path.string(), 256 * 1024, fullThenReadOnly);
  if (r.code == 77) GTEST_SKIP() << "no private mount namespace on this system";
  EXPECT_EQ(r.code, 0) << r.failures;
}

namespace {

ByteVec fileBytes(const std::string& path) {
  auto b = readFile(path, kMaxProjectRead);
  return b ? *b : ByteVec();
}

// An opaque PNG of noise, which does not compress.
Bytes noisePhoto(int w, int h) {
  Image photo(w, h);
  ByteVec grain = noise(photo.px.size(), 3);
  for (size_t i = 0; i < grain.size(); i++) photo.px[i] = i % 4 == 3 ? 255 : grain[i];
  return Bytes(codec::encodePng(photo));
}

// Whether the file at path holds `whole` (or, with `prefix`, a beginning of
// it), compared through a mapping of the file: no copy of 20 MB each time.
bool holds(const std::string& path, const ByteVec& whole, bool prefix = false) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st{};
  fstat(fd, &st);
  size_t n = size_t(st.st_size);
  bool ok = prefix ? n <= whole.size() : n == whole.size();
  if (ok && n > 0) {
    void* m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
    ok = m != MAP_FAILED && std::memcmp(m, whole.data(), n) == 0;
    if (m != MAP_FAILED) munmap(m, n);
  }
  close(fd);
  return ok;
}

}  // namespace

// A process saving a 20 MB project over and over is killed at random moments.
// After every kill the file is one complete version, and the only other file
// can be the killed writer's own temporary: a part of a version. A later save
// never reads such a leftover (it stays as it is).
TEST_F(HardeningWrite, SavesKilledAtRandomMomentsLeaveAWholeFile) {
  engine.doc.Base = noisePhoto(2300, 2300);
  // Two versions that differ only in the page title, as the writer saves them.
  ByteVec versions[2];
  for (int v = 0; v < 2; v++) {
    engine.doc.Title = v ? "dos" : "uno";
    versions[v] = encodeBook();
  }
  ASSERT_GT(versions[0].size(), size_t(20) << 20);
  std::string path = dir.file("drawing.tarn");
  ASSERT_EQ(atomicWrite(path, versions[0]).msg, "");
  ASSERT_TRUE(parseBook(fileBytes(path)));

  // How long a forked writer takes for one save here decides the spread of
  // the kill moments.
  auto t0 = std::chrono::steady_clock::now();
  pid_t once = fork();
  if (once == 0) _exit(save(path, "tarn", 0) ? 1 : 0);
  int onceStatus = 0;
  waitpid(once, &onceStatus, 0);
  double saveUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(WIFEXITED(onceStatus) && WEXITSTATUS(onceStatus) == 0);
  ASSERT_TRUE(holds(path, versions[1]));  // the save wrote what encodeBook gives

  std::mt19937 rng(20250101);
#if defined(__SANITIZE_ADDRESS__)
  const int kKills = 50;  // each save takes several times longer under the sanitizer
#else
  const int kKills = 200;
#endif
  int seen[2] = {}, leftovers = 0;
  fs::path leftover;  // the last one, kept aside under another name
  const fs::path aside = dir.path / "aside";
  // On a busy machine a save takes longer than the one timed above: until the
  // kills have landed in every part of a save, go on with a wider spread.
  auto everyPartSeen = [&] { return seen[0] > 0 && seen[1] > 0 && leftovers > 0; };
  int k = 0;
  for (; k < kKills || (!everyPartSeen() && k < 4 * kKills); k++) {
    const double spread = saveUs * 1.5 * (1 + k / kKills);
    pid_t pid = fork();
    if (pid == 0) {
      for (int v = 0;; v ^= 1) {
        engine.doc.Title = v ? "dos" : "uno";
        if (save(path, "tarn", 0)) _exit(1);
      }
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % uint32_t(spread + 1)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself before kill " << k;

    int which = holds(path, versions[0]) ? 0 : holds(path, versions[1]) ? 1 : -1;
    ASSERT_NE(which, -1) << "kill " << k << ": the file is neither version";
    seen[which]++;
    // Equal to a version that parses; parsed again now and then all the same.
    if (k % 25 == 0) {
      ASSERT_TRUE(parseBook(fileBytes(path))) << k;
    }
    auto temps = temporariesIn(dir.path.string());
    ASSERT_LE(temps.size(), 1u) << "kill " << k;
    for (auto& t : temps) {
      ASSERT_TRUE(holds(t, versions[0], true) || holds(t, versions[1], true)) << t;
      leftovers++;
      leftover = t;
      fs::rename(t, aside);
    }
  }
  // The kills landed in every part of a save: both versions were seen, and
  // some writers were caught with their temporary.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  ASSERT_GT(leftovers, 0);
  std::printf("%d kills: %d left a temporary, %d found the other version; one save takes %.0f ms\n", k, leftovers,
              seen[0], saveUs / 1000);

  // The next save neither reads nor touches a leftover.
  fs::rename(aside, leftover);
  ByteVec part = fileBytes(leftover.string());
  engine.doc.Title = "dos";
  ASSERT_EQ(save(path, "tarn", 0).msg, "");
  EXPECT_EQ(fileBytes(path), versions[1]);
  EXPECT_EQ(fileBytes(leftover.string()), part);
}
