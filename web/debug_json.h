// The debug panel's contents for the page, as one JSON object (UTF-16): the
// page lays it out and renders nothing of its own.
//   open, paused: booleans; state: the panel's heading, as every face words it;
//   paused only:
//   line: the line holding the statement about to run;
//   lines: [{number, text, breakpoint, hits, current}], in stored order, the
//     current line's with statement: [begin, end), its columns in text;
//   globals, locals: [{name, value, changed}], A..Z and a..z;
//   stack: [text], bottom first, each frame as every face words it; arrayFirst, arrayLength, array: [value].
// Every text is escaped as JSON asks, whatever a program line holds.
#pragma once

#include <optional>
#include <string>

#include "control/debugger.h"

namespace vz::web {

// `atConsolePrompt`: the console's own line is asked for (control/debug_texts.h).
std::u16string DebugJson(bool open, bool atConsolePrompt, const std::optional<DebugSnapshot>& shot);

} // namespace vz::web
