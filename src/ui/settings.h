#pragma once
// What the program remembers between runs: the pen and replay preferences
// ("opciones.json") and the studio options ("papeleria.json": language,
// light mode, sounds, page turns, hotkeys, the user's brushes and the
// favourites), read at start-up and written at the accepted close, and the
// settings dialog "Opciones / Language" (popup "prefs").
#include "codec/bytes.h"

namespace tarn {

struct SettingsState {
  // What each file would hold right after start-up; the close writes a file
  // only when this changed, so a file the program could not use is not
  // replaced unless the user changes a setting.
  ByteVec prefsAtStart, optionsAtStart;
};

extern SettingsState settings;
void resetSettings();

// Reads "opciones.json" (write false) or writes it (write true).
void preferences(bool write);
// Reads and writes "papeleria.json". Reading expects the stock brushes in
// the bank.
void loadOptions();
void saveOptions();

// The settings dialog.
void settingsUI();

}  // namespace tarn
