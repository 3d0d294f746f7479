// The result box as the run and the result commands use it: its text read in
// place, lines appended at its end, whether somebody else changed it, and
// emptying it. Window thread only; nothing here copies the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yz {

// The id the main window's table gives the result box.
inline constexpr int kResultBoxId = 1025;

// The box's GBK text where it lies; valid until the box changes. Empty when
// the box is gone.
std::string_view ResultText();
// Appends whole lines at the end, leaving the user's view, caret and
// selection where they are. False when memory ran out (the box is as it was)
// or the box is gone.
bool AppendResult(std::string_view gbk);
// AppendResult sets the box's scroll bar without drawing it: a run appends
// several batches a tick and then draws the bar once.
void DrawResultScrollBar();
// Makes room for the box to grow to `bytes` bytes in `lines` lines without
// moving its text on the way (a move of a hundred megabytes stalls the
// window). False when memory ran out: nothing changed.
bool ReserveResult(std::size_t bytes, std::size_t lines);
// Its lines as the box lays them out (screen lines).
std::size_t ResultLineCount();
// Grows with every change of the box's text other than AppendResult: the
// user's typing, paste, undo, reset, a write from another program. A run
// keeps the value it last saw to know whether its lines were checked against
// the text that is there.
std::uint64_t ResultEdits();
// Empties the box (a new run; reset goes through the runtime like any write).
void ClearResult();
bool ResultBoxExists();

}  // namespace yz
