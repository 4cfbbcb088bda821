// The statement compiler: reads statements of the stored program and appends
// steps that do what reading their token bytes does to the statement cache (see
// statement_cache.h for what the steps guarantee). A statement whose reading
// could depend on values becomes a call step, run by its routine. Compiling a
// statement queues the statements its landings lead to, so a program's code is
// compiled in one go from its first entry and its steps name their successors.
// It reads the program and writes the cache, and knows nothing else of the
// interpreter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "interp/code_landing.h"
#include "interp/expression_cache.h"
#include "interp/program_store.h"
#include "interp/statement_cache.h"

namespace vz {

class StatementCompiler {
public:
  StatementCompiler(ProgramStore& program, StatementCache& cache) : program_(program), cache_(cache) {}
  StatementCompiler(const StatementCompiler&) = delete;
  StatementCompiler& operator=(const StatementCompiler&) = delete;

  // The step of the statement starting at `offset`, compiled now, with every
  // statement its steps lead to, if it was not.
  std::uint32_t StatementStep(std::size_t offset);
  // Where the statement loop goes on from `offset`, its step compiled.
  CodeLanding LandingFrom(std::size_t offset);

private:
  using Byte = std::uint8_t;

  // The same while compiling: a landing whose statement may still be pending.
  CodeLanding PendingLandingFrom(std::size_t offset) const;
  // Entering the record at `record` (a jump).
  CodeLanding PendingEntryLanding(std::size_t record) const;
  // Compiles the queued statements and completes the landings that wait for them.
  void CompileQueued();
  // The element store at step `index` made one step with the one-line if/goto
  // loop around it, where the steps around it are that loop's.
  void FuseElementCycle(std::uint32_t index);
  // Compiles the statement at `offset` into steps appended to the code.
  void CompileStatement(std::size_t offset);
  // One compiler per statement shape: each appends the statement's operations and
  // returns true, or appends nothing and returns false when the statement's
  // reading may depend on values (it is then run by its routine).
  bool CompileAssignment(std::size_t offset);
  bool CompileArrayAssignment(std::size_t offset);
  bool CompileIf(std::size_t offset);
  bool CompileJump(std::size_t offset);
  bool CompilePset(std::size_t offset);
  bool CompileFor(std::size_t offset);
  bool CompilePrint(std::size_t offset);
  // A compiled expression's postfix code and the bytes it takes.
  struct Postfix {
    std::span<const ExpressionCache::Op> ops;
    std::size_t length = 0;
  };
  // Compiles the expression at `offset` into scratch buffer `buffer` (0 to 2).
  bool ReadPostfix(std::size_t offset, int buffer, Postfix& postfix);
  // Appends the operations computing `postfix` into t; with pushFirst the value in
  // t is pushed first (it is an operand still to be used).
  void AppendExpression(const Postfix& postfix, bool pushFirst, std::uint16_t where);
  // A goto target at `at` that is a constant line that exists: its record offset.
  bool ConstantTarget(std::size_t at, std::size_t& record, std::size_t& length);

  ProgramStore& program_;
  StatementCache& cache_;
  std::array<std::vector<ExpressionCache::Op>, 3> scratch_; // ReadPostfix's buffers
};

} // namespace vz
