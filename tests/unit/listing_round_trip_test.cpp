// A saved program loads back as the very same program: random lines (every kind
// of item, pad bytes typed as U+FEFF, full-width units, lines of the full 255
// units) are stored, saved by the program file writer, read back by the program
// file reader as a load reads them and tokenized again, and every stored line must
// come back byte for byte, each from one read, its listing no longer than 255
// units. The seed is fixed; VOROVEZE_FUZZ_SEED tries others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/program_file.h"
#include "script_run.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestLine = kSourceLineSize - 1;

// One stored line: its number and its token bytes after the record header, up to
// and including the end mark.
struct StoredLine {
  std::uint16_t number;
  std::vector<std::uint8_t> tokens;
  bool operator==(const StoredLine&) const = default;
  // Whether the line holds no item: stored from the console, it deletes its number.
  bool Bare() const {
    return std::all_of(tokens.begin(), tokens.end(),
                       [](std::uint8_t b) { return b == ' ' || b == '\t' || b == kTokPad || b == kTokEol; });
  }
};

std::vector<StoredLine> StoredLines(const Interpreter& interpreter) {
  std::vector<StoredLine> lines;
  const auto area = interpreter.ProgramArea();
  for (std::size_t at = 0; at + 4 <= interpreter.ProgramSize();) {
    const std::uint16_t number = ReadU16(&area[at]);
    const std::size_t length = ReadU16(&area[at + 2]);
    if (number == 0 || length < 5) break;
    lines.push_back({number, {area.begin() + at + 4, area.begin() + at + length}});
    at += length;
  }
  return lines;
}

// The token line just tokenized as a stored line, when it is a numbered one.
std::optional<StoredLine> AsStoredLine(std::span<const std::uint8_t> tokens) {
  if (tokens[0] != kTokPad || tokens[1] != kTokDecimal) return std::nullopt;
  const std::uint8_t* end = SkipToEndOfLine(tokens.data() + 4, tokens.data() + tokens.size());
  return StoredLine{ReadU16(&tokens[2]), {tokens.begin() + 4, tokens.begin() + (end - tokens.data()) + 1}};
}

std::string Printable(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F && unit != '\\')
      out += static_cast<char>(unit);
    else {
      char code[16];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(unit));
      out += code;
    }
  }
  return out;
}

// Random source lines that tokenize as numbered lines: each piece is kept only
// when the line still tokenizes with it, so that lines are rich and valid.
class LineMaker {
public:
  LineMaker(unsigned seed, Interpreter& interpreter) : random_(seed), interpreter_(interpreter) {}

  std::u16string Line() {
    std::u16string line = Number();
    const bool full = Pick(3) == 0;
    const std::size_t target = full ? kLongestLine : 1 + Pick(kLongestLine);
    for (int tries = 0; tries < 400 && line.size() < target; ++tries) {
      if (Pick(12) == 0) { // a comment ends the line, here filling it up to the target
        std::u16string comment = Pick(2) == 0 ? u"'" : Cased(u"rem");
        while (line.size() + comment.size() < target) comment += TextUnit(false);
        if (Fits(line + comment, target)) return line + comment;
        continue;
      }
      const std::u16string candidate = line + Piece();
      if (Fits(candidate, target)) line = candidate;
    }
    // Units that always tokenize fill a line meant to be full.
    static const char16_t kFillers[] = {u' ', u'\t', u':', 0xFEFF, 0x3000, 0xFF1A};
    while (full && line.size() < target) line += kFillers[Pick(std::size(kFillers))];
    return line;
  }

private:
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  bool Fits(const std::u16string& line, std::size_t target) {
    return line.size() <= target && interpreter_.Tokenize(line, true);
  }

