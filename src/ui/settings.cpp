#include "ui/settings.h"

#include "engine/engine_state.h"
#include "engine/stationery.h"
#include "project/file_ops.h"
#include "project/program_folder.h"
#include "project/project_file.h"
#include "project/settings_files.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/keys.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/screen_state.h"

namespace tarn {

SettingsState settings;

void resetSettings() { settings = SettingsState{}; }

namespace {

Prefs currentPrefs() {
  Prefs p;
  p.Sensitivity = engine.sensitivity;
  p.Minimum = engine.minP;
  p.Smoothing = engine.smooth;
  p.Shape = menus.process.recordingShape;
  p.Corner = menus.process.corner;
  p.Adaptive = engine.adaptive;
  p.Mark = menus.process.mark;
  p.NoCat = screen.noCat;
  p.Omit = engine.omitBase;
  // Stored inverted; applyPrefs turns it back, so the two negations must stay paired.
  p.NoPressure = !engine.press;
  p.Signature = menus.process.signature;
  return p;
}

void applyPrefs(const Prefs& p) {
  engine.sensitivity = int(p.Sensitivity);
  engine.minP = int(p.Minimum);
  engine.smooth = int(p.Smoothing);
  menus.process.recordingShape = int(p.Shape);
  menus.process.corner = int(p.Corner);
  engine.adaptive = p.Adaptive;
  menus.process.mark = p.Mark;
  screen.noCat = p.NoCat;
  engine.omitBase = p.Omit;
  engine.press = !p.NoPressure;
  menus.process.signature = p.Signature;
}

StudioOptions currentOptions() {
  StudioOptions o;
  o.Lang = locale.language;
  o.Lean = engine.lean;
  o.Sound = app.sound;
  o.Flip = app.flipPages;
  o.WholeScale = app.wholeScale;
  for (const auto& [id, code] : input.keys) o.Keys.emplace_back(id, code);
  if (stationery.bank.size() > kStockNibs) o.Bank.assign(stationery.bank.begin() + kStockNibs, stationery.bank.end());
  o.Fav = stationery.favorites;
  o.Tablet = app.tablet;
  return o;
}

void applyOptions(const StudioOptions& o) {
  locale.language = int(o.Lang);
  engine.lean = o.Lean;
  app.sound = o.Sound;
  app.flipPages = o.Flip;
  app.wholeScale = o.WholeScale;
  for (const auto& [id, code] : o.Keys) storedKey(id, code);
  stationery.bank.resize(kStockNibs);
  for (const Nib& n : o.Bank)
    if (stationery.bank.size() < kMaxNibs) stationery.bank.push_back(n);
  stationery.favorites = o.Fav;
  app.tablet = int(o.Tablet);
}

// A settings file's bytes; none when the folder is off or the file cannot
// be read or is far too long to be one of ours.
std::optional<ByteVec> readSettings(const char* name) {
  std::string path = folderFile(name);
  if (path.empty()) return std::nullopt;
  bool tooLong = false;
  auto data = readFile(path, kMaxSettingsRead, &tooLong);
  if (!data || tooLong) return std::nullopt;
  return std::move(*data);
}

// Writes a settings file when its content changed since start-up; a
// failure is not reported.
void writeSettings(const char* name, const ByteVec& out, const ByteVec& atStart) {
  std::string path = folderFile(name);
  if (path.empty() || out == atStart) return;
  (void)atomicWrite(path, out);
}

}  // namespace

void preferences(bool write) {
  if (write) return writeSettings(kPrefsFile, encodePrefs(currentPrefs()), settings.prefsAtStart);
  if (auto data = readSettings(kPrefsFile))
    if (auto p = parsePrefs(*data, currentPrefs())) applyPrefs(*p);
  // Encodes the state rather than keeping the file's bytes, so a file that is merely written
  // differently does not count as changed.
  settings.prefsAtStart = encodePrefs(currentPrefs());
}

void loadOptions() {
  // Without a usable file the interface speaks the system's language.
  locale.language = host.systemLanguage;
  // The options handed to the parser already hold the system language set above.
  if (auto data = readSettings(kOptionsFile))
    if (auto o = parseOptions(*data, currentOptions())) applyOptions(*o);
  settings.optionsAtStart = encodeOptions(currentOptions());
}

void saveOptions() { writeSettings(kOptionsFile, encodeOptions(currentOptions()), settings.optionsAtStart); }

}  // namespace tarn
