// UTF-8 <-> UTF-16 for the faces, for program files written as UTF-8 text and
// for the names the file system is given.
// Decoding follows one rule: a byte that
// does not begin a complete, valid UTF-8 sequence (shortest form, no surrogates,
// at most U+10FFFF) becomes one U+FFFD and decoding resumes at the next byte, so
// E2 82 41 gives U+FFFD U+FFFD 'A'. Encoding writes a lone surrogate as U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr char16_t kReplacement = 0xFFFD;

// Decodes a byte stream that arrives in pieces: a sequence cut by the end of a
// piece waits for the next one, and is only judged cut short at the end.
class Utf8Decoder {
public:
  // What a byte that does not decode becomes: U+FFFD, or U+DC80 + the byte.
  enum class Invalid { Replace, Escape };
  explicit Utf8Decoder(Invalid invalid = Invalid::Replace) : invalid_(invalid) {}

  // Appends the units decoded from `bytes` to `out`; with `final` the stream
  // ends after these bytes.
  void Feed(std::span<const std::uint8_t> bytes, bool final, std::u16string& out);

private:
  std::vector<std::uint8_t> carry_; // the start of a sequence cut by a piece's end
  Invalid invalid_;
};

std::u16string DecodeUtf8(std::string_view bytes);

// Decodes a file name given on a command line. Valid UTF-8 decodes as above; each
// byte that does not begin a valid sequence becomes the lone surrogate
// U+DC80 + byte instead of U+FFFD, so that FileSystemName gives back the very
// bytes and a name in another encoding can still be opened.
std::u16string DecodeUtf8Name(std::string_view bytes);

// Appends the UTF-8 form of code point cp (which must not be a surrogate).
void AppendUtf8(std::uint32_t cp, std::string& out);

// Encodes UTF-16 units, pairing surrogates, one unit at a time; a surrogate
// without its partner becomes U+FFFD.
class Utf16Encoder {
public:
  void Put(char16_t unit, std::string& out);
  // Ends the stream: a high surrogate still waiting for its partner is lone.
  void Finish(std::string& out);
  // Whether a high surrogate waits for its partner.
  bool Waiting() const { return high_ != 0; }

private:
  char16_t high_ = 0;
};

std::string EncodeUtf8(std::u16string_view units);

// The file system's name for a program file name: UTF-8 as EncodeUtf8 gives it,
// except that a lone surrogate U+DC80..U+DCFF stands for the byte 0x80..0xFF it
// carries (see DecodeUtf8Name), so a name decoded from the command line opens
// the very file it named.
std::string FileSystemName(std::u16string_view name);

} // namespace vz
