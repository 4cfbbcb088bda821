// Runs the language tests: BASIC program files that carry their expected output
// in comments beside the statements that print it, so that they read as examples
// of the language.
//
//   language_tests LANGUAGE_FOLDER VOROVEZE_BINARY [gtest options]
//
// Every LANGUAGE_FOLDER/*.bas file is UTF-8 text holding one or more cases. A case
// begins with a heading line  '=== what the case shows  and runs to the next
// heading; lines before the first heading describe the file. A line  '---  ends
// one run of a case and starts another under the same heading, for what cannot
// follow in one program (an error ends the program and the reading of the file).
//
// Each run is a case of its own and runs alone: its lines, exactly as they stand,
// are written at the same line numbers into a file of the same name in a fresh
// folder, every other line left empty (an empty line in a program file does
// nothing), and that file is run there with `voroveze run NAME.bas`. So whatever
// names a line of the file (the messages on standard error) names the line of the
// case. Its standard output must equal, byte for byte, the output its comments
// expect, and its exit status the one expected. Standard error is not compared
// (the script face's own tests do that); it is shown when a case fails.
//
// The expectations are comments: an apostrophe with a directive, at the end of a
// statement line or on a line of its own (an unnumbered comment line does nothing
// when the file is read, and it is not stored in the program):
//
//   print 1+2          ' expect: 3
//   ' expect: TEXT     the program prints TEXT and a line end next
//   ' error: MESSAGE   the program prints MESSAGE, the bell and a line end next;
//                      the exit status is then 1 unless a status line says otherwise
//   ' status: N        the exit status (default 0, or 1 after an error line)
//   ' input: TEXT      TEXT and a line end are typed on standard input, in order
//
// The directive runs to the end of the line; one blank after the colon is dropped.
// Escapes in TEXT: \a bell  \b backspace  \t tab  \e escape  \\ backslash  \xHH a byte
// \u{H...} a code point (as UTF-8)  and at the end of TEXT \c: no line end after it,
// so that the next expect or error continues the same printed line. A blank or tab
// at the end of TEXT is refused as invisible: write it as \x20 or \t.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "tests/support/child_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 10;

// One piece of expected output and the line of the case file that expects it.
struct Expected {
  std::string bytes;
  int line = 0;
};

struct LanguageCase {
  std::string name;
  std::string file;    // the .bas file, for messages
  int firstLine = 0;   // the heading's line in that file
  std::string program; // the case's lines, as they stand in the file
  std::vector<Expected> output;
  std::string input;
  int status = 0;
  bool statusStated = false;
  bool sawError = false;
  std::string problem; // why the case could not be read
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns a directive's TEXT into bytes followed by a line end (none after a final
// \c); returns an explanation instead when TEXT is not well formed.
std::string Unescape(const std::string& text, std::string& out) {
  if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    return "a blank or tab at the end does not show: write it as \\x20 or \\t";
  }
  bool lineEnd = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 >= text.size()) return "a lone backslash at the end (write \\\\)";
    const char e = text[++i];
    static const std::map<char, char> kSimple = {{'a', '\a'}, {'b', '\b'}, {'t', '\t'}, {'e', '\x1b'}, {'\\', '\\'}};
    if (auto simple = kSimple.find(e); simple != kSimple.end()) {
      out.push_back(simple->second);
    } else if (e == 'x') {
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return "\\x needs two hex digits";
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (e == 'u') {
      const auto close = text.find('}', i);
      if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string::npos || close == i + 2) {
        return "\\u needs {hex digits}";
      }
      std::uint32_t cp = 0;
      for (std::size_t k = i + 2; k < close; ++k) {
        const int digit = HexValue(text[k]);
        if (digit < 0 || cp > 0x10FFFF) return "bad hex digits in \\u{...}";
        cp = cp * 16 + static_cast<std::uint32_t>(digit);
      }
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "\\u{...} is not a character";
      vz::AppendUtf8(cp, out);
      i = close;
    } else if (e == 'c' && i + 1 == text.size()) {
      lineEnd = false;
    } else {
      return std::string("unknown escape \\") + e;
    }
  }
  if (lineEnd) out.push_back('\n');
  return "";
}

// Finds a directive in a line: an apostrophe, blanks, a known word and a colon.
// Gives the word and the text after the colon (one blank dropped).
bool FindDirective(const std::string& line, std::string& word, std::string& text) {
  static const char* const kWords[] = {"expect", "error", "status", "input"};
  for (std::size_t at = line.find('\''); at != std::string::npos; at = line.find('\'', at + 1)) {
    std::size_t i = at + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    for (const char* candidate : kWords) {
      const std::size_t length = std::strlen(candidate);
      if (line.compare(i, length, candidate) == 0 && i + length < line.size() && line[i + length] == ':') {
        word = candidate;
        std::size_t start = i + length + 1;
        if (start < line.size() && line[start] == ' ') ++start;
        text = line.substr(start);
        return true;
      }
    }
  }
  return false;
}

void ReadDirective(LanguageCase& c, const std::string& word, const std::string& text, int number) {
  const std::string where = "line " + std::to_string(number) + ": ";
  if (word == "status") {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') c.problem = where + "status needs a number";
    c.status = static_cast<int>(value);
    c.statusStated = true;
    return;
  }
  std::string bytes;
  if (const std::string why = Unescape(word == "error" ? text + "\\a" : text, bytes); !why.empty()) {
    c.problem = where + why;
    return;
  }
  if (word == "input") {
    c.input += bytes;
  } else {
    c.output.push_back({std::move(bytes), number});
    if (word == "error") c.sawError = true;
  }
}

