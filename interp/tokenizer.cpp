// The tokenizer: one left-to-right pass with one unit of look-ahead, a reader for
// each kind of item (number, word, string, comment) writing into a bounded buffer.
#include "interp/tokenizer.h"

#include "interp/input_source.h"
#include "interp/tokens.h"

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
    if (size_ < out_.size())
      out_[size_++] = b;
    else
      overflow_ = true;
  }
  void Align() {
    if (size_ % 2 == 0) Byte(kTokPad);
  }
  void Word(std::uint16_t v) {
    Byte(static_cast<std::uint8_t>(v));
    Byte(static_cast<std::uint8_t>(v >> 8));
  }
  bool Overflow() const { return overflow_; }

private:
  std::span<std::uint8_t> out_;
  std::size_t size_ = 0;
  bool overflow_ = false;
};

// What a reader leaves behind: more of the line to read, the line read to its
// end (a comment takes the rest), or a rejected line.
enum class Read { More, End, Fail };

class LineTokenizer {
public:
  LineTokenizer(std::u16string_view source, std::span<std::uint8_t> tokenLine) : source_(source), out_(tokenLine) {}

  bool Run() {
    Read read = Read::More;
    while (read == Read::More && next_ < source_.size()) read = Item();
    if (read == Read::Fail) return false;
    out_.Align();
    out_.Byte(kTokEol);
    return !out_.Overflow();
  }

private:
  char16_t Raw(std::size_t i) const { return i < source_.size() ? source_[i] : 0; }
  char16_t At(std::size_t i) const { return Fold(Raw(i)); }

  // One item at next_: a blank, a pad, a single byte, or what a reader takes.
  Read Item() {
    const char16_t c = At(next_);
    if (c == u'\n' || c == u'\r' || c == kCancelCode) return Read::End;
    if (Raw(next_) == 0xFEFF) {
      out_.Byte(kTokPad);
      ++next_;
      return Read::More;
    }
    if (c == u' ' || c == u'\t') {
      out_.Byte(static_cast<std::uint8_t>(c));
      ++next_;
      return Read::More;
    }
    if (c < 0x20) return Read::Fail;
    if (IsDigit(c)) return Number();
    if (IsLetter(c)) return Word();
    if (c == u'\'') {
      out_.Byte('\'');
      ++next_;
      return Comment();
    }
    if (c == u'"') return String();
    if (c <= 0x7F) {
      out_.Byte(static_cast<std::uint8_t>(c));
      ++next_;
      return Read::More;
    }
    return Read::Fail; // any other unit above 0x7F outside strings and comments
  }

  // A constant: 0x and hexadecimal digits (kept to 16 bits), or decimal digits
  // up to 32767.
  Read Number() {
    out_.Align();
    if (At(next_) == u'0' && At(next_ + 1) == u'x') {
      out_.Byte(kTokHex);
      next_ += 2;
      unsigned value = 0;
      for (int d; (d = HexDigit(At(next_))) >= 0; ++next_) value = (value * 16 + d) & 0xFFFF;
      out_.Word(static_cast<std::uint16_t>(value));
      return Read::More;
    }
    out_.Byte(kTokDecimal);
    unsigned value = 0;
    for (; IsDigit(At(next_)); ++next_) {
      value = value * 10 + (At(next_) - u'0');
      if (value > 32767) return Read::Fail;
    }
    out_.Word(static_cast<std::uint16_t>(value));
    return Read::More;
  }

  // A single letter is a variable; two or more begin a keyword, matched without
  // regard to case. rem takes the rest of the line as its comment.
  Read Word() {
    const char16_t c = At(next_);
    if (!IsLetter(At(next_ + 1))) {
      out_.Byte(static_cast<std::uint8_t>(c));
      ++next_;
      return Read::More;
    }
    for (const KeywordEntry& entry : KeywordsFor(Lower(c))) {
      std::size_t k = 0;
      while (k < entry.text.size() && Lower(At(next_ + k)) == entry.text[k]) ++k;
      if (k != entry.text.size()) continue;
      out_.Byte(entry.token);
      next_ += k;
      return entry.token == kRem ? Comment() : Read::More;
    }
    return Read::Fail;
  }

  // The rest of the line, up to a CR, as text.
  Read Comment() {
    out_.Align();
    out_.Byte(kTokText);
    CopyUnitsUntil(u'\r');
    return Read::End;
  }

  // A string constant: the units up to the closing quote, which must be there.
  Read String() {
    out_.Align();
    out_.Byte(kTokString);
    ++next_;
    CopyUnitsUntil(u'"');
    if (next_ >= source_.size()) return Read::Fail; // no closing quote before the end of the line
    ++next_;
    return Read::More;
  }

  // Copies units as UTF-16LE up to `stop` or the end of the source, then the 0
  // unit that ends the run.
  void CopyUnitsUntil(char16_t stop) {
    while (next_ < source_.size() && source_[next_] != stop) out_.Word(source_[next_++]);
    out_.Word(0);
  }

  std::u16string_view source_;
  TokenWriter out_;
  std::size_t next_ = 0;
};

} // namespace

bool TokenizeLine(std::u16string_view source, std::span<std::uint8_t> tokenLine) {
  if (auto zero = source.find(u'\0'); zero != std::u16string_view::npos) source = source.substr(0, zero);
  return LineTokenizer(source, tokenLine).Run();
}

} // namespace vz
