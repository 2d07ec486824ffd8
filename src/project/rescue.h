#pragma once
// Rescue copies: the rescue key of a project, the copy files in the rescue
// folder (three newest per key), their list, and the background writer with
// its one-slot token, one-slot result and the count of running writers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/err.h"
#include "engine/model.h"

namespace tarn {

// The copy limit, the same as a saved project's.
inline constexpr size_t kMaxRescue = 99614720;  // 95 MiB

// The rescue key of a project file: FNV-1a 64 of the path in lower case, in
// hexadecimal, "-" and the file name as written ("%x-%s"). For an untitled
// project (empty path) "boceto-" and the nanoseconds given.
std::string sessionID(const std::string& path, int64_t ns);
// The text in lower case (Unicode simple lower case for the alphabets
// with capitals); a byte that is no UTF-8 becomes U+FFFD.
std::string lowerText(const std::string& s);

// The copy file name of a key at a moment: local time
// "YYYYMMDD-HHMMSS.nnnnnnnnn", "_", the key, ".tarn". A name longer than
// a file system takes (255 bytes) keeps the start of the key and ends in
// "~", 16 hexadecimal digits of the key's hash and ".tarn".
std::string rescueName(int64_t ns, const std::string& key);
// How the recovery list shows a file name: "dd/mm hh:mm    " and the key
// with its extension for a copy name, the plain name for any other.
std::string rescueCaption(const std::string& name);

// Writes one copy of book into dir (made owner-only when missing), named
// for the moment ns, then removes all but the three copies of key written
// last: the order of writing counts, not the names, whose local time may
// go back. The error texts are for the record only; the user sees
// "Falló el rescate local".
Err writeBackup(const std::string& dir, const std::string& key, const Book& book, int64_t ns);

// The copies to offer: every ".tarn" file of dir and the rescue file itself
// when it exists, newest first (file names in descending byte order).
std::vector<std::string> listBackups(const std::string& dir, const std::string& recovery);

// ---- The background writer. The UI thread claims the token, then starts
// a worker with its own copy of the book; the worker writes, leaves its
// result when the result slot is free, gives the token back and counts
// itself out.

// Puts the token in without waiting; false while a copy is being written.
bool claimRescueToken();
// Starts the worker (the caller holds the token).
void startRescueWorker(std::string dir, std::string key, Book book, int64_t ns);
// The result a worker left, taken without waiting: none when there is
// none, an empty Err for a copy saved.
std::optional<Err> takeRescueResult();
// Waits until no worker runs.
void waitRescueWriters();
// Running workers (for tests and the close path).
int rescueWritersRunning();

}  // namespace tarn
