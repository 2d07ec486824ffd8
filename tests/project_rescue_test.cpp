// Rescue copies: the key of a project, the copy files and their pruning,
// the list, the background writer, and writers killed at random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "project/file_ops.h"
#include "project/folders.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "project_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

// 2026-01-15 10:00:00 local time plus ms milliseconds, in nanoseconds.
int64_t at(int64_t ms = 0) {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 0, t.tm_mday = 15, t.tm_hour = 10, t.tm_isdst = -1;
  return (int64_t(std::mktime(&t)) * 1000 + ms) * 1000000;
}

Book smallBook(const std::string& title) {
  Book b;
  Doc d = projtest::page();
  d.Title = title;
  b.Pages = Slice<Doc>({d});
  b.Notebook = true;
  b.Name = "Mi cuaderno";
  return b;
}

std::vector<std::string> namesIn(const fs::path& dir, const std::string& suffix) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().ends_with(suffix)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RescueKey, OneFileOneKeyInAnyLetterCase) {
  struct Case {
    std::string path, key;
  };
  const Case cases[] = {
      {"C:\\Users\\Ana\\Gato.tarn", "2b674e06cc8a41ec-Gato.tarn"},
      {"c:\\users\\ana\\GATO.tarn", "2b674e06cc8a41ec-GATO.tarn"},
      {"/home/ana/ñandú/Árbol.tarn", "decea89a82b2f204-Árbol.tarn"},
      {"/HOME/ANA/ÑANDÚ/árbol.tarn", "decea89a82b2f204-árbol.tarn"},
      {"D:\\ДОМ\\Кот.TARN", "864e81e058880e23-Кот.TARN"},
      {"d:\\дом\\кот.tarn", "864e81e058880e23-кот.tarn"},
      {"/tmp/a.tarn", "aa203b051d6157c4-a.tarn"},
  };
  for (const Case& c : cases) EXPECT_EQ(sessionID(c.path, 0), c.key) << c.path;
  EXPECT_EQ(sessionID("", 1768467600123456789), "boceto-1768467600123456789");
  EXPECT_EQ(lowerText("ÀÉÎÕÜ ĀĞŁŽ ΑΩΆ ЁЯ Ա ＡＺ ×"), "àéîõü āğłž αωά ёя ա ａｚ ×");
  EXPECT_EQ(lowerText("BAD \xff BYTE"), "bad \uFFFD byte");
}

TEST(RescueNames, TimeStampKeyAndCaption) {
  std::string name = rescueName(at(1234) + 5678, "abc-Gato.tarn");
  EXPECT_EQ(name, "20260115-100001.234005678_abc-Gato.tarn.tarn");
  EXPECT_EQ(rescueCaption(name), "15/01 10:00    abc-Gato.tarn.tarn");
  EXPECT_EQ(rescueCaption("rescate.tarn"), "rescate.tarn");
  EXPECT_EQ(rescueCaption("mi dibujo favorito de gatos.tarn"), "mi dibujo favorito de gatos.tarn");
}

struct RescueFiles : ::testing::Test {
  projtest::TempDir tmp;
  std::string dir = tmp.file("Rescates");
};

TEST_F(RescueFiles, TheThreeNewestCopiesOfAProjectStay) {
  ASSERT_EQ(writeBackup(dir, "k2-otro.tarn", smallBook("otro"), rescueName(at(0), "k2-otro.tarn")).msg, "");
  for (int i = 0; i < 4; i++) {
    Book b = smallBook("v" + std::to_string(i));
    ASSERT_EQ(writeBackup(dir, "k1-a.tarn", b, rescueName(at(30000 * i), "k1-a.tarn")).msg, "");
  }
  auto mine = namesIn(dir, "_k1-a.tarn.tarn");
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0], rescueName(at(30000), "k1-a.tarn"));
  EXPECT_EQ(namesIn(dir, "_k2-otro.tarn.tarn").size(), 1u);  // another project's copy is left alone
  // Each copy is a whole project that opens as a sketchbook.
  auto bytes = readFile(dir + "/" + mine[2], kMaxProjectRead);
  ASSERT_TRUE(bytes);
  auto back = parseBook(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Pages[0].Title, "v3");
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RescueFiles, KeysThatDifferOnlyInLetterCaseAreCountedApart) {
  std::string a = sessionID("/x/Gato.tarn", 0), b = sessionID("/X/gato.tarn", 0);
  ASSERT_NE(a, b);
  for (int i = 0; i < 3; i++) {
    writeBackup(dir, a, smallBook("a"), rescueName(at(i), a));
    writeBackup(dir, b, smallBook("b"), rescueName(at(10 + i), b));
  }
  EXPECT_EQ(namesIn(dir, ".tarn").size(), 6u);
}

