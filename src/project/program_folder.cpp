/*
 * Works out the program's folder once and hands out paths inside it; until findProgramFolder has
 * succeeded, folderFile and backupDir return empty strings.
 */
#include "project/program_folder.h"

#include "project/folders.h"

namespace tarn {

ProgramFolder programFolder;

void resetProgramFolder() { programFolder = ProgramFolder{}; }

void findProgramFolder(const std::string& cacheDir) {
  // Starting from the reset state makes both early returns below leave the folder off.
  resetProgramFolder();
  if (cacheDir.empty()) return;
  std::string folder = joinPath(joinPath(cacheDir, "Quill Harbor"), "Tarn Paint");
  if (makeOwnerFolders(folder)) return;
  programFolder.folder = folder;
  programFolder.recovery = joinPath(folder, "rescate.tarn");
}

std::string folderFile(std::string_view name) {
  if (programFolder.folder.empty()) return "";
  return joinPath(programFolder.folder, std::string(name));
}

std::string backupDir() { return folderFile("Rescates"); }

}  // namespace tarn
