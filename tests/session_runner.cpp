// Runs the session tests: each case starts the voroveze program in a fresh
// folder with the given arguments, feeds it the given standard input and compares
// its standard output (exactly, byte for byte), its exit status and any files it
// was expected to write.
//
//   session_tests SESSIONS_FOLDER VOROVEZE_BINARY [--headless-modes] [gtest options]
//
// With --headless-modes only the cases of the headless modes run (arguments that
// begin with --batch, run or list, standard input no terminal); the others are
// listed and reported as skipped. A build of the headless launcher alone, for
// another machine (WebAssembly under node), is tested with it.
//
// Every SESSIONS_FOLDER/*.session file holds one or more cases. Lines before the
// first case are comments.
//
//   === name of the case
//   --- args run prog.qm          the arguments (default --batch); "..." groups words,
//                                 \ takes the next character as it is
//   --- status 1                  the expected exit status (default 0)
//   --- timeout 20                seconds before the case fails as hung (default 10)
//   --- tty                       standard input is a terminal (in its normal line
//                                 mode, so the input holds no control characters)
//   --- file prog.qm              body: a text file created first, UTF-16LE with a
//                                 byte-order mark and CR LF line ends
//   --- rawfile data.bin          body: a file created first, exactly these bytes
//   --- input                     body: standard input (default: none)
//   --- output                    body: the expected standard output (without
//                                 it, standard output is not compared)
//   --- errors                    body: the expected standard error, the same way
//   --- outfile saved.qm          body: a file the session must leave, compared as
//                                 a `file` body is written
//   --- rawoutfile saved.bin      body: the same, exact bytes
//
// A body is the lines up to the next `---` or `===` line; each line ends with LF
// (CR LF in `file` and `outfile` bodies), and empty lines at the end of a body
// are dropped. Escapes in bodies:
//   \a 7   \b 8   \t 9   \n 10   \f 12   \r 13   \e 27   \0 0   \\ backslash
//   \xHH   a byte (in `file` and `outfile` bodies: the code unit U+00HH)
//   \u{H...} a code point, as UTF-8 (in `file` and `outfile` bodies: the code
//            unit or pair; there a lone surrogate is allowed)
//   \c     at the end of a line: no line end after it
//   \&     nothing (e.g. a line of its own to keep an empty last line)
//   \- \=  a - or = (for body lines that would start a directive)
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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "headless/utf8.h"
#include "tests/support/child_run.h"

