// Every message the program's sources write as a literal (status messages,
// error values, questions, the message constants and sentences returned as
// errors) has its form in every
// language, so a new message cannot arrive in Spanish only. A literal that a
// variable part follows ("Guardado: " + kind) is checked with a sample value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ui/locale.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

const fs::path kSources = fs::path(__FILE__).parent_path().parent_path() / "src";

// The hosts and the command line name themselves and their files; the
// program's messages come from the layers below them.
bool hostCode(const fs::path& p) {
  const std::string top = fs::relative(p, kSources).begin()->string();
  return top == "platform" || top == "cli";
}

// A file name is not a message ("opciones.json").
bool fileName(const std::string& s) { return s.find(' ') == std::string::npos && s.find('.') != std::string::npos; }

}  // namespace

TEST(UiWordingSources, EveryMessageLiteralHasARow) {
  resetLocale();
  // Messages, and texts returned as error values, which are sentences.
  const std::regex literal(
      R"re((?:message = |fail\(|Err\(|ask\(|char\* k[A-Za-z]+ = |(return ))"((?:[^"\\]|\\.)*)"( \+)?)re");
  const std::regex sentence(R"re([a-záéíóúñ]{3,} )re");
  std::vector<std::string> missing;
  size_t found = 0;
  for (const auto& e : fs::recursive_directory_iterator(kSources)) {
    const std::string ext = e.path().extension().string();
    if ((ext != ".cpp" && ext != ".h") || hostCode(e.path())) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string src = text.str();
    for (std::sregex_iterator m(src.begin(), src.end(), literal), end; m != end; ++m) {
      std::string s = (*m)[2];
      if (s.empty() || fileName(s) || ((*m)[1].matched && !std::regex_search(s, sentence))) continue;
      found++;
      if ((*m)[3].matched) s += "1";  // a variable part follows
      if (!translatable(s)) missing.push_back(s + "   (" + fs::relative(e.path(), kSources).string() + ")");
    }
  }
  EXPECT_GT(found, 50u) << "the sources were not found at " << kSources;
  std::string list;
  for (const std::string& s : missing) list += "  " + s + "\n";
  EXPECT_TRUE(missing.empty()) << missing.size() << " messages without a row:\n" << list;
}
