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

std::u16string_view KeywordText(std::uint8_t token) {
  for (const auto& list : kLists)
    for (const auto& entry : list)
      if (entry.token == token) return entry.text;
  return {};
}

const std::uint8_t* SkipUnits(const std::uint8_t* p, const std::uint8_t* limit) {
  while (p + 1 < limit) {
    bool end = p[0] == 0 && p[1] == 0;
    p += 2;
    if (end) return p;
  }
  return limit;
}

std::size_t CopyRun(const std::uint8_t*& p, const std::uint8_t* limit, std::span<char16_t> out) {
  // The run's end first, then its units in one copy.
  const std::uint8_t* end = p;
  while (end + 1 < limit && (end[0] | end[1]) != 0) end += 2;
  const std::size_t units = static_cast<std::size_t>(end - p) / 2;
  const std::size_t count = out.empty() ? 0 : std::min(units, out.size() - 1);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), p, count * 2);
  } else {
    for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<char16_t>(ReadU16(p + 2 * k));
  }
  if (!out.empty()) out[count] = 0;
  p = end + 1 < limit ? end + 2 : end;
  return count;
}

const std::uint8_t* SkipToEndOfLine(const std::uint8_t* p, const std::uint8_t* limit) {
  while (p < limit && *p != kTokEol) {
    switch (*p) {
    case kTokDecimal:
    case kTokHex: p += 3; break;
    case kTokString:
    case kTokText: p = SkipUnits(p + 1, limit); break;
    default: ++p; break;
    }
  }
  return p < limit ? p : limit - 1;
}

} // namespace vz