namespace {

namespace fs = std::filesystem;

// --- the case format -------------------------------------------------------------

enum class BodyKind { Bytes, Text }; // Text: UTF-16LE file content

struct CaseFile {
  std::string name;
  std::string bytes;
};

struct SessionCase {
  std::string name;
  std::string source; // file:line of the === line
  int line = 0;
  std::vector<std::string> args{"--batch"};
  int status = 0;
  int timeoutSeconds = 10;
  bool tty = false; // standard input is a terminal
  std::vector<CaseFile> files;
  std::vector<CaseFile> expectedFiles;
  std::string input;
  std::optional<std::string> output;
  std::optional<std::string> errors;
  std::string error; // why the case could not be read
};

void AppendUnit16(std::uint32_t unit, std::string& out) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

void AppendCodePoint(std::uint32_t cp, BodyKind kind, std::string& out) {
  if (kind == BodyKind::Bytes) {
    vz::headless::AppendUtf8(cp, out);
  } else if (cp >= 0x10000) {
    AppendUnit16(0xD800 + ((cp - 0x10000) >> 10), out);
    AppendUnit16(0xDC00 + ((cp - 0x10000) & 0x3FF), out);
  } else {
    AppendUnit16(cp, out);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts one body line with its escapes; returns false with a message on a bad
// escape. `lineEnd` is cleared by a final \c.
bool ConvertLine(const std::string& line, BodyKind kind, std::string& out, bool& lineEnd, std::string& error) {
  lineEnd = true;
  std::string plain; // unescaped UTF-8 waiting to be converted
  auto flushPlain = [&] {
    if (kind == BodyKind::Bytes) {
      out += plain;
    } else {
      for (char16_t unit : vz::headless::DecodeUtf8(plain)) AppendUnit16(unit, out);
    }
    plain.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      plain.push_back(line[i]);
      continue;
    }
    if (i + 1 >= line.size()) {
      error = "a lone backslash at the end of a line (write \\\\)";
      return false;
    }
    const char e = line[++i];
    static const std::map<char, std::uint32_t> kSimple = {{'a', 7},     {'b', 8},   {'t', 9},  {'n', 10},
                                                          {'f', 12},    {'r', 13},  {'e', 27}, {'0', 0},
                                                          {'\\', '\\'}, {'-', '-'}, {'=', '='}};
    flushPlain();
    if (auto simple = kSimple.find(e); simple != kSimple.end()) {
      AppendCodePoint(simple->second, kind, out);
    } else if (e == 'x') {
      const int high = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
      const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
      if (high < 0 || low < 0) {
        error = "\\x needs two hex digits";
        return false;
      }
      i += 2;
      const int value = high * 16 + low;
      if (kind == BodyKind::Bytes) {
        out.push_back(static_cast<char>(value));
      } else {
        AppendUnit16(static_cast<std::uint32_t>(value), out);
      }
    } else if (e == 'u') {
      const auto close = line.find('}', i);
      if (i + 1 >= line.size() || line[i + 1] != '{' || close == std::string::npos || close == i + 2) {
        error = "\\u needs {hex digits}";
        return false;
      }
      std::uint32_t cp = 0;
      for (std::size_t k = i + 2; k < close; ++k) {
        const int digit = HexValue(line[k]);
        if (digit < 0 || cp > 0x10FFFF) {
          error = "bad hex digits in \\u{...}";
          return false;
        }
        cp = cp * 16 + static_cast<std::uint32_t>(digit);
      }
      if (cp > 0x10FFFF || (kind == BodyKind::Bytes && cp >= 0xD800 && cp <= 0xDFFF)) {
        error = "\\u{...} out of range (write surrogate bytes with \\x)";
        return false;
      }
      AppendCodePoint(cp, kind, out);
      i = close;
    } else if (e == 'c' && i + 1 == line.size()) {
      lineEnd = false;
    } else if (e == '&') {
      // nothing
    } else {
      error = std::string("unknown escape \\") + e;
      return false;
    }
  }
  flushPlain();
  return true;
}

std::string ConvertBody(const std::vector<std::string>& lines, BodyKind kind, std::string& error) {
  std::size_t count = lines.size();
  while (count > 0 && lines[count - 1].empty()) --count;
  std::string out;
  if (kind == BodyKind::Text) out += "\xFF\xFE";
  for (std::size_t i = 0; i < count && error.empty(); ++i) {
    bool lineEnd = true;
    if (!ConvertLine(lines[i], kind, out, lineEnd, error)) break;
    if (lineEnd) out += kind == BodyKind::Text ? std::string("\r\0\n\0", 4) : std::string("\n");
  }
  return out;
}

std::vector<std::string> SplitWords(const std::string& text, std::string& error) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      word.push_back(text[++i]);
      inWord = true;
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (quoted) error = "unbalanced quote in args";
  if (inWord) words.push_back(word);
  return words;
}

std::vector<SessionCase> ReadSessionFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::vector<SessionCase> cases;
  std::string text;
  int number = 0;
  // The body being read: its directive, argument and lines.
  std::string directive, argument;
  std::vector<std::string> body;
  bool inBody = false;

  auto finishBody = [&] {
    if (!inBody || cases.empty()) return;
    SessionCase& c = cases.back();
    const BodyKind kind = directive == "file" || directive == "outfile" ? BodyKind::Text : BodyKind::Bytes;
    std::string bytes = ConvertBody(body, kind, c.error);
    if (directive == "input")
      c.input = std::move(bytes);
    else if (directive == "output")
      c.output = std::move(bytes);
    else if (directive == "errors")
      c.errors = std::move(bytes);
    else if (directive == "file" || directive == "rawfile")
      c.files.push_back({argument, std::move(bytes)});
    else
      c.expectedFiles.push_back({argument, std::move(bytes)});
    body.clear();
    inBody = false;
  };

