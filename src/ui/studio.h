#pragma once
// The interface modules and what they offer each other. Each group below is
// implemented by the source files named in its heading; everything here runs
// on the UI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"
#include "ui/ui_state.h"

namespace tarn {

// ---- Main screen and view (screen*.cpp, view*.cpp, panels*.cpp, intro.cpp)

struct Panel {
  int X = 0, Y = 0, W = 0, H = 0;
  std::string Title;
  int Code = 0;  // 0 tools, 1 colour and paper, 2 layers, 3 animation, 4 mascot
};

// Lays out and draws one frame into kit.screen and rebuilds kit.hits.
void renderUI();
// Puts the panels back to their default layout.
void resetPanels();
// The page point under window pixel (x, y), and back.
P windowToPage(double x, double y);
Pt toScreen(double x, double y);
// Brings the view to fit the window (zoom 0, no pan).
void fitView();

// ---- Menus, popups and the text prompt (menus*.cpp, popups*.cpp)

// The extra command handler of the menus; true when it handled the id.
bool extra(const std::string& id);
// The text prompt used by every naming dialog. It starts from the stored
// text as it is (a caption, a note, a signature are never translated).
void edit(const std::string& text, const std::string& title, std::function<void(const std::string&)> f);
// The same for a name that may be one the program gave (layer, page, book,
// brush): such a name is offered translated and, accepted unchanged, is
// handed back in its stored form.
void editName(const std::string& text, const std::string& title, std::function<void(const std::string&)> f);
void accept();

// ---- Pointer input and commands (pointer*.cpp, commands*.cpp, keys*.cpp, new_project*.cpp)

void down(double v);   // a press at kit.cursor with pointer pressure v
void move(double v);
void up();
void selectTool(int n);
// Runs a command id through every handler in order, the platform hook last.
void action(const std::string& id);
// The studio dispatcher; true when it handled the id.
bool run6(const std::string& id);
// Keyboard: virtual-key codes as Windows defines them.
void keyDown(int vk);
void keyUp(int vk);
// A typed character for the text prompt: any code point from U+0020 to
// U+10FFFF but the surrogates (hosts join UTF-16 pairs first).
void charInput(uint32_t codepoint);

// ---- Platform-free host logic (app*.cpp, native*.cpp, clipboard*.cpp, drops*.cpp)

// The platform hook that receives the ids no other module handled.
extern std::function<void(const std::string&)> windowsAction;
// File and system commands behind the platform hook.
void command(const std::string& id);
bool native6(const std::string& id);

}  // namespace tarn
