/*
 * Turns an expression's token bytes into postfix operations and runs them on a small value stack.
 * Compiler walks the bytes by recursive descent; ExpressionCache files its operations in a shared
 * pool under the expression's program offset and tags the simplest forms with a shape; RunCompiled
 * executes the code. A refused compilation reports no error: EvalExpression, given no entry, reads
 * the tokens itself and reports what is wrong. RunCompiled relies on Compiler::Compile having
 * bounded the stack depth and rewritten the leftover pushes.
 */
#include "interp/expression_cache.h"

#include "interp/operators.h"
#include "interp/statement_routines.h"
#include "interp/statement_rules.h"

namespace vz {
namespace {

// Reads an expression exactly as the evaluator does and writes its postfix code;
// fails on anything whose reading could depend on values or would be an error.
class Compiler {
public:
  Compiler(std::span<const std::uint8_t> program, std::size_t offset, std::span<ExpressionCache::Op> out)
      : p_(program.data() + offset), start_(p_), limit_(program.data() + program.size()), out_(out) {}

  bool Compile() {
    Level(1);
    // Depth counts each operand as pushed, even one later folded into its operation, so it can
    // exceed what RunCompiled uses but not fall below it: A+B counts 2 and runs in one slot.
    if (!ok_ || maxDepth_ > ExpressionCache::kMaxStack) return false;
    // Pushes that no operation took their operand from push it themselves.
    for (std::size_t i = 0; i < count_; ++i) {
      ExpressionCache::Op& op = out_[i];
      // In A+-B both pushes stay, because the negation stands between B and the addition; in A+B
      // the second has already become the addition.
      if (op.code != OpCode::kPush) continue;
      switch (op.operand) {
      case ExpressionCache::Operand::kConst: op.code = OpCode::kPushConst; break;
      case ExpressionCache::Operand::kGlobal: op.code = OpCode::kPushGlobal; break;
      default: op.code = OpCode::kPushLocal; break;
      }
      // From here on, an operand other than kStack marks an infix operation that carries its right
      // side.
      op.operand = ExpressionCache::Operand::kStack;
    }
    return true;
  }
  std::size_t Count() const { return count_; }
  std::size_t Length() const { return static_cast<std::size_t>(p_ - start_); }

private:
  using OpCode = ExpressionCache::OpCode;

  std::uint8_t Next() {
    std::uint8_t b = 0;
    do {
      // Reaching the end of the program fails even a complete expression, since its end is
      // recognised by reading the byte after it.
      if (p_ >= limit_) {
        ok_ = false;
        return kTokEol;
      }
      b = *p_++;
    } while (kSkippedByte[b]);
    return b;
  }
  // Steps back over the byte Next returned; skipped bytes before it stay consumed and count in
  // Length.
  void Back() { --p_; }
  void Push(ExpressionCache::Operand operand, int index, int value) {
    Emit({OpCode::kPush, operand, static_cast<std::uint8_t>(index), static_cast<std::int16_t>(value)});
    if (++depth_ > maxDepth_) maxDepth_ = depth_;
  }
  void Unary(OpCode code) { Emit({code, ExpressionCache::Operand::kStack, 0, 0}); }
  // A binary operation whose right operand was just pushed takes that operand
  // straight from the push, which it replaces.
  void Binary(OpCode code) {
    // A push in last place is the whole right operand, as a longer one ends in its own operation.
    // A-5 first gives a push of A and a push of 5; the second then becomes a subtraction carrying
    // 5. After a failed Emit the last entry may be something else, hence the test of ok_.
    if (ok_ && count_ >= 2 && out_[count_ - 1].code == OpCode::kPush) {
      out_[count_ - 1].code = code;
    } else {
      Emit({code, ExpressionCache::Operand::kStack, 0, 0});
    }
    --depth_;
  }
  void Emit(const ExpressionCache::Op& op) {
    // A full buffer refuses the whole expression instead of leaving it with part of its code.
    if (count_ >= out_.size()) {
      ok_ = false;
      return;
    }
    out_[count_++] = op;
  }

