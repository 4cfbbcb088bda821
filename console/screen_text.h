// Text of the console as the user sees it in a selection: what a face copies
// to the clipboard.
#pragma once

#include <string>

#include "console/screen.h"

namespace vz {

// The characters of the cells from position `first` to `last` (row *
// kMaxScreenSize + column, in reading order, both included; nothing when last <
// first). A row whose logical line goes on joins the next row as it is; the end
// of a line loses its trailing blanks (U+0020, U+3000, empty cells) and becomes
// a line end. Reads the cells with Screen::LoadShared.
std::u16string SelectedText(const Screen& screen, int first, int last);

} // namespace vz
