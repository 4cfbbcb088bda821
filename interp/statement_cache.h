// Statements of the stored program, compiled on their first execution into steps,
// and the places where execution lands between them. Like the expression cache it
// only speeds execution up and never changes what happens:
//  - a step does exactly what reading the statement's token bytes does, and
//    leaves the interpreter in the same state: the same values, the same frames,
//    the same first error, execution going on at the same byte;
//  - a step is only specialised where its reading cannot depend on values: an
//    assignment, if or pset whose expressions all compile, a goto or gosub to a
//    constant line that exists, return, next and comments. Every other statement
//    is run by its own routine (a call step), and only where it goes on from is
//    looked up;
//  - any change of the stored program discards every step and every landing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/expression_cache.h"
#include "interp/zeroed_table.h"

namespace vz {

class StatementCache {
public:
  // Where execution goes on after a statement, found once for each place it can
  // continue from: the statement start the statement loop would reach by passing
  // over separators and the end of the line, in the same line (kStatement), in the
  // record that the end of the line leads into (kNextLine: that record follows the
  // line's end byte, and a break request is taken before it is entered), or in the
  // record a jump enters (kEnter). Where that is not a statement start (the end of
  // the program, a line holding nothing but separators), the landing is slow: the
  // statement loop goes on from `position`, after entering `record` if one is named.
  struct Landing {
    enum class Kind : std::uint8_t { kUnknown, kStatement, kEnter, kNextLine, kSlow };
    std::uint16_t record;   // offset of the record entered on the way, or kNoRecord
    std::uint16_t line;     // that record's line number
    std::uint16_t position; // a statement start (kStatement) or where the loop goes on
    Kind kind;
  };
  static constexpr std::uint16_t kNoRecord = 0xFFFF;

  enum class StepKind : std::uint8_t {
    kUnknown, // not compiled yet
    kCall,    // the statement's own routine, then the landing after it
    kSkip,    // a comment: on to the next line
    kAssignGlobal,
    kAssignLocal,
    kAssignArray,
    kIf, // condition: jump is where a true one leads, next a false one
    kGoto,
    kGosub, // jump enters the target line
    kReturn,
    kNext, // next is where a finished loop goes on
    kPset, // first and second: the point's x and y
  };
  struct Step {
    StepKind kind;
    std::uint8_t variable;                // the variable number of an assignment
    std::uint16_t end;                    // offset where reading the statement stops (gosub's return point)
    const ExpressionCache::Entry* first;  // the value, condition, array index or x
    const ExpressionCache::Entry* second; // the value assigned to an array element, or y
    Landing next;
    Landing jump;
  };

  const Step& StepAt(std::size_t offset) const { return steps_[offset]; }
  // The steps by offset, for a loop that looks up one after another. The table
  // never moves; Clear only empties it.
  const Step* Steps() const { return &steps_[0]; }
  void SetStep(std::size_t offset, const Step& step) {
    MarkUsed(offset);
    steps_[offset] = step;
  }
  const Landing& LandingAt(std::size_t offset) const { return landings_[offset]; }
  void SetLanding(std::size_t offset, const Landing& landing) {
    MarkUsed(offset);
    landings_[offset] = landing;
  }
  // Forgets every step and landing (the program changed).
  void Clear() {
    steps_.ClearFirst(usedEnd_);
    landings_.ClearFirst(usedEnd_);
    usedEnd_ = 0;
  }

  // One step and one landing for every offset of the program area.
  static constexpr std::size_t kOffsets = kProgramAreaSize;

private:
  void MarkUsed(std::size_t offset) {
    if (offset >= usedEnd_) usedEnd_ = offset + 1;
  }

  ZeroedTable<Step, kOffsets> steps_;
  ZeroedTable<Landing, kOffsets> landings_;
  std::size_t usedEnd_ = 0; // steps and landings at offsets from here on are unused
};

} // namespace vz
