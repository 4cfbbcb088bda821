// Statements of the stored program, compiled into steps of a compact code: one
// vector of operations, numbered densely as statements are first compiled. It only
// speeds execution up and never changes what happens:
//  - the steps of a statement do exactly what reading its token bytes does, and
//    leave the interpreter in the same state: the same values, the same frames, the
//    same first error, execution going on at the same byte;
//  - a statement is only compiled into operations where its reading cannot depend
//    on values: an assignment, if, pset or for over a variable whose expressions
//    all compile, a goto or gosub to a constant line that exists, return, next,
//    comments, and a print of literals, lone variables, ; and , (each literal's
//    units decoded once into the print table). Every other statement runs by its
//    own routine (a call step), which keeps where it last went on;
//  - each statement's last operation names the step it goes on at (a landing), so
//    running code never looks a byte offset up; only an entry (the first statement
//    run, a return or next whose frame was pushed by a routine, a call step ending
//    somewhere new) finds its step through the map of statement starts;
//  - any change of the stored program discards every step (and the frames that
//    keep landings with it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "interp/code_landing.h"
#include "interp/operators.h"
#include "interp/print_text.h"
#include "interp/step_table.h"
#include "interp/zeroed_table.h"
#include "platform/limits.h"

namespace vz {

struct StepOp {
  constexpr explicit StepOp(StepCode c = StepCode::kContinue) : code(c) {}
  const void* label = nullptr; // where the step loop runs it (set by Thread)
  StepCode code;
  std::uint8_t var = 0;    // variable number
  std::uint16_t where = 0; // offset of the statement this operation belongs to
  std::int16_t k = 0;      // constant, or a byte offset taken as 16 bits unsigned
  CodeLanding go;          // statements: where execution goes on
};

class StatementCache {
public:
  // Flags of a landing while it is compiled and at run time.
  static constexpr std::uint8_t kPendingTarget = 1;   // target is still the statement's offset
  static constexpr std::uint8_t kTrueIsStatement = 2; // an if's true path starts a statement

  // The code. It grows as statements are compiled, so pointers into it are only
  // good until the next compilation.
  const StepOp* Code() const { return code_.data(); }
  StepOp& OpAt(std::uint32_t index) { return code_[index]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(code_.size()); }
  // A landing names its step by byte offset in the code, so that the step loop
  // finds it by one addition.
  static constexpr std::uint32_t LandingTarget(std::uint32_t index) {
    return index * static_cast<std::uint32_t>(sizeof(StepOp));
  }
  static const StepOp* StepAt(const StepOp* code, std::uint32_t target) {
    return reinterpret_cast<const StepOp*>(reinterpret_cast<const char*>(code) + target);
  }

  // The step of the statement starting at `offset`; 0 when not compiled yet (step
  // 0 is never a statement's).
  std::uint32_t StatementAt(std::size_t offset) const { return starts_[offset]; }
  void SetStatement(std::size_t offset, std::uint32_t index) {
    if (offset >= usedEnd_) usedEnd_ = offset + 1;
    starts_[offset] = index;
  }

  // Appends an operation; one whose landing names a statement not yet compiled is
  // remembered so that FixTargets completes it, and that statement is queued.
  std::uint32_t Append(const StepOp& op) {
    if (code_.empty()) code_.push_back(StepOp{StepCode::kContinue}); // step 0: unused
    const auto index = static_cast<std::uint32_t>(code_.size());
    code_.push_back(op);
    StepOp& added = code_.back();
    CodeLanding& go = added.go;
    added.code = LandedForm(added.code, go.kind); // the kind is known now, the step maybe not yet
    if ((go.flags & kPendingTarget) != 0) {
      if (const std::uint32_t known = starts_[go.target]) {
        go.target = LandingTarget(known);
        go.flags &= ~kPendingTarget;
      } else {
        fixups_.push_back(index);
        queue_.push_back(go.target);
      }
    }
    return index;
  }
  std::uint32_t NextIndex() const { return code_.empty() ? 1 : static_cast<std::uint32_t>(code_.size()); }
  // Statements still to be compiled, one at a time; false when none is left.
  bool TakeQueued(std::size_t& offset) {
    while (!queue_.empty()) {
      offset = queue_.back();
      queue_.pop_back();
      if (starts_[offset] == 0) return true;
    }
    return false;
  }
  void Queue(std::size_t offset) { queue_.push_back(static_cast<std::uint32_t>(offset)); }
  // Every queued statement compiled: the landings waiting for them get their steps.
  void FixTargets() {
    for (const std::uint32_t index : fixups_) {
      CodeLanding& go = code_[index].go;
      go.target = LandingTarget(starts_[go.target]);
      go.flags &= ~kPendingTarget;
    }
    fixups_.clear();
  }

  // Gives every step appended since the last call its label, labels[code]: the
  // step loop's own table, so that it moves to a step by its label alone.
  void Thread(const void* const* labels) {
    for (; threaded_ < code_.size(); ++threaded_)
      code_[threaded_].label = labels[static_cast<std::uint16_t>(code_[threaded_].code)];
  }

  // The compiled prints, which the steps of kPrint name.
  PrintTable& Prints() { return prints_; }
  const PrintTable& Prints() const { return prints_; }

  // Forgets every step (the program changed).
  void Clear() {
    prints_.Clear();
    threaded_ = 0;
    starts_.ClearFirst(usedEnd_);
    usedEnd_ = 0;
    code_.clear();
    queue_.clear();
    fixups_.clear();
  }

  // One map entry for every offset of the program area.
  static constexpr std::size_t kOffsets = kProgramAreaSize;

private:
  std::vector<StepOp> code_;
  std::size_t threaded_ = 0;                    // the steps before this one have their label
  ZeroedTable<std::uint32_t, kOffsets> starts_; // statement start -> step, 0: none
  std::size_t usedEnd_ = 0;                     // entries from here on are all 0
  std::vector<std::uint32_t> queue_;            // offsets of statements to compile
  std::vector<std::uint32_t> fixups_;           // operations whose landing waits for a step
  PrintTable prints_;
};

} // namespace vz
