#pragma once
// Names the program gives by itself (the starting layers, "Capa 4", "Hoja 02",
// "Mi cuaderno", the stock brushes) are shown in the interface's language;
// everything a person typed is shown and kept exactly as typed. A naming
// prompt offers the shown form and, when it is accepted unchanged, keeps the
// stored, language-free name.
#include <string>
#include <string_view>

namespace tarn {

// Whether a stored name is one of the program's own.
bool programName(std::string_view name);

// The name as the interface shows it: the program's own names translated,
// any other name as it is.
std::string shownName(std::string_view name);

// The name to store for text accepted in a prompt that offered `stored`:
// `stored` itself when it is one of the program's names and the text is its
// shown form, else the text.
std::string storedName(const std::string& stored, const std::string& accepted);

}  // namespace tarn
