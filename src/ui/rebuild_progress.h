#pragma once
// The progress bar of long rebuilds (opening, page turns, undo of large
// edits): the status line is drawn again with the share done and shown at
// once, while the rebuild runs inside the command that asked for it.
namespace tarn {

// Shows the bar for rebuilds expected to take longer than `after` seconds.
void showRebuildProgress(double after);

}  // namespace tarn