TEST_F(RescueFiles, FailuresWriteNothing) {
  // Too large: refused before anything is written.
  Book big = smallBook("big");
  Doc d = big.Pages[0];
  d.Base = Bytes(ByteVec(kMaxRescue, 'x'));
  big.Pages = Slice<Doc>({d});
  EXPECT_EQ(writeBackup(dir, "k", big, "n_k.tarn").msg, "Rescate mayor a 95 MiB");
  EXPECT_TRUE(namesIn(dir, ".tarn").empty());

  // A full disk: the temporary is discarded.
  FileOps& ops = fileOps();
  FileOps saved = ops;
  ops.write = [](FileHandle, const uint8_t*, size_t) { return Err("No queda espacio en el dispositivo"); };
  EXPECT_EQ(writeBackup(dir, "k", smallBook("x"), "n_k.tarn").msg, "No queda espacio en el dispositivo");
  ops = saved;
  EXPECT_TRUE(fs::is_empty(dir));

  // A file where the folder should be.
  projtest::writeText(tmp.file("blocked"), "x");
  EXPECT_FALSE(writeBackup(tmp.file("blocked"), "k", smallBook("x"), "n_k.tarn").msg.empty());
}

TEST_F(RescueFiles, TheListHasTheRescueFileFirstAndThenTheNewest) {
  std::string recovery = tmp.file("rescate.tarn");
  EXPECT_TRUE(listBackups(dir, recovery).empty());  // no folder yet
  fs::create_directories(dir);
  for (const char* n : {"20260101-090000.000000000_a.tarn", "20260301-090000.000000000_b.tarn", "notes.txt",
                        "zz-hand-named.tarn"})
    projtest::writeText(dir + "/" + n, "{}");
  fs::create_directories(dir + "/folder.tarn");
  projtest::writeText(recovery, "{}");
  auto list = listBackups(dir, recovery);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], recovery);
  EXPECT_EQ(lastElement(list[1]), "zz-hand-named.tarn");
  EXPECT_EQ(lastElement(list[2]), "20260301-090000.000000000_b.tarn");
  EXPECT_EQ(lastElement(list[3]), "20260101-090000.000000000_a.tarn");
  EXPECT_TRUE(listBackups(dir, "").empty());  // rescue off
}

// The writer drawn against from the interface thread: one copy at a time,
// results read without waiting, and every copy complete.
TEST(RescueWriter, OneCopyAtATimeAndTheWaitAtExit) {
  projtest::TempDir tmp;
  std::string dir = tmp.file("Rescates");
  ASSERT_TRUE(claimRescueToken());
  EXPECT_FALSE(claimRescueToken());
  startRescueWorker(dir, "k", smallBook("uno"), rescueName(at(1), "k"));
  waitRescueWriters();
  EXPECT_EQ(rescueWritersRunning(), 0);
  auto r = takeRescueResult();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->msg, "");
  EXPECT_FALSE(takeRescueResult());

  // While the interface keeps changing its own book, copies of snapshots go
  // out; a second copy is never started while one runs.
  Book live = smallBook("live");
  int started = 0, refused = 0;
  for (int i = 0; started < 6; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Doc d = live.Pages[0];
    d.Strokes.push_back(projtest::penStroke(0, {{1.0 * i, 2, 0.5}}));
    live.Pages = Slice<Doc>({d});
    if (claimRescueToken()) {
      startRescueWorker(dir, "k", live, rescueName(at(10 + i), "k"));
      started++;
    } else {
      refused++;
    }
    if (i % 7 == 0) (void)takeRescueResult();
  }
  waitRescueWriters();
  EXPECT_GT(started, 0);
  std::printf("%d copies started, %d refused while one was written\n", started, refused);
  auto names = namesIn(dir, "_k.tarn");
  EXPECT_EQ(names.size(), 3u);
  for (auto& n : names) EXPECT_TRUE(parseBook(*readFile(dir + "/" + n, kMaxProjectRead))) << n;
  (void)takeRescueResult();
}

// Writers killed at random moments: no copy is ever half-written, and the
// newest copies stay.
TEST(RescueWriter, KilledAtRandomMomentsLeavesOnlyWholeCopies) {
  projtest::TempDir tmp;
  std::string dir = tmp.file("Rescates");
  Book b = smallBook("big");
  Doc d = b.Pages[0];
  std::mt19937 bytes(7);
  ByteVec noise(3 << 20);
  for (auto& c : noise) c = uint8_t(bytes());
  d.Base = Bytes(std::move(noise));
  b.Pages = Slice<Doc>({d});

  std::mt19937 rng(20260115);
  int64_t stamp = 0, completed = 0;
  // A slow machine (sanitizers, a busy CI) may finish fewer copies per kill:
  // keep killing until three whole copies were written.
  for (int k = 0; k < 30 || (completed < 3 && k < 300); k++) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      for (int64_t i = stamp;; i++) {
        if (writeBackup(dir, "k", b, rescueName(at(i * 1000), "k"))) _exit(1);
        (void)!write(fds[1], "x", 1);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) stamp += n, completed += n;
    close(fds[0]);
    stamp++;  // the next writer's names come after anything this one began

    auto names = namesIn(dir, "_k.tarn");
    if (completed >= 3) EXPECT_GE(names.size(), 3u) << "kill " << k;
    EXPECT_LE(names.size(), 4u) << "kill " << k;  // killed between the write and the pruning
    for (auto& nm : names) ASSERT_TRUE(parseBook(*readFile(dir + "/" + nm, kMaxProjectRead))) << nm;
    for (auto& e : fs::directory_iterator(dir))  // a killed writer's own temporary may stay
      if (e.path().filename().string().starts_with(".tarn-")) fs::remove(e.path());
  }
  EXPECT_GE(completed, 3);
}

}  // namespace
