#pragma once
// The two settings files of the program's folder: the pen and replay
// preferences ("opciones.json") and the studio options ("papeleria.json"),
// as plain records with their JSON form. Reading is forgiving field by
// field: a field that is missing or of the wrong type keeps the value the
// caller passed in, and only a file that does not parse at all is refused.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec/bytes.h"
#include "engine/model.h"

namespace tarn {

inline constexpr const char* kPrefsFile = "opciones.json";
inline constexpr const char* kOptionsFile = "papeleria.json";
// Far above any file the program writes (40 brushes with tips are ~250 KB).
inline constexpr size_t kMaxSettingsRead = 4 << 20;
inline constexpr size_t kMaxSignature = 500;  // bytes, exclusive

struct Prefs {
  int64_t Sensitivity = 100;  // 30..200
  int64_t Minimum = 12;       // 0..100
  int64_t Smoothing = 0;      // 0..95
  int64_t Shape = 0;          // 0..3
  int64_t Corner = 0;         // 0..3
  bool Adaptive = false;
  bool Mark = false;
  bool NoCat = false;
  bool Omit = false;
  bool NoPressure = false;
  std::string Signature = "Tarn Paint";
  bool operator==(const Prefs&) const = default;
};

ByteVec encodePrefs(const Prefs& p);
// The preferences a file holds over `base`; none when it does not parse,
// or when Sensitivity, Minimum or Smoothing is out of range or the
// Signature too long (the whole file is then ignored). A Shape or Corner
// out of range keeps base's.
std::optional<Prefs> parsePrefs(std::span<const uint8_t> bytes, const Prefs& base);

struct StudioOptions {
  int64_t Lang = 0;  // 0..3
  bool Lean = true;
  bool Sound = false;
  bool Flip = true;
  bool WholeScale = false;  // the interface at whole-number scales only (1x at 125 % and 150 %)
  std::vector<std::pair<std::string, int64_t>> Keys;  // command id -> key code
  std::vector<Nib> Bank;                              // the user's brushes
  std::array<bool, 40> Fav{};
  int64_t Tablet = 0;  // 0..2: the pen tablet path, automatic, Windows Ink or WinTab
  bool operator==(const StudioOptions&) const = default;
};

ByteVec encodeOptions(const StudioOptions& o);
// The options a file holds over `base`: a Lang outside 0..3 or a Tablet
// outside 0..2 keeps base's;
// Keys holds only the members with an integer value; Bank only the brushes
// that read and pass the brush test; Fav takes the booleans stored for the
// first 40 entries. None when the file does not parse.
std::optional<StudioOptions> parseOptions(std::span<const uint8_t> bytes, const StudioOptions& base);

}  // namespace tarn