  while (std::getline(stream, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.rfind("=== ", 0) == 0) {
      finishBody();
      SessionCase c;
      c.name = text.substr(4);
      c.source = path.string() + ":" + std::to_string(number);
      c.line = number;
      cases.push_back(std::move(c));
      continue;
    }
    if (cases.empty()) continue; // comments before the first case
    if (text.rfind("--- ", 0) == 0) {
      finishBody();
      SessionCase& c = cases.back();
      std::string rest = text.substr(4);
      const auto space = rest.find(' ');
      directive = rest.substr(0, space);
      if (!directive.empty() && directive.back() == ':') directive.pop_back();
      argument = space == std::string::npos ? "" : rest.substr(space + 1);
      argument.erase(0, argument.find_first_not_of(' '));
      if (directive == "args") {
        c.args = SplitWords(argument, c.error);
      } else if (directive == "status" || directive == "timeout") {
        char* end = nullptr;
        const long value = std::strtol(argument.c_str(), &end, 10);
        if (argument.empty() || *end != '\0') c.error = "--- " + directive + " needs a number";
        (directive == "status" ? c.status : c.timeoutSeconds) = static_cast<int>(value);
      } else if (directive == "tty") {
        c.tty = true;
      } else if (directive == "input" || directive == "output" || directive == "errors") {
        inBody = true;
      } else if (directive == "file" || directive == "rawfile" || directive == "outfile" || directive == "rawoutfile") {
        if (argument.empty() || argument.find("..") != std::string::npos || argument[0] == '/') {
          c.error = "--- " + directive + " needs a relative file name";
        }
        inBody = true;
      } else {
        c.error = "unknown directive --- " + directive + " at line " + std::to_string(number);
      }
      continue;
    }
    if (inBody) {
      body.push_back(text);
    } else if (!text.empty() && text[0] != '#') {
      cases.back().error = "text outside a body at line " + std::to_string(number);
    }
  }
  finishBody();
  return cases;
}

// --- running a case ---------------------------------------------------------------

