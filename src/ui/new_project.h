#pragma once
// The new-project form: canvas size, single canvas or sketchbook, paper.
// Drawn as a modal layer of the main screen; keys arrive through keyForm.
#include <array>
#include <string>

namespace tarn {

struct NewProjectForm {
  bool open = false;
  std::array<std::string, 2> fields{"1080", "1350"};  // width, height in decimal digits
  int focus = 0;              // 0 width, 1 height
  bool replace = false;       // the next digit replaces the focused field
  bool bookChoice = false;    // sketchbook (true) or single canvas
  int paperChoice = 0;        // index into the papers
  bool asTab = false;         // keep the current project as a tab
  std::string warning;        // the form's error line
};

extern NewProjectForm form;
void resetForm();

// Opens the form on the current page's size.
void newForm();
// Draws the form and registers its hits (the caller emptied the hit list).
void dialogNew();
// Creates the project from the fields, or sets the warning.
void createDoc();
// A key while the form is open (Windows virtual-key code).
void keyForm(int vk);

}  // namespace tarn
