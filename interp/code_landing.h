// Where compiled code goes on after a statement: the one description of a move
// from a statement to the next that both the compiled steps and the control
// stack's frames (which keep the landing of their resume position) hold.
#pragma once

#include <cstdint>

namespace vz {

// A landing names the step to go on at and how the statement loop would reach
// it from where the statement ended:
//  - kStatement: a statement start in the same line; the break request is looked
//    at before it.
//  - kEnter: the first statement of a line entered by a jump; its line becomes
//    the current line, then the break request is looked at.
//  - kNextLine: the first statement of the line that follows the end of a line;
//    the break request is looked at in the line that ends, then the line is
//    entered and the request looked at again.
//  - kSlow: no step: the statement loop goes on at byte offset `target` of the
//    program area, with `line` (when not 0) made the current line first. The end
//    of the program and lines of nothing but separators land here.
//  - kUnresolved: not found yet (a frame's landing before its first use).
struct CodeLanding {
  // In this order: the step loop tells the kinds apart by comparisons.
  enum class Kind : std::uint8_t { kEnter, kNextLine, kStatement, kSlow, kUnresolved };
  std::uint32_t target = 0; // the step's byte offset in the code (kSlow: byte offset in the program area)
  std::uint16_t line = 0;   // the line entered (kEnter, kNextLine, kSlow)
  Kind kind = Kind::kUnresolved;
  std::uint8_t flags = 0; // for the compiler and the step loop (see StatementCache)
};

} // namespace vz
