// The statement loop: runs the direct line in the token line buffer, or the
// stored program from a line record on, one statement-level byte at a time
// (the compiled steps where it can); and the statement routines' dispatch from a
// statement's first byte, which the loop and the call steps both use.
#include <cstring>

#include "interp/interpreter.h"
#include "interp/statement_start.h"

namespace vz {
void StatementRoutines::EnterLine() {
  if (directMode_) {
    currentLine_ = 0;
    return;
  }
  EnterLineNumber(ReadU16(execPointer_));
  if (currentLine_ != 0) lineRecord_ = execPointer_;
  execPointer_ += 4;
}

bool Interpreter::Attend(Position p) {
  const std::uint32_t bits = attention_.load(std::memory_order_relaxed);
  if ((bits & kAttentionInterrupt) != 0) {
    attention_.fetch_and(~std::uint32_t{kAttentionBreak}, std::memory_order_relaxed);
    if ((bits & kAttentionQuit) != 0) {
      Stop(RunRequest::Exit);
      return true;
    }
    BreakExecution();
    return true;
  }
  // The end of a stored line is looked at, but it starts no statement; a line of
  // nothing but separators is still entered (tron prints it), and an observer is
  // told of that entry alone.
  const bool lineEnd = !directMode_ && *p == kTokEol;
  const bool lineStart = lineEntered_;
  if (lineEnd && !lineStart) return false;
  lineEntered_ = false;
  if ((bits & kAttentionBudget) != 0 && !lineEnd) {
    if (stepBudget_ == 0) {
      BreakExecution();
      return true;
    }
    --stepBudget_;
  }
  const bool watchedEntry = lineStart && !directMode_ && (bits & kAttentionLineWatch) != 0 && LineWatched(currentLine_);
  if (((bits & kAttentionObserver) != 0 || watchedEntry) && observer_ != nullptr) {
    const Position base = directMode_ ? tokenLine_.data() : program_.Data();
    const StatementPlace place{currentLine_,     static_cast<std::uint16_t>(p - base),
                               directMode_,      lineStart,
                               control_.Depth(), control_.GosubDepth(),
                               lineEnd};
    if (observer_->AtStatement(place) == StatementObserver::Verdict::kBreak) {
      BreakExecution();
      return true;
    }
  }
  return false;
}

void Interpreter::SetStepBudget(std::uint64_t statements) {
  stepBudget_ = statements;
  attention_.fetch_or(kAttentionBudget, std::memory_order_relaxed);
}

void Interpreter::NoStepBudget() { attention_.fetch_and(~std::uint32_t{kAttentionBudget}, std::memory_order_relaxed); }

void Interpreter::Observe(StatementObserver* observer) {
  observer_ = observer;
  if (observer != nullptr)
    attention_.fetch_or(kAttentionObserver, std::memory_order_relaxed);
  else
    attention_.fetch_and(~std::uint32_t{kAttentionObserver}, std::memory_order_relaxed);
}

void StatementRoutines::AssignVariable(void* variable) {
  if (NextTokenByte() != '=') {
    ReportError(Error::Syntax);
    return;
  }
  const int value = EvalExpression();
  if (!stopFlag_) StoreValue(variable, value);
}

void Interpreter::ExecuteStatements() {
  // A direct line starts with no break pending: one pressed before it was entered
  // is not for it. A program that the driver runs on behalf of a running program
  // (its own run, or run of a file) keeps a pending break, so that a program that
  // restarts itself can still be stopped. A quit survives either way.
  if (directMode_) attention_.fetch_and(~std::uint32_t{kAttentionBreak}, std::memory_order_relaxed);
  for (;;) {
    // Entering a line; in program mode a 0 line number is the end mark.
    EnterLine();
    if (!directMode_ && currentLine_ == 0) {
      Stop(RunRequest::Direct);
      return;
    }
    for (;;) {
      // Separators (blank, tab, colon, pad) between statements are passed over
      // as one step: resuming or breaking anywhere among them continues at the
      // statement after them.
      Position p = execPointer_;
      while (kSeparator[*p]) ++p;
      execPointer_ = p;
      if (!directMode_) continuePointer_ = p;
      // The attention word is looked at before the end of a line is: a break that
      // arrives during a line's last statement stops in that line, the program's
      // last line included. A line watch alone is looked at once a line is entered.
      if (const std::uint32_t bits = attention_.load(std::memory_order_relaxed); bits != 0) [[unlikely]] {
        if (((bits & kAttentionEveryStatement) != 0 || lineEntered_) && Attend(p)) return;
      }
      // The end of a stored line leads straight into the next one.
      if (!directMode_ && *p == kTokEol) {
        execPointer_ = p + 1;
        goto next_line;
      }
      // The stored program runs from its compiled steps; they hand back to this
      // loop at every statement start while the attention word is not 0.
      if (!directMode_ && useCompiled_ && ProgramOffset(p) < program_.Size()) {
        if (RunSteps()) return;
        continue;
      }
      const Byte b = *p;
      execPointer_ = p + 1;
      if (b == kTokEol) return; // the end of the direct line
      ExecuteStatement(b);
      if (stopFlag_) return;
    }
  next_line:;
  }
}

void StatementRoutines::ExecuteStatement(Byte token) {
  switch (kStatementStart[token]) {
  case StatementStart::kGlobal: AssignVariable(&globals_[token - 'A']); break;
  case StatementStart::kLocal: AssignVariable(&control_.Locals().value[token - 'a']); break;
  case StatementStart::kArray:
    if (Byte* element = ArrayReference()) AssignVariable(element);
    break;
  case StatementStart::kIf: DoIf(); break;
  case StatementStart::kPrint: PrintItems(); break;
  case StatementStart::kGoto: DoGoto(); break;
  case StatementStart::kGosub: DoGosub(); break;
  case StatementStart::kReturn: DoReturn(); break;
  case StatementStart::kFor: DoFor(); break;
  case StatementStart::kNext: DoNext(); break;
  case StatementStart::kComment: execPointer_ = SkipLine(execPointer_); break;
  case StatementStart::kPset: DoPset(); break;
  case StatementStart::kOther: ExecuteOtherStatement(token); break;
  }
}

void StatementRoutines::ExecuteOtherStatement(Byte token) {
  switch (token) {
  case kLocate: DoLocate(); break;
  case kCls: screen_.Clear(); break;
  case kEnd: Stop(RunRequest::Direct); break;
  case kBreak: BreakExecution(); break;
  case kNew: Stop(RunRequest::New); break;
  case kList: DoList(); break;
  case kRun: DoRun(); break;
  case kCont: DoCont(); break;
  case kSave: DoSave(); break;
  case kLoad: DoLoadOrMerge(RunRequest::Load); break;
  case kMerge: DoLoadOrMerge(RunRequest::Merge); break;
  case kRandomize: {
    const int seed = EvalExpression();
    if (!stopFlag_) Srand(seed);
    break;
  }
  case kExit: Stop(RunRequest::Exit); break;
  case kWaitms: DoWaitms(); break;
  case kWidth: DoWidth(); break;
  case kTron: SetTrace(true); break;
  case kTroff: SetTrace(false); break;
  case kOrient: {
    const int value = EvalExpression();
    if (!stopFlag_) services_.SetOrientation(value != 0);
    break;
  }
  case kFcolor:
  case kBcolor: {
    std::array<std::uint8_t, 3> rgb{};
    if (!ReadColour(rgb)) break;
    if (token == kFcolor)
      screen_.SetForegroundColour(rgb[0], rgb[1], rgb[2]);
    else
      screen_.SetBackgroundColour(rgb[0], rgb[1], rgb[2]);
    break;
  }
  case kConsole: DoConsole(); break;
  case kGraph: DoGraph(); break;
  case kGcls: plane_.Clear(); break;
  default: ReportError(Error::Syntax); break; // a byte that cannot begin a statement
  }
}

std::size_t StatementRoutines::CopyUnits(std::span<char16_t> out) {
  return CopyRun(execPointer_, LimitOf(execPointer_), out);
}

} // namespace vz
