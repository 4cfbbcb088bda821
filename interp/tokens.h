// The token format of a BASIC line. A token line is a run of bytes beginning on a
// 2-byte boundary and ending with kTokEol at an odd offset. Keywords are single
// bytes 0x80..0xF3; constants are a marker and a 16-bit little-endian operand;
// string literals and comment text are a marker and UTF-16LE units ending in a 0
// unit; every other item is its own ASCII byte. Every marker (0x01..0x04) and the
// final kTokEol stand at odd offsets: a writer puts one kTokPad first where the
// next free offset is even, so operands always start at even offsets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

inline constexpr std::uint8_t kTokDecimal = 0x01;
inline constexpr std::uint8_t kTokHex = 0x02;
inline constexpr std::uint8_t kTokString = 0x03;
inline constexpr std::uint8_t kTokText = 0x04;
inline constexpr std::uint8_t kTokEol = 0x0D;
inline constexpr std::uint8_t kTokPad = 0xFF;

// Keyword tokens.
enum Token : std::uint8_t {
  kIf = 0x80,
  kPrint,
  kLocate,
  kCls,
  kGoto,
  kGosub,
  kReturn,
  kFor,
  kNext,
  kEnd,
  kBreak,
  kRem,
  kNew,
  kList,
  kRun,
  kCont,
  kSave,
  kLoad,
  kMerge,
  kRandomize,
  kExit,
  kDebug,
  kWaitms,
  kWidth,
  kTron,
  kTroff,
  kOrient,
  kFcolor,
  kBcolor,
  kConsole,
  kGraph,
  kGcls,
  kPset,
  kAnd = 0xB0,
  kOr = 0xB1,
  kXor = 0xB2,
  kNot = 0xB8,
  kWaitchar = 0xC0,
  kWaitkey,
  kRnd,
  kAbs,
  kTick,
  kInput,
  kKey,
  kPointr,
  kPointg,
  kPointb,
  kThen = 0xF0,
  kChr,
  kTo,
  kStep,
};

struct KeywordEntry {
  std::uint8_t token;
  std::u16string_view text;
};

// The keyword lists by first letter, each in match order (the first entry whose
// whole text matches wins: "orient" is tried before "or"). Letters without
// keywords have an empty list.
std::span<const KeywordEntry> KeywordsFor(char16_t lowerLetter);

// The text of a keyword token, searched a to z in list order; empty if no keyword
// carries the token.
std::u16string_view KeywordText(std::uint8_t token);

// Reads a 16-bit little-endian value.
inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline void WriteU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The position of the kTokEol that ends the token line, from the start of an item.
// Steps over constants and UTF-16 runs whole. Never reads at or past `limit`: a
// line without its end mark before `limit` gives `limit - 1`'s position clamp
// (callers pass the end of the buffer that holds the line).
const std::uint8_t* SkipToEndOfLine(const std::uint8_t* position, const std::uint8_t* limit);

// Steps over a UTF-16 run ending in a 0 unit, starting at its first unit (an even
// offset); returns the position after the 0 unit, or limit if none before it.
const std::uint8_t* SkipUnits(const std::uint8_t* position, const std::uint8_t* limit);

// Copies the UTF-16 run starting at p (an even offset) into out, cut to leave room
// for the terminating 0 it writes, and moves p past the run's 0 unit (or to limit).
// Returns the number of units copied.
std::size_t CopyRun(const std::uint8_t*& p, const std::uint8_t* limit, std::span<char16_t> out);

// The bytes every token reader passes over: blank, tab and the pad byte.
inline constexpr std::array<bool, 256> kSkippedByte = [] {
  std::array<bool, 256> skipped{};
  skipped[' '] = skipped['\t'] = skipped[kTokPad] = true;
  return skipped;
}();

// The bytes that separate statements: blank, tab, colon and the pad byte.
inline constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> separator = kSkippedByte;
  separator[':'] = true;
  return separator;
}();

} // namespace vz
