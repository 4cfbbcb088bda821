/*
 * Converts between UTF-8 bytes and UTF-16 units in both directions, keeping state between calls
 * where input can be cut. Decoding examines the sequence at the current position, then either
 * appends its units, keeps it for the next piece, or replaces one byte and moves on. Encoding
 * holds back a high surrogate until the next unit shows whether it has a partner. File names take
 * a variant of both paths, in which undecodable bytes travel as lone low surrogates and come out
 * unchanged.
 */
#include "platform/utf8.h"

namespace vz {
namespace {

// The length of the sequence that lead byte b begins, 0 when b begins none.
int SequenceLength(std::uint8_t b) {
  if (b < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of code points below 0x80.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether `second` may follow `lead`: the ranges that exclude overlong forms,
// surrogates and code points above U+10FFFF.
bool ValidSecond(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
  case 0xE0: return second >= 0xA0 && second <= 0xBF;
  case 0xED: return second >= 0x80 && second <= 0x9F;
  case 0xF0: return second >= 0x90 && second <= 0xBF;
  case 0xF4: return second >= 0x80 && second <= 0x8F;
  default: return second >= 0x80 && second <= 0xBF;
  }
}

bool IsContinuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// U+1F600 leaves 0xF600 after the subtraction; its upper bits 0x3D and lower ten bits 0x200 give
// the pair D83D DE00.
void AppendUnits(std::uint32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

enum class Match { Complete, Prefix, Invalid };

// Judges the sequence at the start of `bytes`.
Match Examine(std::span<const std::uint8_t> bytes, int& length) {
  length = SequenceLength(bytes[0]);
  if (length == 0) return Match::Invalid;
  for (int i = 1; i < length; ++i) {
    // Prefix is returned only when every byte present has passed its check, so a sequence that is
    // already wrong is never held back to wait for more.
    if (static_cast<std::size_t>(i) >= bytes.size()) return Match::Prefix;
    const bool ok = i == 1 ? ValidSecond(bytes[0], bytes[1]) : IsContinuation(bytes[i]);
    if (!ok) return Match::Invalid;
  }
  return Match::Complete;
}

// Relies on Examine having returned Complete for this length. E2 82 AC starts as 0x02, becomes
// 0x82 and then 0x20AC. Entry 0 of the mask table only fills the place of the unused length 0.
std::uint32_t Decode(std::span<const std::uint8_t> bytes, int length) {
  static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t cp = bytes[0] & kLeadMask[length];
  for (int i = 1; i < length; ++i) cp = (cp << 6) | (bytes[i] & 0x3F);
  return cp;
}

} // namespace

void Utf8Decoder::Feed(std::span<const std::uint8_t> bytes, bool final, std::u16string& out) {
  // A sequence left over from the previous piece is judged with this piece's
  // bytes after it.
  std::vector<std::uint8_t> joined;
  if (!carry_.empty()) {
    joined = std::move(carry_);
    carry_.clear();
    joined.insert(joined.end(), bytes.begin(), bytes.end());
    // From here the span views joined, which is declared outside the block so that it lives as
    // long as the loop reads from it.
    bytes = joined;
  }
  std::size_t next = 0;
  while (next < bytes.size()) {
    int length = 0;
    const Match match = Examine(bytes.subspan(next), length);
    if (match == Match::Complete) {
      AppendUnits(Decode(bytes.subspan(next), length), out);
      next += static_cast<std::size_t>(length);
    } else if (match == Match::Prefix && !final) {
      // At most three bytes are kept, since a fourth would complete the longest sequence. The span
      // never views carry_ itself, so the assignment does not overwrite its own source.
      carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(next), bytes.end());
      return;
    } else {
      // Bytes below 0x80 always decode, so the byte here is 0x80 or more and its escape falls in
      // DC80..DCFF. Only one byte is consumed, and the bytes after it are examined afresh.
      out.push_back(invalid_ == Invalid::Escape ? static_cast<char16_t>(0xDC00 + bytes[next]) : kReplacement);
      ++next;
    }
  }
}

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  Utf8Decoder decoder;
  decoder.Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), true, out);
  return out;
}

std::u16string DecodeUtf8Name(std::string_view bytes) {
  std::u16string out;
  Utf8Decoder decoder(Utf8Decoder::Invalid::Escape);
  decoder.Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), true, out);
  return out;
}

void AppendUtf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void Utf16Encoder::Put(char16_t unit, std::string& out) {
  const bool high = unit >= 0xD800 && unit <= 0xDBFF;
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  if (high_ != 0) {
    if (low) {
      // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
      AppendUtf8(0x10000 + ((static_cast<std::uint32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u), out);
      high_ = 0;
      return;
    }
    // The waiting surrogate is lone, but the current unit still has to be handled below: after two
    // high surrogates in a row, one U+FFFD is written and the second waits.
    AppendUtf8(kReplacement, out);
    high_ = 0;
  }
  if (high) {
    high_ = unit;
  } else {
    AppendUtf8(low ? kReplacement : unit, out);
  }
}

void Utf16Encoder::Finish(std::string& out) {
  if (high_ != 0) AppendUtf8(kReplacement, out);
  high_ = 0;
}

std::string EncodeUtf8(std::u16string_view units) {
  std::string out;
  Utf16Encoder encoder;
  for (char16_t unit : units) encoder.Put(unit, out);
  encoder.Finish(out);
  return out;
}

std::string FileSystemName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  Utf16Encoder encoder;
  for (const char16_t unit : name) {
    // A lone low surrogate that escapes a byte: the byte itself. After a waiting
    // high surrogate it is that surrogate's partner instead.
    if (unit >= 0xDC80 && unit <= 0xDCFF && !encoder.Waiting()) {
      // Writing past the encoder keeps the order of the output, because it holds nothing back at
      // this point.
      out += static_cast<char>(unit - 0xDC00);
    } else {
      encoder.Put(unit, out);
    }
  }
  encoder.Finish(out);
  return out;
}

} // namespace vz