  // Full-width forms of ASCII read as ASCII outside strings and comments.
  char16_t Wide(char16_t c) {
    if (c == u' ') return Pick(4) == 0 ? char16_t{0x3000} : c;
    return c > 0x20 && c < 0x7F && Pick(6) == 0 ? static_cast<char16_t>(c + 0xFEE0) : c;
  }
  std::u16string Widened(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) out += Wide(c);
    return out;
  }
  std::u16string Cased(std::u16string_view word) {
    std::u16string out;
    for (const char16_t c : word) out += Wide(Pick(3) == 0 ? static_cast<char16_t>(c - 32) : c);
    return out;
  }
  std::u16string Digits(unsigned value, unsigned base) {
    std::u16string out;
    do {
      const unsigned d = value % base;
      out.insert(out.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : (Pick(2) ? u'a' : u'A') + d - 10));
      value /= base;
    } while (value != 0);
    return out;
  }

  std::u16string Number() {
    std::u16string number = Pick(8) == 0 ? u"\uFEFF" : u"";
    if (Pick(6) == 0) number += u"0";
    number += Widened(Digits(1 + static_cast<unsigned>(Pick(32767)), 10));
    return number + (Pick(3) != 0 ? u" " : u"");
  }

  // A unit of a string literal (no quote) or of comment text; neither holds an
  // LF, which no console line or file line can carry.
  char16_t TextUnit(bool inString) {
    static const char16_t kUnits[] = {u'a',   u'Z',   u'0',   u'x',   u' ',   u'\t',  u'%',   u's',
                                      u'\'',  u'\r',  0x0003, 0xFEFF, 0x3000, 0xFF02, 0xFF58, 0x00E9,
                                      0x8A9E, 0xD83D, 0xDE00, 0xDC00, 0xFFFF, 0x000D, u'"'};
    for (;;) {
      const char16_t unit = Pick(4) == 0 ? kUnits[Pick(std::size(kUnits))] : static_cast<char16_t>(0x20 + Pick(0x5F));
      if (unit == u'"' && inString) continue;
      if (unit == u'\r' && !inString) continue; // a comment ends at a carriage return
      return unit;
    }
  }

  std::u16string Piece() {
    static const char16_t* const kKeywords[] = {
        u"if",        u"print",   u"locate", u"cls",    u"goto",  u"gosub", u"return", u"for",    u"next",
        u"end",       u"break",   u"new",    u"list",   u"run",   u"cont",  u"save",   u"load",   u"merge",
        u"randomize", u"exit",    u"debug",  u"waitms", u"width", u"tron",  u"troff",  u"orient", u"fcolor",
        u"bcolor",    u"console", u"graph",  u"gcls",   u"pset",  u"and",   u"or",     u"xor",    u"not",
        u"waitchar",  u"waitkey", u"rnd",    u"abs",    u"tick",  u"input", u"key",    u"pointr", u"pointg",
        u"pointb",    u"then",    u"chr",    u"to",     u"step"};
    switch (Pick(10)) {
    case 0: return Cased(kKeywords[Pick(std::size(kKeywords))]);
    case 1: { // a decimal constant, leading zeros and all
      std::u16string zeros(Pick(4) == 0 ? 1 + Pick(3) : 0, u'0');
      const unsigned value = Pick(4) == 0 ? 0 : static_cast<unsigned>(Pick(32768));
      return Widened(zeros + Digits(value, 10));
    }
    case 2: { // a hexadecimal constant: bare, short, long, with leading zeros
      std::u16string digits;
      for (std::size_t n = Pick(7); n > 0; --n) digits += Digits(static_cast<unsigned>(Pick(16)), 16);
      return Widened(u"0") + (Pick(6) == 0 ? char16_t{0xFF58} : u'x') + Widened(digits);
    }
    case 3: {
      std::u16string text = Pick(6) == 0 ? u"\uFF02" : u"\"";
      for (std::size_t n = Pick(12); n > 0; --n) text += TextUnit(true);
      return text + u"\"";
    }
    case 4: return std::u16string(1, Wide(static_cast<char16_t>((Pick(2) ? u'a' : u'A') + Pick(26))));
    case 5: return u"\uFEFF";
    case 6: return std::u16string(1, Pick(2) ? u'x' : u'X');
    case 7: return Pick(2) ? u" " : u"\t";
    default: { // any other character that stands as itself
      static const std::u16string_view kSigns = u"!#$%&()*+,-./:;<=>?@[\\]^_`{|}~\x7F";
      return std::u16string(1, Wide(kSigns[Pick(kSigns.size())]));
    }
    }
  }

  std::mt19937 random_;
  Interpreter& interpreter_;
};

