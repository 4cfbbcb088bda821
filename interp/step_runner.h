// The step runner: the statement loop's path through the stored program's
// compiled steps (statement_cache.h says what the steps guarantee). It owns the
// statement cache and its compiler, runs steps from a statement start until a
// stop or a hand-over, and runs the statement routines for the call steps. It
// guarantees that it leaves the state exactly as the statement loop would have
// at the same point: a hand-over (the attention word not 0 at a landing, a slow
// landing, a return into a direct line) leaves execPointer_ at the byte the
// statement loop goes on from, the current line entered as the loop would
// have entered it, and the attention word not yet looked at there.
#pragma once

#include <cstdint>

#include "interp/code_landing.h"
#include "interp/control_stack.h"
#include "interp/print_text.h"
#include "interp/statement_cache.h"
#include "interp/statement_compiler.h"
#include "interp/statement_routines.h"
#include "platform/limits.h"

namespace vz {

// The compiled statements are found by their offset in the program area: every
// offset must have its slot.
static_assert(StatementCache::kOffsets >= kProgramAreaSize);
// A step names a byte offset of the program area in 16 bits.
static_assert(kProgramAreaSize <= 0x10000);

class StepRunner : protected StatementRoutines {
public:
  using StatementRoutines::StatementRoutines;

protected:
  ~StepRunner() = default;

  // Runs compiled steps from the statement start at execPointer_ (its continue
  // position set and the break request looked at) until a stop (true), or until
  // the statement loop must go on from execPointer_ itself (false): a break request,
  // a slow landing, or a return into a direct line.
  bool RunSteps();
  // A slow landing: hands over to the statement loop there.
  [[gnu::noinline]] void EnterLanding(const Landing& landing);
  // Whether `landing` enters a watched line (a slow landing reaches the
  // statement loop, which looks at the entry itself).
  bool EntersWatchedLine(const Landing& landing) const {
    return landing.kind < Landing::Kind::kStatement && LineWatched(landing.line);
  }
  // The attention word seen on the way to `landing`: hands over to the statement
  // loop where it looks at the word.
  [[gnu::cold, gnu::noinline]] void HandOverForAttention(const Landing& landing, const StepOp* code);
  // Where a frame resumes when its landing is not kept: its program position's
  // landing, or, for a position in a direct line, back to direct mode there
  // (false: the statement loop goes on); `where` is the stepping statement.
  bool LandingForResume(const ControlFrame* frame, std::uint16_t where, Landing& landing);
  // The step of the compiled print of form `index`: the same screen calls as
  // PrintItems makes for that statement, the variables read from `globals` and
  // `locals`. A form of one line for a face that draws nothing is written into
  // its own line after the prefix it holds; any other by PrintCompiled.
  void PrintStep(std::uint16_t index, const std::int16_t* globals, const std::int16_t* locals);
  [[gnu::noinline]] void PrintCompiled(const PrintForm& form, const std::int16_t* globals, const std::int16_t* locals);

  // The compiled forms of the program's statements (which every change of the
  // program discards), and their compiler.
  StatementCache statementCache_;
  StatementCompiler compiler_{program_, statementCache_};
};

} // namespace vz
