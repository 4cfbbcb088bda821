// Reading an infix operator from token bytes (which bytes are taken and which put
// back) and the 16-bit results of every operation, as the token reader and the
// compiled form both use them.
#include "interp/operators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vz {
namespace {

struct ReadCase {
  std::uint8_t first;
  std::vector<std::uint8_t> rest; // the bytes after the first one
  std::optional<InfixOp> op;
  std::size_t taken; // bytes of `rest` the operator keeps
};

TEST(Operators, ReadingTakesASecondByteOnlyWhereItFormsAnOperator) {
  const ReadCase cases[] = {
      {'+', {'5'}, InfixOp::kAdd, 0},
      {'-', {'-'}, InfixOp::kSub, 0},
      {'*', {'='}, InfixOp::kMul, 0},
      {'/', {'0'}, InfixOp::kDiv, 0},
      {kAnd, {'='}, InfixOp::kAnd, 0},
      {kOr, {'1'}, InfixOp::kOr, 0},
      {kXor, {'1'}, InfixOp::kXor, 0},
      {'=', {'<'}, InfixOp::kEq, 0}, // =< is = followed by an operand starting with <
      {'=', {'='}, InfixOp::kEq, 0},
      {'<', {'='}, InfixOp::kLe, 1},
      {'<', {'>'}, InfixOp::kNe, 1},
      {'<', {'<'}, InfixOp::kLt, 0},
      {'<', {'5'}, InfixOp::kLt, 0},
      {'<', {0}, InfixOp::kLt, 0}, // a zero byte is put back, not taken as "no second byte"
      {'>', {'='}, InfixOp::kGe, 1},
      {'>', {'<'}, InfixOp::kGt, 0}, // >< is not an operator of its own
      {'>', {'>'}, InfixOp::kGt, 0},
      {'>', {0x0D}, InfixOp::kGt, 0},
      {'?', {'='}, std::nullopt, 0},
  };
  for (const ReadCase& c : cases) {
    std::size_t position = 0;
    const std::optional<InfixOp> op = ReadInfix(
        c.first, [&]() -> std::uint8_t { return c.rest.at(position++); }, [&] { --position; });
    EXPECT_EQ(op, c.op) << "first byte " << int(c.first);
    EXPECT_EQ(position, c.taken) << "first byte " << int(c.first);
  }
}

struct ApplyCase {
  InfixOp op;
  int left;
  int right;
  int result;
};

TEST(Operators, ResultsAreCutTo16BitsAndComparisonsGiveMinusOneOrZero) {
  const ApplyCase cases[] = {
      {InfixOp::kAdd, 32767, 1, -32768},
      {InfixOp::kSub, -32768, 1, 32767},
      {InfixOp::kMul, 300, 300, 24464},
      {InfixOp::kMul, -32768, -1, -32768},
      {InfixOp::kDiv, -32768, -1, -32768},
      {InfixOp::kDiv, -7, 2, -3},
      {InfixOp::kDiv, 7, -2, -3},
      {InfixOp::kAnd, -1, 255, 255},
      {InfixOp::kOr, -32768, 1, -32767},
      {InfixOp::kXor, -1, 0x00FF, -256},
      {InfixOp::kEq, 5, 5, -1},
      {InfixOp::kNe, 5, 5, 0},
      {InfixOp::kLt, -1, 1, -1},
      {InfixOp::kLe, 1, 1, -1},
      {InfixOp::kGt, -32768, 32767, 0},
      {InfixOp::kGe, -1, 0, 0},
  };
  for (const ApplyCase& c : cases)
    EXPECT_EQ(ApplyInfix(c.op, c.left, c.right), c.result)
        << "operation " << int(c.op) << " on " << c.left << ", " << c.right;
}

} // namespace
} // namespace vz
