// What a byte at statement level begins, defined once for the statement loop and
// the statement compiler: the frequent statements are told apart at once, every
// other byte is kOther (the loop gives it to ExecuteOtherStatement, which reports
// the ones that cannot begin a statement; the compiler leaves it to that routine).
#pragma once

#include <array>
#include <cstdint>

#include "interp/tokens.h"

namespace vz {

enum class StatementStart : std::uint8_t {
  kOther,
  kGlobal,
  kLocal,
  kArray,
  kIf,
  kPrint,
  kGoto,
  kGosub,
  kReturn,
  kFor,
  kNext,
  kComment,
  kPset,
};

inline constexpr std::array<StatementStart, 256> kStatementStart = [] {
  std::array<StatementStart, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = StatementStart::kGlobal;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = StatementStart::kLocal;
  table['@'] = StatementStart::kArray;
  table[kIf] = StatementStart::kIf;
  table[kPrint] = table[kDebug] = table['?'] = StatementStart::kPrint;
  table[kGoto] = StatementStart::kGoto;
  table[kGosub] = StatementStart::kGosub;
  table[kReturn] = StatementStart::kReturn;
  table[kFor] = StatementStart::kFor;
  table[kNext] = StatementStart::kNext;
  table[kRem] = table['\''] = StatementStart::kComment;
  table[kPset] = StatementStart::kPset;
  return table;
}();

} // namespace vz
