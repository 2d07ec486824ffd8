#include "project/rescue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/clock.h"
#include "engine/utf8.h"
#include "project/file_ops.h"
#include "project/file_times.h"
#include "project/folders.h"
#include "project/project_file.h"

namespace tarn {

namespace {

// ---- lower case ----

bool even(char32_t r) { return r % 2 == 0; }

// Simple lower case of the Latin, Greek, Cyrillic and Armenian capitals and
// the full-width Latin ones.
char32_t lowerRune(char32_t r) {
  if (r >= 'A' && r <= 'Z') return r + 32;
  if (r < 0xC0) return r;
  if (r <= 0xDE) return r == 0xD7 ? r : r + 32;
  // Must come before the pair rule below, which would turn the even 0x130 into 0x131.
  if (r == 0x130) return 'i';
  // In these ranges the capital is even and its small letter follows: 0x100 gives 0x101, and 0x101
  // stays.
  if ((r >= 0x100 && r <= 0x137) || (r >= 0x14A && r <= 0x177)) return even(r) ? r + 1 : r;
  // Here the parity is reversed: 0x139 gives 0x13A, and 0x13A stays.
  if ((r >= 0x139 && r <= 0x148) || (r >= 0x179 && r <= 0x17E)) return even(r) ? r : r + 1;
  if (r == 0x178) return 0xFF;
  if (r == 0x386) return 0x3AC;
  if (r >= 0x388 && r <= 0x38A) return r + 37;
  if (r == 0x38C) return 0x3CC;
  if (r == 0x38E || r == 0x38F) return r + 63;
  if ((r >= 0x391 && r <= 0x3A1) || (r >= 0x3A3 && r <= 0x3AB)) return r + 32;
  if (r >= 0x400 && r <= 0x40F) return r + 80;
  if (r >= 0x410 && r <= 0x42F) return r + 32;
  if ((r >= 0x460 && r <= 0x481) || (r >= 0x48A && r <= 0x4BF) || (r >= 0x4D0 && r <= 0x52F))
    return even(r) ? r + 1 : r;
  if (r == 0x4C0) return 0x4CF;
  if (r >= 0x4C1 && r <= 0x4CE) return even(r) ? r : r + 1;
  if (r >= 0x531 && r <= 0x556) return r + 48;
  if ((r >= 0x1E00 && r <= 0x1E95) || (r >= 0x1EA0 && r <= 0x1EFF)) return even(r) ? r + 1 : r;
  if (r >= 0xFF21 && r <= 0xFF3A) return r + 32;
  return r;
}

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  // Read as unsigned char, so that bytes from 0x80 up are not sign-extended into the high bits of
  // h.
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The time stamp of a copy name: "YYYYMMDD-HHMMSS.nnnnnnnnn".
constexpr size_t kStampBytes = 25;
// The longest file name the file systems take (255 bytes; 255 UTF-16 units
// on Windows, which a name of 255 UTF-8 bytes never exceeds).
constexpr size_t kMaxNameBytes = 255;
// A name cut short ends in "~" and these hexadecimal digits of its key's hash.
constexpr size_t kHashDigits = 16;

// The part of a copy name after its time stamp, which names the project:
// "_", the key, ".tarn". A key too long for the file system is cut at a
// character boundary and ends in "~" and the hash of the whole key, so that
// its copies still share one suffix and no other key's.
std::string suffixOf(const std::string& key) {
  std::string whole = "_" + key + ".tarn";
  if (kStampBytes + whole.size() <= kMaxNameBytes) return whole;
  size_t room = kMaxNameBytes - kStampBytes - 1 - 1 - kHashDigits - 5;
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) cut--;  // not inside a character
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
  return "_" + key.substr(0, cut) + "~" + hash + ".tarn";
}

// Copies count from when they were written, not from their names: the
// names follow the local clock, which may go back (the change from summer
// time, a clock set right). Each new copy is marked as modified after every
// other copy of its project, and a file system that keeps whole seconds
// still tells them apart.
constexpr int64_t kWriteStepNs = 1000000000;

struct Copy {
  std::string name;
  int64_t written = 0;
};

// The copies of one project in the order they were written, oldest first.
std::vector<Copy> copiesOf(const std::string& dir, const std::vector<std::string>& names, const std::string& suffix) {
  std::vector<Copy> copies;
  for (const std::string& n : names)
    if (n.ends_with(suffix) && n.size() > suffix.size()) {
      auto t = modifiedAt(joinPath(dir, n));
      if (t) copies.push_back({n, *t});
    }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return a.written != b.written ? a.written < b.written : a.name < b.name;
  });
  return copies;
}

// ---- the writer's synchronisation objects ----

struct RescueSync {
  std::mutex m;
  std::condition_variable idle;
  bool busy = false;             // the token slot
  std::optional<Err> done;       // the result slot
  int pending = 0;               // running workers
};

RescueSync& sync() {
  static RescueSync s;
  return s;
}

}  // namespace

std::string lowerText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r)) appendUtf8(out, lowerRune(r));
  return out;
}