  // The right side is read one level higher, so equal operators group from the left: in 10-4-3 the
  // inner call takes 4 and puts the second minus back, giving (10-4)-3.
  void Level(int minLevel) {
    Factor();
    while (ok_) {
      const std::uint8_t op = Next();
      const int level = kInfixLevel[op];
      if (level < minLevel) {
        Back();
        return;
      }
      // An operator the table does not know leaves the expression to the reader.
      const std::optional<InfixOp> infix = ReadInfix(
          op, [&] { return Next(); }, [&] { Back(); });
      if (!infix) {
        ok_ = false;
        return;
      }
      if (level < kHighestInfixLevel)
        Level(level + 1);
      else
        Factor();
      Binary(ExpressionCache::CodeOf(*infix));
    }
  }

  void Factor() {
    if (!ok_) return;
    // Bounds the recursion through brackets and unary operators. The failing returns leave
    // nesting_ raised, which no longer matters once ok_ is false.
    if (++nesting_ > 64) {
      ok_ = false;
      return;
    }
    const std::uint8_t b = Next();
    using Operand = ExpressionCache::Operand;
    if (b >= 'A' && b <= 'Z') {
      Push(Operand::kGlobal, b - 'A', 0);
    } else if (b >= 'a' && b <= 'z') {
      Push(Operand::kLocal, b - 'a', 0);
    } else if (b == kTokDecimal || b == kTokHex) {
      if (limit_ - p_ < 2) {
        ok_ = false;
        return;
      }
      // The value bytes are read directly, because Next would drop one that happens to equal a
      // skipped byte.
      Push(Operand::kConst, 0, static_cast<std::int16_t>(ReadU16(p_)));
      p_ += 2;
    } else if (b == '@') {
      const std::uint8_t open = Next();
      if (open != '(' && open != '[') {
        ok_ = false;
        return;
      }
      Level(1);
      // Either closing bracket matches either opening one, as in ArrayReference.
      const std::uint8_t close = Next();
      if (close != ')' && close != ']') {
        ok_ = false;
        return;
      }
      Unary(OpCode::kArray);
    } else if (b == '(') {
      Level(1);
      if (Next() != ')') ok_ = false;
    } else if (b == '-' || b == kNot || b == kAbs) {
      // A unary operator takes one factor, so -A+B negates A alone.
      Factor();
      Unary(b == '-' ? OpCode::kNeg : b == kNot ? OpCode::kNot : OpCode::kAbs);
    } else {
      ok_ = false;
    }
    --nesting_;
  }