std::vector<LanguageCase> ReadLanguageFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::vector<LanguageCase> cases;
  std::string raw;
  int number = 0;
  while (std::getline(stream, raw)) {
    ++number;
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool heading = line.rfind("'===", 0) == 0;
    if (heading || (line.rfind("'---", 0) == 0 && !cases.empty())) {
      LanguageCase c;
      const std::size_t start = line.find_first_not_of(' ', 4);
      c.name = !heading ? cases.back().name : start == std::string::npos ? "" : line.substr(start);
      c.file = path.filename().string();
      c.firstLine = number;
      c.program.assign(static_cast<std::size_t>(number - 1), '\n');
      cases.push_back(std::move(c));
    }
    if (cases.empty()) continue; // the file's own description
    LanguageCase& c = cases.back();
    c.program += raw + "\n";
    std::string word, text;
    if (FindDirective(line, word, text)) ReadDirective(c, word, text, number);
  }
  for (LanguageCase& c : cases) {
    if (c.sawError && !c.statusStated) c.status = 1;
  }
  return cases;
}

// --- running a case ------------------------------------------------------------

using vz::testing::RunResult;

// Runs `voroveze run FILE` in the folder, feeding it `input`.
RunResult RunProgram(const std::string& binary, const fs::path& folder, const std::string& file,
                     const std::string& input) {
  return vz::testing::RunChild({{binary, "run", file}, folder, input, false, kTimeoutSeconds});
}

// --- reporting -------------------------------------------------------------------

// Output for a message: control characters and the backslash written as the
// escapes of an expect line, a missing final line end shown as \c.
std::string Visible(const std::string& bytes) {
  std::string shown;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\') {
      shown += "\\\\";
    } else if (b == '\a') {
      shown += "\\a";
    } else if (b == '\t') {
      shown += "\\t";
    } else if (b == 0x1B) {
      shown += "\\e";
    } else if (b == '\n') {
      shown += "\n";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    } else {
      shown.push_back(ch);
    }
  }
  if (!bytes.empty() && bytes.back() != '\n') shown += "\\c";
  return shown;
}

// The printed line that holds byte `at` of `text`, from its start to its line end.
std::string LineAround(const std::string& text, std::size_t at) {
  const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1; // npos + 1 == 0
  const std::size_t end = text.find('\n', at);
  return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Where the output first differs from the expectation, as "FILE:LINE" with the
// expected and the printed line side by side.
std::string DescribeDifference(const LanguageCase& c, const std::string& actual) {
  std::string expected;
  std::vector<std::size_t> ends; // where each Expected ends in `expected`
  for (const Expected& e : c.output) {
    expected += e.bytes;
    ends.push_back(expected.size());
  }
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t at = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::ostringstream report;
  if (at == expected.size()) {
    const int line = c.output.empty() ? c.firstLine : c.output.back().line;
    report << c.file << ":" << line << ": the program printed more than expected "
           << (c.output.empty() ? "(nothing)" : "after this line") << ":\n"
           << Visible(actual.substr(at));
    return report.str();
  }
  const std::size_t piece = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
  report << c.file << ":" << c.output[piece].line << ": output differs\n"
         << "  expected: " << Visible(LineAround(expected, at))
         << (at < actual.size() ? "  printed:  " + Visible(LineAround(actual, at))
                                : std::string("  printed:  nothing more\n"));
  return report.str();
}

class LanguageTest : public testing::Test {
public:
  LanguageTest(std::string binary, LanguageCase c) : binary_(std::move(binary)), case_(std::move(c)) {}

  void TestBody() override {
    const std::string where = case_.file + ":" + std::to_string(case_.firstLine);
    ASSERT_TRUE(case_.problem.empty()) << case_.file << " (case at line " << case_.firstLine << "), " << case_.problem;
    std::string pattern = (fs::temp_directory_path() / "vz-language-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    const fs::path folder = pattern;
    {
      std::ofstream program(folder / case_.file, std::ios::binary);
      program << case_.program;
      ASSERT_TRUE(program.good()) << "cannot write the case's program file";
    }
    const RunResult result = RunProgram(binary_, folder, case_.file, case_.input);
    EXPECT_TRUE(result.failure.empty()) << where << ": " << result.failure;
    std::string expected;
    for (const Expected& e : case_.output) expected += e.bytes;
    const std::string errors = result.errors.empty() ? "" : "standard error:\n" + result.errors;
    if (expected != result.output) ADD_FAILURE() << DescribeDifference(case_, result.output) << errors;
    EXPECT_EQ(result.status, case_.status) << where << ": exit status of the case \"" << case_.name << "\"\n" << errors;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

private:
  std::string binary_;
  LanguageCase case_;
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: language_tests LANGUAGE_FOLDER VOROVEZE_BINARY [gtest options]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const fs::path folder = argv[1];
  const std::string binary = fs::absolute(argv[2]).string();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".bas") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string suite = vz::testing::TestNameOf(file.stem().string());
    std::map<std::string, int> seen;
    for (LanguageCase& c : ReadLanguageFile(file)) {
      std::string name = vz::testing::TestNameOf(c.name);
      if (const int run = ++seen[name]; run > 1) {
        name += "_run";
        name += std::to_string(run);
      }
      const std::string source = file.string();
      const int line = c.firstLine;
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, source.c_str(), line,
                            [binary, c]() -> testing::Test* { return new LanguageTest(binary, c); });
    }
  }
  return RUN_ALL_TESTS();
}