unsigned Seed() {
  const char* text = std::getenv("VOROVEZE_FUZZ_SEED");
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261220u;
}

TEST(ListingRoundTrip, RandomProgramsSaveAndLoadBackByteForByte) {
  const unsigned seed = Seed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VOROVEZE_FUZZ_SEED)");
  testing::TemporaryFolder folder;
  const fs::path file = folder / "trip.qm";
  testing::ScriptRun stored;
  LineMaker maker(seed, *stored.interpreter);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Interpreter& interpreter = *stored.interpreter;
    interpreter.NewProgram();
    std::vector<std::u16string> sources;
    // Half the rounds store as the console does (in order, a bare number being a
    // deletion), half append as a load does (in file order, every line kept).
    const bool appending = round % 2 == 1;
    for (int n = 0; n < 12; ++n) {
      const std::u16string source = maker.Line();
      ASSERT_TRUE(interpreter.Tokenize(source, true)) << Printable(source);
      if (appending)
        interpreter.AppendLine();
      else if (!AsStoredLine(interpreter.TokenLine())->Bare())
        interpreter.StoreLine();
      sources.push_back(source);
    }
    ASSERT_FALSE(interpreter.StopFlag());
    const std::vector<StoredLine> expected = StoredLines(interpreter);
    auto context = [&] {
      std::string text = "source lines:";
      for (const auto& source : sources) text += "\n  " + Printable(source);
      return text;
    };

    // Every listed line fits one line of source.
    const std::u16string listing = stored.Listing();
    std::size_t lineCount = 0;
    for (std::size_t at = 0; at < listing.size(); ++lineCount) {
      const std::size_t end = listing.find(u"\r\n", at);
      ASSERT_NE(end, std::u16string::npos);
      ASSERT_LE(end - at, kLongestLine) << Printable(listing.substr(at, end - at)) << "\n" << context();
      at = end + 2;
    }
    ASSERT_EQ(lineCount, expected.size()) << context();

    platform::PosixFileSystem files;
    platform::Opened<platform::FileReplacement> replacement = files.OpenToReplace(file.string());
    ASSERT_TRUE(replacement.file) << replacement.failure;
    ProgramFileWriter writer(std::move(replacement.file));
    ASSERT_TRUE(writer.Write(u"\uFEFF") && interpreter.ListLines(&writer, 1, 32767) && writer.Commit());

    // Read back as a load reads: one read per line, its line feed removed.
    testing::ScriptRun loaded;
    platform::Opened<platform::FileReader> opened = files.OpenToRead(file.string());
    ASSERT_TRUE(opened.file) << opened.failure;
    ProgramFileReader reader(std::move(opened.file));
    std::array<char16_t, kSourceLineSize> line{};
    std::vector<StoredLine> reread;
    while (reader.ReadLine(line)) {
      std::u16string text(line.data());
      ASSERT_FALSE(text.empty());
      if (text.back() == u'\n') text.pop_back();
      ASSERT_TRUE(loaded.interpreter->Tokenize(text, true)) << Printable(text) << "\n" << context();
      const auto tokens = loaded.interpreter->TokenLine();
      std::optional<StoredLine> numbered = AsStoredLine(tokens);
      // A listed line of 254 or 255 units leaves its line end to a read of its own.
      if (!numbered) {
        ASSERT_TRUE(text == u"\r" || text.empty()) << "a line was split: " << Printable(text) << "\n" << context();
        continue;
      }
      reread.push_back(*numbered);
    }
    ASSERT_EQ(reread.size(), expected.size()) << context();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(reread[i], expected[i]) << "line " << expected[i].number << " came back different\n" << context();
    }
  }
}

} // namespace
} // namespace vz