using vz::testing::RunResult;

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream stream(path, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(stream);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

RunResult RunCase(const std::string& binary, const SessionCase& c, const fs::path& folder) {
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  return vz::testing::RunChild({argv, folder, c.input, c.tty, c.timeoutSeconds});
}

// --- reporting ----------------------------------------------------------------------

// A line for the report: control characters and bytes that are not UTF-8 escaped.
std::string Visible(const std::string& line) {
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    char hex[8];
    if (b == '\\') {
      shown += "\\\\";
    } else if (b == 9) {
      shown += "\\t";
    } else if (b == 13) {
      shown += "\\r";
    } else if (b == 27) {
      shown += "\\e";
    } else if (b < 0x20 || b == 0x7F) {
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    } else {
      shown.push_back(static_cast<char>(b));
    }
  }
  return shown;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(Visible(text.substr(start)) + "\\c"); // shown with \c: no final line feed
      break;
    }
    lines.push_back(Visible(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// The lines that differ (escaped for reading), with a little context: "-" expected, "+" actual.
std::string Diff(const std::string& expected, const std::string& actual) {
  const auto e = Lines(expected), a = Lines(actual);
  std::size_t head = 0;
  while (head < e.size() && head < a.size() && e[head] == a[head]) ++head;
  std::size_t tail = 0;
  while (tail < e.size() - head && tail < a.size() - head && e[e.size() - 1 - tail] == a[a.size() - 1 - tail]) {
    ++tail;
  }
  std::ostringstream report;
  constexpr std::size_t kContext = 3, kShown = 40;
  report << "first difference at output line " << head + 1 << "\n";
  for (std::size_t i = head > kContext ? head - kContext : 0; i < head; ++i) report << "  " << e[i] << "\n";
  auto side = [&](const std::vector<std::string>& lines, const char* mark) {
    const std::size_t end = lines.size() - tail;
    for (std::size_t i = head; i < end && i < head + kShown; ++i) report << mark << lines[i] << "\n";
    if (end > head + kShown) report << mark << "... " << end - head - kShown << " more lines\n";
  };
  side(e, "- ");
  side(a, "+ ");
  for (std::size_t i = e.size() - tail; i < e.size() && i < e.size() - tail + kContext; ++i) {
    report << "  " << e[i] << "\n";
  }
  return report.str();
}

std::string Hex(const std::string& bytes) {
  std::string shown;
  char hex[4];
  for (std::size_t i = 0; i < bytes.size() && i < 400; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
    shown += hex;
  }
  return bytes.size() > 400 ? shown + "..." : shown;
}

class SessionTest : public testing::Test {
public:
  SessionTest(std::string binary, SessionCase c) : binary_(std::move(binary)), case_(std::move(c)) {}

  void TestBody() override {
    ASSERT_TRUE(case_.error.empty()) << case_.source << ": " << case_.error;
    std::string pattern = (fs::temp_directory_path() / "vz-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    const fs::path folder = pattern;
    for (const CaseFile& file : case_.files) {
      ASSERT_TRUE(WriteBytes(folder / file.name, file.bytes)) << "cannot write " << file.name;
    }
    const RunResult result = RunCase(binary_, case_, folder);
    EXPECT_TRUE(result.failure.empty()) << case_.source << ": " << result.failure;
    if (case_.output && *case_.output != result.output) {
      ADD_FAILURE() << case_.source << ": standard output differs\n"
                    << Diff(*case_.output, result.output)
                    << (result.errors.empty() ? "" : "standard error:\n" + result.errors);
    }
    if (case_.errors && *case_.errors != result.errors) {
      ADD_FAILURE() << case_.source << ": standard error differs\n" << Diff(*case_.errors, result.errors);
    }
    EXPECT_EQ(result.status, case_.status) << case_.source << ": exit status\n"
                                           << (result.errors.empty() ? "" : "standard error:\n" + result.errors);
    for (const CaseFile& file : case_.expectedFiles) {
      const fs::path path = folder / file.name;
      if (!fs::exists(path)) {
        ADD_FAILURE() << case_.source << ": the session left no file " << file.name;
        continue;
      }
      const std::string bytes = ReadBytes(path);
      EXPECT_EQ(bytes, file.bytes) << case_.source << ": file " << file.name
                                   << " differs\nexpected: " << Hex(file.bytes) << "\nactual:   " << Hex(bytes);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

private:
  std::string binary_;
  SessionCase case_;
};

// Whether a case runs in a headless mode, which a build of the headless launcher
// alone has.
bool HeadlessMode(const SessionCase& c) {
  static const std::vector<std::string> kModes = {"--batch", "run", "list"};
  return !c.tty && !c.args.empty() && std::find(kModes.begin(), kModes.end(), c.args[0]) != kModes.end();
}

class SkippedSession : public testing::Test {
public:
  void TestBody() override { GTEST_SKIP() << "not a case of a headless mode"; }
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const bool headlessOnly = argc == 4 && std::string_view(argv[3]) == "--headless-modes";
  if (argc != 3 && !headlessOnly) {
    std::fprintf(stderr, "usage: session_tests SESSIONS_FOLDER VOROVEZE_BINARY [--headless-modes] [gtest options]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const fs::path folder = argv[1];
  const std::string binary = fs::absolute(argv[2]).string();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".session") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string suite = vz::testing::TestNameOf(file.stem().string());
    std::map<std::string, int> seen;
    for (SessionCase& c : ReadSessionFile(file)) {
      std::string name = vz::testing::TestNameOf(c.name);
      if (++seen[name] > 1) name += "_" + std::to_string(seen[name]);
      const std::string source = file.string();
      const int line = c.line;
      if (headlessOnly && !HeadlessMode(c)) {
        std::printf("skipped, not a headless mode: %s (%s:%d)\n", c.name.c_str(), source.c_str(), line);
        testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, source.c_str(), line,
                              []() -> testing::Test* { return new SkippedSession(); });
        continue;
      }
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, source.c_str(), line,
                            [binary, c]() -> testing::Test* { return new SessionTest(binary, c); });
    }
  }
  return RUN_ALL_TESTS();
}