// The hash is taken in lower case, so paths that differ just in the case of a folder share a key;
// the last element is appended with its case kept.
std::string sessionID(const std::string& path, int64_t ns) {
  if (path.empty()) return "boceto-" + std::to_string(ns);
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(fnv1a(lowerText(path))));
  return std::string(hex) + "-" + lastElement(path);
}

// The zero-padded fields make the byte order of names follow their local time. 1500000000 ns
// splits into second 1 and the fraction 500000000.
std::string rescueName(int64_t ns, const std::string& key) {
  std::tm t = localTimeOf(std::time_t(ns / 1000000000));
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d.%09lld", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<long long>(ns % 1000000000));
  return std::string(stamp) + suffixOf(key);
}

std::string rescueCaption(const std::string& name) {
  // The stamp takes 25 bytes and the underscore one, so the key starts at 26; the length test also
  // keeps name[8] in range. "20240305-142233.000000001_k.tarn" becomes "05/03 14:22    k.tarn".
  if (name.size() <= 26 || name[8] != '-') return name;
  // YYYYMMDD-HHMMSS: day, month, hour, minute.
  return name.substr(6, 2) + "/" + name.substr(4, 2) + " " + name.substr(9, 2) + ":" + name.substr(11, 2) + "    " +
         name.substr(26);
}

Err writeBackup(const std::string& dir, const std::string& key, const Book& book, int64_t ns) {
  if (Err e = makeOwnerFolders(dir)) return e;
  ByteVec data = encodeBookRecord(book);
  if (data.size() > kMaxRescue) return "Rescate mayor a 95 MiB";
  const std::string suffix = suffixOf(key);
  auto before = listFolder(dir);
  if (!before) return before.error();
  std::vector<Copy> earlier = copiesOf(dir, *before, suffix);
  // Copies beyond three, left by a writer ended between its write and its
  // pruning, go first: however often that happens, at most four remain.
  for (size_t i = 0; i + 3 < earlier.size(); i++) fileOps().remove(joinPath(dir, earlier[i].name));
  if (earlier.size() > 3) earlier.erase(earlier.begin(), earlier.end() - 3);
  const std::string name = rescueName(ns, key);
  const std::string path = joinPath(dir, name);
  if (Err e = atomicWrite(path, data)) return e;
  data = ByteVec();
  // After every earlier copy of this project, whatever the clock says now.
  int64_t written = ns;
  for (const Copy& c : earlier)
    if (c.name != name) written = std::max(written, c.written + kWriteStepNs);
  (void)setModifiedAt(path, written);
  auto names = listFolder(dir);
  if (!names) return names.error();
  // The three written last stay, the one just written always among them.
  std::vector<Copy> copies = copiesOf(dir, *names, suffix);
  std::erase_if(copies, [&](const Copy& c) { return c.name == name; });
  for (size_t i = 0; i + 2 < copies.size(); i++) fileOps().remove(joinPath(dir, copies[i].name));
  return Err();
}

std::vector<std::string> listBackups(const std::string& dir, const std::string& recovery) {
  std::vector<std::string> names;
  if (recovery.empty()) return names;
  if (auto found = listFolder(dir))
    for (const std::string& n : *found)
      if (n.ends_with(".tarn") && isFile(joinPath(dir, n))) names.push_back(n);
  std::sort(names.begin(), names.end(), std::greater<>());
  std::vector<std::string> paths;
  if (isFile(recovery)) paths.push_back(recovery);  // "rescate.tarn" sorts before every time stamp
  for (const std::string& n : names) paths.push_back(joinPath(dir, n));
  return paths;
}

bool claimRescueToken() {
  std::lock_guard<std::mutex> lock(sync().m);
  if (sync().busy) return false;
  sync().busy = true;
  return true;
}

void startRescueWorker(std::string dir, std::string key, Book book, int64_t ns) {
  {
    std::lock_guard<std::mutex> lock(sync().m);
    sync().pending++;
  }
  std::thread([dir = std::move(dir), key = std::move(key), book = std::move(book), ns]() mutable {
    Err err;
    {
      // The copy is released before the worker counts itself out, so that
      // nothing of it outlives the wait at exit.
      Book mine = std::move(book);
      err = writeBackup(dir, key, mine, ns);
    }
    RescueSync& s = sync();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.done) s.done = err;  // an unread earlier result stays; this one is dropped
    s.busy = false;
    s.pending--;
    s.idle.notify_all();
  }).detach();
}

std::optional<Err> takeRescueResult() {
  std::lock_guard<std::mutex> lock(sync().m);
  std::optional<Err> r = std::move(sync().done);
  // A moved-from optional still holds a value; without the reset the same result would be reported
  // again.
  sync().done.reset();
  return r;
}

void waitRescueWriters() {
  std::unique_lock<std::mutex> lock(sync().m);
  sync().idle.wait(lock, [] { return sync().pending == 0; });
}

int rescueWritersRunning() {
  std::lock_guard<std::mutex> lock(sync().m);
  return sync().pending;
}

}  // namespace tarn
