// Expressions of the stored program, compiled on their first evaluation into
// postfix code and kept by their start offset in the program area. It only
// speeds evaluation up and never changes what is computed:
//  - only expressions whose reading cannot depend on values are compiled: variables,
//    constants, the array, brackets, unary -, not and abs, and the infix operators.
//    Anything else (a function, a byte that would be a syntax error) leaves the
//    expression to the token reader;
//  - the code evaluates operands in the order the reader does, so it meets the same
//    first error (a divisor of 0, an array index out of bounds), and it ends at the
//    byte where the reader would stop;
//  - any change of the stored program discards every entry.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "interp/operators.h"
#include "interp/zeroed_table.h"
#include "platform/limits.h"

namespace vz {

class ExpressionCache {
public:
  enum class OpCode : std::uint8_t {
    kPush,
    kPushConst,
    kPushGlobal,
    kPushLocal,
    kArray,
    kNeg,
    kNot,
    kAbs,
  // One per infix operation, in the order of InfixOp.
#define VZ_INFIX_OPCODE(name, first, second, level) name,
    VZ_INFIX_OPERATORS(VZ_INFIX_OPCODE)
#undef VZ_INFIX_OPCODE
  };
  // Where an operation takes its (right) operand: from the stack, or, for an
  // operand that is a constant or a variable, straight from the op. kPush names the
  // push whose operand is still to be folded; the code holds kPushConst,
  // kPushGlobal or kPushLocal instead once compiling is done.
  enum class Operand : std::uint8_t { kStack, kConst, kGlobal, kLocal };
  struct Op {
    OpCode code;
    Operand operand;
    std::uint8_t index; // variable number of a kGlobal or kLocal operand
    std::int16_t value; // the constant of a kConst operand
  };
  static constexpr int kMaxStack = 128;

  // The code of each infix operation, and the operation of an infix code.
  static constexpr OpCode kFirstInfix = static_cast<OpCode>(static_cast<int>(OpCode::kAbs) + 1);
  static constexpr bool IsInfix(OpCode code) { return code >= kFirstInfix; }
  static constexpr OpCode CodeOf(InfixOp op) {
    return static_cast<OpCode>(static_cast<int>(kFirstInfix) + static_cast<int>(op));
  }
  static constexpr InfixOp InfixOf(OpCode code) {
    return static_cast<InfixOp>(static_cast<int>(code) - static_cast<int>(kFirstInfix));
  }

  // The shapes of code that run without looking at the ops: a lone operand, and
  // an operand plus a constant (i+1, i-1), with the operand and constant kept in
  // the entry. kOther code runs op by op.
  enum class Shape : std::uint8_t { kOther, kConst, kGlobal, kLocal, kGlobalPlusConst, kLocalPlusConst };
  struct Entry {
    std::uint32_t first = 0;  // index of the first op in the pool
    std::uint16_t count = 0;  // number of ops; 0 with length kNotCompiled: left to the reader
    std::uint16_t length = 0; // bytes from the start to where the reader stops
    Shape shape = Shape::kOther;
    std::uint8_t index = 0;    // the variable of a kGlobal.. or kLocal.. shape
    std::int16_t constant = 0; // the constant of kConst and the ..PlusConst shapes
  };
  static constexpr std::uint16_t kNotCompiled = 0xFFFF;

  // The entry for the expression starting at `offset` of `program`, compiled now if
  // it has not been seen; null when it is left to the token reader.
  const Entry* Find(std::span<const std::uint8_t> program, std::size_t offset) {
    const Entry& entry = entries_[offset];
    if (entry.count != 0) return &entry;
    if (entry.length == kNotCompiled) return nullptr;
    return Compile(program, offset);
  }
  std::span<const Op> Code(const Entry& entry) const { return {&pool_[entry.first], entry.count}; }
  // Forgets every entry (the program changed).
  void Clear();
  // Compiles the expression at `offset` into `out` without keeping it: its number
  // of ops and the bytes read; false when it is left to the token reader (or does
  // not fit).
  static bool CompileInto(std::span<const std::uint8_t> program, std::size_t offset, std::span<Op> out,
                          std::size_t& count, std::size_t& length);

private:
  const Entry* Compile(std::span<const std::uint8_t> program, std::size_t offset);
  static void SetShape(Entry& entry, std::span<const Op> code);

  static constexpr std::size_t kPoolSize = 32768;

public:
  // One entry for every offset of the program area.
  static constexpr std::size_t kOffsets = kProgramAreaSize;

private:
  // Entries by start offset; those at offsets from usedEnd_ on are all unused.
  ZeroedTable<Entry, kOffsets> entries_;
  std::size_t usedEnd_ = 0;
  ZeroedTable<Op, kPoolSize> pool_;
  std::uint32_t poolSize_ = 0;
};

// Every infix operation has the code of its own name.
#define VZ_INFIX_CODE_CHECK(name, first, second, level)                                    \
  static_assert(ExpressionCache::CodeOf(InfixOp::name) == ExpressionCache::OpCode::name && \
                ExpressionCache::InfixOf(ExpressionCache::OpCode::name) == InfixOp::name);
VZ_INFIX_OPERATORS(VZ_INFIX_CODE_CHECK)
#undef VZ_INFIX_CODE_CHECK

} // namespace vz
