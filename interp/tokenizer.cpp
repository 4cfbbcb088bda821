// Source line -> token line, in one left-to-right pass with one unit of
// look-ahead. The only producer of token bytes.
#include "interp/interpreter.h"

namespace vz {
namespace {

// Outside strings and comments full-width ASCII forms read as ASCII and the
// ideographic space as a blank, so that text typed with a full-width keyboard works.
constexpr char16_t Fold(char16_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFEE0);
  if (c == 0x3000) return u' ';
  return c;
}
constexpr bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
constexpr int HexDigit(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Writes token bytes into a fixed buffer; a write past its end marks the line as
// too long instead of writing.
class TokenWriter {
public:
  explicit TokenWriter(std::span<std::uint8_t> out) : out_(out) {}
  void Byte(std::uint8_t b) {
    if (size_ < out_.size()) out_[size_++] = b;
    else overflow_ = true;
  }
  void Align() { if (size_ % 2 == 0) Byte(kTokPad); }
  void Word(std::uint16_t v) { Byte(static_cast<std::uint8_t>(v)); Byte(static_cast<std::uint8_t>(v >> 8)); }
  bool Overflow() const { return overflow_; }

private:
  std::span<std::uint8_t> out_;
  std::size_t size_ = 0;
  bool overflow_ = false;
};

} // namespace

bool Interpreter::Tokenize(std::u16string_view source, bool silent) {
  ++directGeneration_;   // whatever the buffer held is replaced
  if (auto zero = source.find(u'\0'); zero != std::u16string_view::npos) source = source.substr(0, zero);
  const std::size_t n = source.size();
  auto raw = [&](std::size_t i) -> char16_t { return i < n ? source[i] : 0; };
  auto at = [&](std::size_t i) -> char16_t { return Fold(raw(i)); };

  TokenWriter out(tokenLine_);
  std::size_t i = 0;
  bool ok = true;
  // Copies units as UTF-16LE until `stop` says so; returns the index reached.
  auto copyUnits = [&](std::size_t from, auto stop) {
    while (from < n && !stop(source[from])) out.Word(source[from++]);
    out.Word(0);
    return from;
  };

  while (ok && i < n && raw(i) != 0) {
    const char16_t c = at(i);
    if (c == u'\n' || c == u'\r' || c == kCancelCode) break;
    if (raw(i) == 0xFEFF) { out.Byte(kTokPad); ++i; continue; }
    if (c == u' ' || c == u'\t') { out.Byte(static_cast<std::uint8_t>(c)); ++i; continue; }
    if (c < 0x20) { ok = false; break; }
    if (IsDigit(c)) {
      out.Align();
      if (c == u'0' && at(i + 1) == u'x') {
        out.Byte(kTokHex);
        i += 2;
        unsigned value = 0;
        for (int d; (d = HexDigit(at(i))) >= 0; ++i) value = (value * 16 + d) & 0xFFFF;
        out.Word(static_cast<std::uint16_t>(value));
      } else {
        out.Byte(kTokDecimal);
        unsigned value = 0;
        for (; IsDigit(at(i)); ++i) {
          value = value * 10 + (at(i) - u'0');
          if (value > 32767) { ok = false; break; }
        }
        out.Word(static_cast<std::uint16_t>(value));
      }
      continue;
    }
    if (IsLetter(c)) {
      if (!IsLetter(at(i + 1))) { out.Byte(static_cast<std::uint8_t>(c)); ++i; continue; }
      std::uint8_t token = 0;
      std::size_t length = 0;
      for (const KeywordEntry& entry : KeywordsFor(Lower(c))) {
        std::size_t k = 0;
        while (k < entry.text.size() && Lower(at(i + k)) == entry.text[k]) ++k;
        if (k == entry.text.size()) { token = entry.token; length = k; break; }
      }
      if (token == 0) { ok = false; break; }
      out.Byte(token);
      i += length;
      if (token == kRem) {
        out.Align();
        out.Byte(kTokText);
        i = copyUnits(i, [](char16_t u) { return u == u'\r'; });
        break;
      }
      continue;
    }
    if (c == u'\'') {
      out.Byte('\'');
      out.Align();
      out.Byte(kTokText);
      i = copyUnits(i + 1, [](char16_t u) { return u == u'\r'; });
      break;
    }
    if (c == u'"') {
      out.Align();
      out.Byte(kTokString);
      std::size_t end = copyUnits(i + 1, [](char16_t u) { return u == u'"'; });
      if (end >= n) { ok = false; break; }   // no closing quote before the end of the line
      i = end + 1;
      continue;
    }
    if (c <= 0x7F) { out.Byte(static_cast<std::uint8_t>(c)); ++i; continue; }
    ok = false;   // any other unit above 0x7F outside strings and comments
  }
  if (ok) {
    out.Align();
    out.Byte(kTokEol);
    ok = !out.Overflow();
  }
  if (!ok && !silent) ReportSyntaxErrorWithSource(source);
  return ok;
}

} // namespace vz
