// The statement loop: runs the direct line in the token line buffer, or the
// stored program from a LineRecord on, one statement-level byte at a time.
#include <cstring>

#include "interp/interpreter.h"

namespace vz {
namespace {

// What a byte at statement level begins.
enum class StatementClass : std::uint8_t {
  kInvalid, kSkip, kEndOfLine, kGlobal, kLocal, kStatement, kComment, kDebug, kArray,
};

constexpr std::array<StatementClass, 256> kStatementClass = [] {
  std::array<StatementClass, 256> table{};
  table[' '] = table['\t'] = table[':'] = table[kTokPad] = StatementClass::kSkip;
  table[kTokEol] = StatementClass::kEndOfLine;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = StatementClass::kGlobal;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = StatementClass::kLocal;
  for (int t = kFirstStatement; t <= kLastStatement; ++t) table[t] = StatementClass::kStatement;
  table['\''] = StatementClass::kComment;
  table['?'] = StatementClass::kDebug;
  table['@'] = StatementClass::kArray;
  return table;
}();

} // namespace

void Interpreter::StoreValue(void* variable, int value) {
  const std::int16_t v = static_cast<std::int16_t>(value);
  std::memcpy(variable, &v, sizeof v);
}

int Interpreter::LoadValue(const void* variable) {
  std::int16_t v;
  std::memcpy(&v, variable, sizeof v);
  return v;
}

void Interpreter::EnterLine() {
  if (directMode_) { currentLine_ = 0; return; }
  currentLine_ = ReadU16(execPointer_);
  if (traceFlag_) FormatOutput(nullptr, u"[%d]", {unsigned{currentLine_}});
  if (currentLine_ != 0) {
    lineStart_ = execPointer_;
    lineEnd_ = execPointer_ + ReadU16(execPointer_ + 2) - 1;
  }
  execPointer_ += 4;
}

void Interpreter::AssignVariable(void* variable) {
  if (NextTokenByte() != '=') { ReportError(Error::Syntax); return; }
  const int value = EvalExpression();
  if (!stopFlag_) StoreValue(variable, value);
}

bool Interpreter::ExpectComma() {
  if (NextTokenByte() == ',') return true;
  ReportError(Error::Syntax);
  return false;
}

void Interpreter::ExecuteStatements() {
  // A quit requested at any moment must survive this clearing of the break.
  breakRequest_.store(0);
  if (Quitting()) breakRequest_.store(1);
  for (;;) {
    // Entering a line; in program mode a 0 line number is the end mark.
    EnterLine();
    if (!directMode_ && currentLine_ == 0) { Stop(RunRequest::Direct); return; }
    for (;;) {
      if (!directMode_) continuePointer_ = execPointer_;
      if (breakRequest_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        breakRequest_.store(0, std::memory_order_relaxed);
        if (Quitting()) { Stop(RunRequest::Exit); return; }
        BreakExecution();
        return;
      }
      const Byte b = *execPointer_++;
      switch (kStatementClass[b]) {
      case StatementClass::kSkip:
        // A run of separators is one step: resuming or breaking anywhere inside it
        // continues at the same statement.
        while (kStatementClass[*execPointer_] == StatementClass::kSkip) ++execPointer_;
        continue;
      case StatementClass::kEndOfLine:
        if (directMode_) return;
        goto next_line;   // the next LineRecord begins right after this byte
      case StatementClass::kGlobal: AssignVariable(&globals_[b - 'A']); break;
      case StatementClass::kLocal: AssignVariable(&currentLocals_->value[b - 'a']); break;
      case StatementClass::kStatement: ExecuteStatement(b); break;
      case StatementClass::kComment: execPointer_ = SkipLine(execPointer_); continue;
      case StatementClass::kDebug: PrintItems(); break;
      case StatementClass::kArray:
        if (Byte* element = ArrayReference()) AssignVariable(element);
        break;
      case StatementClass::kInvalid: ReportError(Error::Syntax); break;
      }
      if (stopFlag_) return;
    }
  next_line:;
  }
}

void Interpreter::ExecuteStatement(Byte token) {
  switch (token) {
  case kIf: DoIf(); break;
  case kPrint: case kDebug: PrintItems(); break;
  case kLocate: DoLocate(); break;
  case kCls: screen_.Clear(); break;
  case kGoto: DoGoto(); break;
  case kGosub: DoGosub(); break;
  case kReturn: DoReturn(); break;
  case kFor: DoFor(); break;
  case kNext: DoNext(); break;
  case kEnd: Stop(RunRequest::Direct); break;
  case kBreak: BreakExecution(); break;
  case kRem: execPointer_ = SkipLine(execPointer_); break;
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
    if (token == kFcolor) screen_.SetForegroundColour(rgb[0], rgb[1], rgb[2]);
    else screen_.SetBackgroundColour(rgb[0], rgb[1], rgb[2]);
    break;
  }
  case kConsole: DoConsole(); break;
  case kGraph: DoGraph(); break;
  case kGcls: plane_.Clear(); break;
  case kPset: DoPset(); break;
  default: ReportError(Error::Syntax); break;
  }
}

std::size_t Interpreter::CopyUnits(std::span<char16_t> out) {
  const Byte* const limit = LimitOf(execPointer_);
  std::size_t count = 0;
  while (execPointer_ + 1 < limit) {
    const char16_t unit = static_cast<char16_t>(ReadU16(execPointer_));
    execPointer_ += 2;
    if (unit == 0) break;
    if (count + 1 < out.size()) out[count++] = unit;
  }
  if (!out.empty()) out[count] = 0;
  return count;
}

} // namespace vz
