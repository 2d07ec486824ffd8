#pragma once
// The tarn-cli the tests run: the one named by TARN_CLI (ctest sets it),
// else the one built beside this test program, so that the tests also pass
// run by hand without tarn-cli on the PATH.
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string tarnCli() {
  const char* env = std::getenv("TARN_CLI");
  if (env && *env) return env;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarn-cli").string();
}

// The same, quoted for a shell command line.
inline std::string tarnCliCommand() { return "'" + tarnCli() + "'"; }
