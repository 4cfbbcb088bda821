/*
 * Maps keyword spellings to token bytes and back, and walks finished token lines. The tokenizer
 * asks for the list of a word's first letter and takes the first entry whose text matches, so
 * order within a list matters. The walking functions take a limit one past the last readable byte
 * and move by whole items, because operand and text bytes can have the same values as tokens.
 */
#include "interp/tokens.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vz {
namespace {

constexpr KeywordEntry kA[] = {{kAnd, u"and"}, {kAbs, u"abs"}};
constexpr KeywordEntry kB[] = {{kBreak, u"break"}, {kBcolor, u"bcolor"}};
constexpr KeywordEntry kC[] = {{kChr, u"chr"}, {kCls, u"cls"}, {kCont, u"cont"}, {kConsole, u"console"}};
constexpr KeywordEntry kD[] = {{kDebug, u"debug"}};
constexpr KeywordEntry kE[] = {{kEnd, u"end"}, {kExit, u"exit"}};
constexpr KeywordEntry kF[] = {{kFor, u"for"}, {kFcolor, u"fcolor"}};
constexpr KeywordEntry kG[] = {{kGoto, u"goto"}, {kGosub, u"gosub"}, {kGraph, u"graph"}, {kGcls, u"gcls"}};
constexpr KeywordEntry kI[] = {{kIf, u"if"}, {kInput, u"input"}};
constexpr KeywordEntry kK[] = {{kKey, u"key"}};
constexpr KeywordEntry kL[] = {{kLocate, u"locate"}, {kList, u"list"}, {kLoad, u"load"}};
constexpr KeywordEntry kM[] = {{kMerge, u"merge"}};
constexpr KeywordEntry kN[] = {{kNext, u"next"}, {kNot, u"not"}, {kNew, u"new"}};
// The longer word must come first: the tokenizer accepts a keyword as soon as its text is matched,
// so with "or" in front "orient" would become kOr followed by the unknown word "ient".
constexpr KeywordEntry kO[] = {{kOrient, u"orient"}, {kOr, u"or"}};
constexpr KeywordEntry kP[] = {
    {kPrint, u"print"}, {kPset, u"pset"}, {kPointr, u"pointr"}, {kPointg, u"pointg"}, {kPointb, u"pointb"}};
constexpr KeywordEntry kR[] = {
    {kRem, u"rem"}, {kReturn, u"return"}, {kRnd, u"rnd"}, {kRun, u"run"}, {kRandomize, u"randomize"}};
constexpr KeywordEntry kS[] = {{kStep, u"step"}, {kSave, u"save"}};
constexpr KeywordEntry kT[] = {{kThen, u"then"}, {kTo, u"to"}, {kTick, u"tick"}, {kTron, u"tron"}, {kTroff, u"troff"}};
constexpr KeywordEntry kW[] = {
    {kWaitms, u"waitms"}, {kWaitchar, u"waitchar"}, {kWaitkey, u"waitkey"}, {kWidth, u"width"}};
constexpr KeywordEntry kX[] = {{kXor, u"xor"}};

// Indexed by letter - 'a'; letters without keywords have empty lists.
constexpr std::array<std::span<const KeywordEntry>, 26> kLists = {
    kA, kB, kC, kD, kE, kF, kG, {}, kI, {}, kK, kL, kM, kN, kO, kP, {}, kR, kS, kT, {}, {}, kW, kX, {}, {},
};

} // namespace

std::span<const KeywordEntry> KeywordsFor(char16_t lowerLetter) {
  if (lowerLetter < u'a' || lowerLetter > u'z') return {};
  return kLists[lowerLetter - u'a'];
}

// Searches every list in turn, as tokens are not indexed; a byte that is no keyword gives an empty
// view.
std::u16string_view KeywordText(std::uint8_t token) {
  for (const auto& list : kLists)
    for (const auto& entry : list)
      if (entry.token == token) return entry.text;
  return {};
}

// Steps by whole units, so the bytes 41 00 00 42 are two nonzero units and do not end the run.
// Returns the position after the 0 unit, or limit if there is none.
const std::uint8_t* SkipUnits(const std::uint8_t* p, const std::uint8_t* limit) {
  while (p + 1 < limit) {
    bool end = p[0] == 0 && p[1] == 0;
    p += 2;
    if (end) return p;
  }
  return limit;
}

// Leaves p after the run's 0 unit even when the text is cut short. With room for four units,
// "HELLO" gives "HEL" plus a 0, returns 3, and p still passes the whole run.
std::size_t CopyRun(const std::uint8_t*& p, const std::uint8_t* limit, std::span<char16_t> out) {
  // One pass: each unit is read, tested for the run's end and copied while
  // there is room; past the room the end is still looked for.
  const std::size_t room = out.empty() ? 0 : out.size() - 1;
  const auto unitAt = [](const std::uint8_t* at) {
    if constexpr (std::endian::native == std::endian::little) {
      char16_t unit;
      std::memcpy(&unit, at, sizeof unit);
      return unit;
    } else {
      return static_cast<char16_t>(at[0] | at[1] << 8);
    }
  };
  const std::uint8_t* at = p;
  const std::size_t whole = limit > at ? static_cast<std::size_t>(limit - at) / 2 : 0;
  std::size_t count = 0;
  bool ended = false;
  const std::uint8_t* const copyEnd = at + 2 * std::min(room, whole);
  for (; at != copyEnd; at += 2) {
    const char16_t unit = unitAt(at);
    if (unit == 0) {
      ended = true;
      at += 2;
      break;
    }
    out[count++] = unit;
  }
  // Also reached when the text exactly fills the room, since its 0 unit has not been consumed yet.
  if (!ended) {
    while (limit - at >= 2) {
      const char16_t unit = unitAt(at);
      at += 2;
      if (unit == 0) break;
    }
  }
  if (!out.empty()) out[count] = 0;
  p = at;
  return count;
}

const std::uint8_t* SkipToEndOfLine(const std::uint8_t* p, const std::uint8_t* limit) {
  while (p < limit && *p != kTokEol) {
    switch (*p) {
    case kTokDecimal:
    // The tag and its 16-bit value go together, as either value byte may equal kTokEol.
    case kTokHex: p += 3; break;
    case kTokString:
    case kTokText: p = SkipUnits(p + 1, limit); break;
    default: ++p; break;
    }
  }
  // A constant cut off by limit can carry p beyond it; the fallback is the last byte, so the range
  // must not be empty.
  return p < limit ? p : limit - 1;
}

} // namespace vz