  const std::uint8_t* p_;
  const std::uint8_t* const start_;
  const std::uint8_t* const limit_;
  std::span<ExpressionCache::Op> out_;
  std::size_t count_ = 0;
  int depth_ = 0;
  int maxDepth_ = 0;
  int nesting_ = 0;
  bool ok_ = true;
};

} // namespace

// Compiles into the caller's buffer without touching entries or pool; count and length are left
// unchanged on failure.
bool ExpressionCache::CompileInto(std::span<const std::uint8_t> program, std::size_t offset, std::span<Op> out,
                                  std::size_t& count, std::size_t& length) {
  Compiler compiler(program, offset, out);
  if (!compiler.Compile() || compiler.Length() >= kNotCompiled) return false;
  count = compiler.Count();
  length = compiler.Length();
  return true;
}

const ExpressionCache::Entry* ExpressionCache::Compile(std::span<const std::uint8_t> program, std::size_t offset) {
  Entry& entry = entries_[offset];
  // Raised before compiling, so that Clear also resets entries that record a failure.
  if (offset >= usedEnd_) usedEnd_ = offset + 1;
  Compiler compiler(program, offset, pool_.All().subspan(poolSize_));
  if (!compiler.Compile() || compiler.Length() >= kNotCompiled) {
    // The failure mark shares the length field, which is why a real length must stay below it.
    // poolSize_ has not moved, so the next compilation overwrites the abandoned operations.
    entry.length = kNotCompiled;
    return nullptr;
  }
  entry.first = poolSize_;
  entry.count = static_cast<std::uint16_t>(compiler.Count());
  entry.length = static_cast<std::uint16_t>(compiler.Length());
  SetShape(entry, Code(entry));
  poolSize_ += entry.count;
  return &entry;
}

// Leaves entry.shape as it was when no simple form fits, as for @(A) or A+B.
void ExpressionCache::SetShape(Entry& entry, std::span<const Op> code) {
  const Op& first = code[0];
  entry.index = first.index;
  if (code.size() == 1) {
    switch (first.code) {
    case OpCode::kPushConst:
      entry.shape = Shape::kConst;
      entry.constant = first.value;
      break;
    case OpCode::kPushGlobal: entry.shape = Shape::kGlobal; break;
    case OpCode::kPushLocal: entry.shape = Shape::kLocal; break;
    default: break;
    }
    return;
  }
  // v+c, and v-c as v+(-c): the same 16 bits, as -c is exact in an int.
  const Op& second = code[1];
  const bool variable = first.code == OpCode::kPushGlobal || first.code == OpCode::kPushLocal;
  if (code.size() != 2 || !variable || second.operand != Operand::kConst) return;
  if (second.code != OpCode::kAdd && second.code != OpCode::kSub) return;
  // A-5 is stored as A plus -5. Subtracting -32768 would need +32768, which does not fit the
  // 16-bit field, so that case keeps its general code.
  const int constant = second.code == OpCode::kAdd ? second.value : -second.value;
  if (constant < -32768 || constant > 32767) return;
  entry.constant = static_cast<std::int16_t>(constant);
  entry.shape = first.code == OpCode::kPushGlobal ? Shape::kGlobalPlusConst : Shape::kLocalPlusConst;
}

void ExpressionCache::Clear() {
  // Compile writes no entry at or beyond usedEnd_, so clearing up to there is enough.
  entries_.ClearFirst(usedEnd_);
  usedEnd_ = 0;
  poolSize_ = 0;
}

// For @(A+1)*2 with A at 3, the bottom slot holds 3, then 4, then element 4, then twice that
// element. An error also returns -1, a possible value, so EvalCompiled tells the two apart by
// stopFlag_.
int StatementRoutines::RunCompiled(const ExpressionCache::Entry& entry) {
  using OpCode = ExpressionCache::OpCode;
  // No bounds check is needed in the loop, since Compile refuses code deeper than kMaxStack.
  std::array<int, ExpressionCache::kMaxStack> stack;
  int top = -1; // index of the top value
  // The right operand of an infix operation: popped, or straight from the op.
  auto right = [&](const ExpressionCache::Op& op) {
    switch (op.operand) {
    // Popping leaves top at the left operand, which the result then replaces.
    case ExpressionCache::Operand::kStack: return stack[top--];
    case ExpressionCache::Operand::kConst: return static_cast<int>(op.value);
    case ExpressionCache::Operand::kGlobal: return static_cast<int>(globals_[op.index]);
    default: return static_cast<int>(control_.Locals().value[op.index]);
    }
  };
  for (const ExpressionCache::Op& op : expressionCache_.Code(entry)) {
    switch (op.code) {
    case OpCode::kPush: break; // never left in compiled code
    case OpCode::kPushConst: stack[++top] = op.value; break;
    case OpCode::kPushGlobal: stack[++top] = globals_[op.index]; break;
    case OpCode::kPushLocal: stack[++top] = control_.Locals().value[op.index]; break;
    case OpCode::kArray: {
      const Byte* element = ArrayElement(stack[top]);
      if (element == nullptr) return -1;
      stack[top] = static_cast<std::int16_t>(ReadU16(element));
      break;
    }
    case OpCode::kNeg: stack[top] = Cut(-stack[top]); break;
    case OpCode::kNot: stack[top] = Cut(~stack[top]); break;
    case OpCode::kAbs: stack[top] = Cut(stack[top] < 0 ? -stack[top] : stack[top]); break;
#define VZ_RUN_INFIX(name, first, second, level)           \
  case OpCode::name: {                                     \
    const int r = right(op);                               \
    if (InfixFails(InfixOp::name, r)) {                    \
      ReportError(Error::DivideByZero);                    \
      return -1;                                           \
    }                                                      \
    stack[top] = ApplyInfix(InfixOp::name, stack[top], r); \
    break;                                                 \
  }
      VZ_INFIX_OPERATORS(VZ_RUN_INFIX)
#undef VZ_RUN_INFIX
    }
  }
  return stack[0];
}

} // namespace vz
