#pragma once
// The project at run time: the page list of a sketchbook (or the single
// page), the covers, and the moves between the working page and the list.
#include <string>

#include "engine/model.h"

namespace tarn {

struct BookState {
  Slice<Doc> pages;
  int64_t page = 0;
  bool notebook = false;
  std::string bookName = "Mi cuaderno";
  Bytes jacket;
  Bytes back;
  int64_t binding = 0;
};

extern BookState book;
void resetBook();

// Stores the working page into the page list (selection, undo tail,
// palette and thumbnail refreshed).
void syncPage();
// Makes page i current: replays its strokes and rebuilds its undo tail.
void activate(int64_t i);

}  // namespace tarn
