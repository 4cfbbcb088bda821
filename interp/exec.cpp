// The statement loop: runs the direct line in the token line buffer, or the
// stored program from a line record on, one statement-level byte at a time.
#include <cstring>

#include "interp/interpreter.h"
#include "interp/statement_start.h"

namespace vz {
void Interpreter::EnterLine() {
  if (directMode_) {
    currentLine_ = 0;
    return;
  }
  currentLine_ = ReadU16(execPointer_);
  if (traceFlag_) FormatOutput(nullptr, u"[%d]", {unsigned{currentLine_}});
  if (currentLine_ != 0) lineRecord_ = execPointer_;
  execPointer_ += 4;
}

void Interpreter::AssignVariable(void* variable) {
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
  if (directMode_) {
    breakRequest_.store(0);
    if (Quitting()) breakRequest_.store(1);
  }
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
      // A break is taken before the end of a line is: one that arrives during a
      // line's last statement stops in that line, the program's last line included.
      if (breakRequest_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        breakRequest_.store(0, std::memory_order_relaxed);
        if (Quitting()) {
          Stop(RunRequest::Exit);
          return;
        }
        BreakExecution();
        return;
      }
      // The end of a stored line leads straight into the next one.
      if (!directMode_ && *p == kTokEol) {
        execPointer_ = p + 1;
        goto next_line;
      }
      // The stored program runs from its compiled steps (trace output is written
      // by line entry here, so a traced program is read).
      if (!directMode_ && useCompiled_ && !traceFlag_ && ProgramOffset(p) < program_.Size()) {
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

void Interpreter::ExecuteStatement(Byte token) {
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

void Interpreter::ExecuteOtherStatement(Byte token) {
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
  case kTron: traceFlag_ = true; break;
  case kTroff: traceFlag_ = false; break;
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

std::size_t Interpreter::CopyUnits(std::span<char16_t> out) {
  return CopyRun(execPointer_, LimitOf(execPointer_), out);
}

} // namespace vz
