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
  ASSERT_EQ(writeBackup(dir, "k2-otro.tarn", smallBook("otro"), at(0)).msg, "");
  for (int i = 0; i < 4; i++) {
    Book b = smallBook("v" + std::to_string(i));
    ASSERT_EQ(writeBackup(dir, "k1-a.tarn", b, at(30000 * i)).msg, "");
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
    writeBackup(dir, a, smallBook("a"), at(i));
    writeBackup(dir, b, smallBook("b"), at(10 + i));
  }
  EXPECT_EQ(namesIn(dir, ".tarn").size(), 6u);
}

TEST_F(RescueFiles, FailuresWriteNothing) {
  // Too large: refused before anything is written.
  Book big = smallBook("big");
  Doc d = big.Pages[0];
  d.Base = Bytes(ByteVec(kMaxRescue, 'x'));
  big.Pages = Slice<Doc>({d});
  EXPECT_EQ(writeBackup(dir, "k", big, at(0)).msg, "Rescate mayor a 95 MiB");
  EXPECT_TRUE(namesIn(dir, ".tarn").empty());

  // A full disk: the temporary is discarded.
  FileOps& ops = fileOps();
  FileOps saved = ops;
  ops.write = [](FileHandle, const uint8_t*, size_t) { return Err("No queda espacio en el dispositivo"); };
  EXPECT_EQ(writeBackup(dir, "k", smallBook("x"), at(0)).msg, "No queda espacio en el dispositivo");
  ops = saved;
  EXPECT_TRUE(fs::is_empty(dir));

  // A file where the folder should be.
  projtest::writeText(tmp.file("blocked"), "x");
  EXPECT_FALSE(writeBackup(tmp.file("blocked"), "k", smallBook("x"), at(0)).msg.empty());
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

// The clock going back: copies named by the local time, kept by the order
// they were written. Each case writes five copies a minute apart in real
// time; the last three written stay, with the work of the last three.
TEST_F(RescueFiles, TheCopiesWrittenLastStayWhenTheClockGoesBack) {
  struct Case {
    const char* what;
    const char* zone;      // TZ for the names' local time
    int64_t start;         // ns of the first copy
    int64_t back;          // the clock goes back this much before the fourth copy
  };
  // 2025-10-26 00:00 UTC is 02:00 summer time in Madrid; at 01:00 UTC the
  // clocks go from 03:00 back to 02:00.
  const int64_t madrid = int64_t(1761436800) * 1000000000;
  const Case cases[] = {
      {"clock set back an hour", nullptr, at(0), int64_t(3600) * 1000000000},
      {"summer time ends in Madrid", "Europe/Madrid", madrid + int64_t(57) * 60 * 1000000000, 0},
  };
  const char* oldZone = std::getenv("TZ");
  const std::string savedZone = oldZone ? oldZone : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.zone) setenv("TZ", c.zone, 1), tzset();
    fs::remove_all(dir);
    std::vector<std::string> written;
    for (int i = 0; i < 5; i++) {
      int64_t ns = c.start + int64_t(i) * 60 * 1000000000 - (i >= 3 ? c.back : 0);
      written.push_back(rescueName(ns, "k-a.tarn"));
      ASSERT_EQ(writeBackup(dir, "k-a.tarn", smallBook("v" + std::to_string(i)), ns).msg, "");
    }
    if (c.zone) {  // the names went back as the clocks did
      EXPECT_TRUE(written[2].starts_with("20251026-025")) << written[2];
      EXPECT_TRUE(written[3].starts_with("20251026-020")) << written[3];
    }
    EXPECT_LT(written[3], written[2]);
    auto kept = namesIn(dir, "_k-a.tarn.tarn");
    std::vector<std::string> want = {written[2], written[3], written[4]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kept, want);
    std::vector<std::string> titles;
    for (auto& n : kept) titles.push_back(parseBook(*readFile(dir + "/" + n, kMaxProjectRead))->Pages[0].Title);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"v2", "v3", "v4"}));
    if (c.zone) savedZone.empty() ? unsetenv("TZ") : setenv("TZ", savedZone.c_str(), 1), tzset();
  }
}

// A project file name too long for a copy's name: the name keeps its time
// stamp and the start of the key, ends in a stable hash, and its copies are
// counted, listed and shown as every other project's.
TEST_F(RescueFiles, LongFileNamesGetShortenedCopyNames) {
  std::string ascii(230, 'g');
  std::string accented;
  while (accented.size() < 240) accented += "ñ";
  for (const std::string& file : {ascii + ".tarn", accented + ".tarn"}) {
    SCOPED_TRACE(file.size());
    fs::remove_all(dir);
    const std::string key = sessionID("/home/ana/" + file, 0);
    const std::string other = sessionID("/home/ana/" + file.substr(0, file.size() - 5) + "2.tarn", 0);
    std::string name = rescueName(at(0), key);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name, rescueName(at(0), key)) << "the same for the same key";
    EXPECT_EQ(lowerText(name).find("\uFFFD"), std::string::npos) << "cut inside a character";
    EXPECT_TRUE(name.starts_with("20260115-100000.000000000_")) << name;
    EXPECT_TRUE(name.ends_with(".tarn"));
    EXPECT_NE(name.substr(26), rescueName(at(0), other).substr(26)) << "another file, another suffix";
    for (int i = 0; i < 4; i++) ASSERT_EQ(writeBackup(dir, key, smallBook("v" + std::to_string(i)), at(30000 * i)).msg, "");
    ASSERT_EQ(writeBackup(dir, other, smallBook("o"), at(1000)).msg, "");
    auto list = listBackups(dir, tmp.file("rescate.tarn"));
    ASSERT_EQ(list.size(), 4u);  // three of this project, one of the other
    EXPECT_EQ(lastElement(list[0]), rescueName(at(90000), key));
    EXPECT_EQ(rescueCaption(lastElement(list[0])), "15/01 10:01    " + name.substr(26));
    EXPECT_EQ(parseBook(*readFile(list[0], kMaxProjectRead))->Pages[0].Title, "v3");
  }
}

// The writer drawn against from the interface thread: one copy at a time,
// results read without waiting, and every copy complete.
TEST(RescueWriter, OneCopyAtATimeAndTheWaitAtExit) {
  projtest::TempDir tmp;
  std::string dir = tmp.file("Rescates");
  ASSERT_TRUE(claimRescueToken());
  EXPECT_FALSE(claimRescueToken());
  startRescueWorker(dir, "k", smallBook("uno"), at(1));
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
      startRescueWorker(dir, "k", live, at(10 + i));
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
        if (writeBackup(dir, "k", b, at(i * 1000))) _exit(1);
        (void)!write(fds[1], "x", 1);
      }
    }
    close(fds[1]);
    // Until three copies are whole, the window widens: under a sanitizer
    // one copy may take longer than the first windows.
    const int64_t window = completed < 3 ? 60 + 10 * k : 60;
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + int64_t(rng() % uint64_t(window))));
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
