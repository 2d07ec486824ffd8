#pragma once
// The program's own folder in the user's cache directory (on Windows the
// local application data folder): "Quill Harbor/Tarn Paint", made owner-only
// at start-up. It holds the settings files, the library list, the rescue
// copies ("Rescates") and the rescue file "rescate.tarn". When the cache
// directory is unknown or the folder cannot be made, every path here is
// empty and the settings, library and rescue functions stay off.
#include <string>
#include <string_view>

namespace tarn {

struct ProgramFolder {
  std::string folder;    // the program's folder, empty when off
  std::string recovery;  // folder/"rescate.tarn", empty when off
};

extern ProgramFolder programFolder;
void resetProgramFolder();  // off, as before start-up

// Start-up: finds (and makes) the folder under the cache directory.
void findProgramFolder(const std::string& cacheDir);

// A file in the program's folder ("opciones.json", "estante.json", ...);
// empty when the folder is off.
std::string folderFile(std::string_view name);
// The folder of the rescue copies; empty when the folder is off.
std::string backupDir();

}  // namespace tarn
