// The stored program's lines, each followed by the compiled steps its statements
// run as, by the names of the step table: what `voroveze steps` prints. Every
// line is compiled from its first statement, as entering it would compile it;
// the statements that follow one run by its own routine are compiled only when a
// run first reaches them, and are listed as the routine's call step alone.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "interp/interpreter.h"

namespace vz {
namespace {

void Append(std::u16string& text, std::string_view ascii) { text.append(ascii.begin(), ascii.end()); }

// The variable a step names: A..Z or a..z.
char VariableName(bool global, int number) { return static_cast<char>((global ? 'A' : 'a') + number); }

// The operands of a step, as its row's source and shape say it reads them.
std::string Operands(const StepOp& op) {
  const StepInfo& info = InfoOf(op.code);
  std::string text;
  switch (info.source) {
  case StepSource::kGlobal:
  case StepSource::kGlobalElement: text += ' ', text += VariableName(true, op.var); break;
  case StepSource::kLocal:
  case StepSource::kLocalElement: text += ' ', text += VariableName(false, op.var); break;
  case StepSource::kGlobalGlobal:
  case StepSource::kGlobalLocal:
  case StepSource::kLocalGlobal:
  case StepSource::kLocalLocal: {
    const bool globalX = info.source == StepSource::kGlobalGlobal || info.source == StepSource::kGlobalLocal;
    const bool globalY = info.source == StepSource::kGlobalGlobal || info.source == StepSource::kLocalGlobal;
    text += ' ', text += VariableName(globalX, op.var);
    text += ' ', text += VariableName(globalY, op.k);
    return text;
  }
  default: break;
  }
  const unsigned offset = static_cast<std::uint16_t>(op.k);
  switch (info.shape) {
  case StepShape::kGosub:
  case StepShape::kFor: text += " resume@" + std::to_string(offset); break;
  case StepShape::kPrint: text += " form " + std::to_string(offset); break;
  case StepShape::kCall:
    if (offset != 0xFFFF) text += " ended@" + std::to_string(offset);
    break;
  case StepShape::kIf:
    if (info.op != StepOperator::kNone) text += ' ' + std::to_string(op.k);
    break;
  case StepShape::kLoad:
  case StepShape::kPush:
  case StepShape::kInfix:
    if (info.source == StepSource::kConst) text += ' ' + std::to_string(op.k);
    break;
  case StepShape::kInfixOfVariable:
  case StepShape::kPushInfixOfVariable:
  case StepShape::kCombined:
  case StepShape::kSet:
  case StepShape::kInc:
  case StepShape::kSetElement:
  case StepShape::kSetElementNext:
  case StepShape::kSetElementLoopTest:
  case StepShape::kSetElementLoopJump: text += ' ' + std::to_string(op.k); break;
  default: break;
  }
  return text;
}

// Whether a step ends its statement with a move to its landing.
bool Lands(StepShape shape) {
  switch (shape) {
  case StepShape::kStore:
  case StepShape::kSet:
  case StepShape::kInc:
  case StepShape::kIncByVariable:
  case StepShape::kStoreArray:
  case StepShape::kSetElement:
  case StepShape::kSetElementNext:
  case StepShape::kSetElementLoopTest:
  case StepShape::kSetElementLoopJump:
  case StepShape::kIf:
  case StepShape::kGoto:
  case StepShape::kGosub:
  case StepShape::kFor:
  case StepShape::kNext:
  case StepShape::kPset:
  case StepShape::kPrint:
  case StepShape::kContinue:
  case StepShape::kCall: return true;
  default: return false;
  }
}

// Where a landing goes: a step (by its number), maybe entering a line, or the
// statement loop at a byte of the program.
std::string LandingText(const CodeLanding& go) {
  using Kind = CodeLanding::Kind;
  const std::string step = std::to_string(go.target / sizeof(StepOp));
  switch (go.kind) {
  case Kind::kStatement: return " -> " + step;
  case Kind::kEnter: return " -> " + step + " entering " + std::to_string(go.line);
  case Kind::kNextLine: return " -> " + step + " at the next line " + std::to_string(go.line);
  case Kind::kSlow:
    return " -> the statement loop at byte " + std::to_string(go.target) +
           (go.line != 0 ? " entering " + std::to_string(go.line) : "");
  case Kind::kUnresolved: break;
  }
  return " -> found when run";
}

} // namespace

bool Interpreter::ListSteps(OutputStream& stream) {
  const Byte* const program = program_.Data();
  for (const Byte* record = program; IsRecord(record); record += ReadU16(record + 2)) {
    std::size_t at = static_cast<std::size_t>(record - program) + 4;
    while (kSeparator[program[at]]) ++at;
    if (program[at] != kTokEol) compiler_.StatementStep(at);
  }
  // The steps in the order of their statements' bytes, which is the records' order.
  const StepOp* const code = statementCache_.Code();
  std::vector<std::uint32_t> order(statementCache_.Size() > 0 ? statementCache_.Size() - 1 : 0);
  std::iota(order.begin(), order.end(), 1u);
  std::stable_sort(order.begin(), order.end(),
                   [code](std::uint32_t a, std::uint32_t b) { return code[a].where < code[b].where; });
  auto next = order.begin();
  for (const Byte* record = program; IsRecord(record); record += ReadU16(record + 2)) {
    if (!FormatOutput(&stream, u"%d", {unsigned{ReadU16(record)}}) || !ListRecordTokens(&stream, record)) return false;
    const auto begin = static_cast<std::size_t>(record - program);
    const std::size_t end = begin + ReadU16(record + 2);
    for (; next != order.end() && code[*next].where < end; ++next) {
      const StepOp& op = code[*next];
      if (op.where < begin) continue;
      std::u16string text;
      Append(text, "  " + std::to_string(*next) + ' ');
      Append(text, StepName(op.code));
      Append(text, Operands(op));
      if (Lands(InfoOf(op.code).shape)) Append(text, LandingText(op.go));
      text += u"\r\n";
      if (!stream.Write(text)) return false;
    }
  }
  return true;
}

} // namespace vz
