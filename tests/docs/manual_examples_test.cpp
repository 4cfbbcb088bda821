// Runs every example of the manual and compares what voroveze prints with the
// transcript the manual shows, so that the manual cannot drift from the program.
//
//   manual_examples_test MANUAL.md VOROVEZE_BINARY [gtest options]
//
// An example is a fenced block whose info string begins with `basic`, optionally
// followed by an `input` block, and then by the `output` block it must produce;
// a `basic` block without an `output` block is an error of the manual. The words
// after `basic` choose how the example runs:
//
//   ```basic            a program file: saved as the program would save it and
//                       run with `voroveze run FILE`; standard input is the
//                       `input` block
//   ```basic console    typed at the console: the block, then the `input` block,
//                       is standard input of `voroveze --batch`; the output block
//                       is the transcript after the banner line and the first OK
//   ... screen          (with either) the final screen instead (`--screen`)
//
// The comparison is exact except that the beep (character 7), with which every
// message ends, is left out, and line ends at the very end do not count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Example {
  int line = 0;         // the line of the manual where the basic block starts
  bool console = false; // typed at the console instead of run from a file
  bool screen = false;  // compare the final screen instead of the transcript
  std::string program;
  std::string input;
  std::string output;
  std::string problem; // set when the manual itself is malformed here
};

struct Block {
  int line = 0;
  std::vector<std::string> info;
  std::string text;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The fenced blocks of a markdown text, in order.
std::vector<Block> FencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  std::optional<Block> open;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (open) {
        blocks.push_back(*open);
        open.reset();
      } else {
        open = Block{number, Words(line.substr(3)), {}};
      }
      continue;
    }
    if (open) open->text += line + "\n";
  }
  return blocks;
}

std::vector<Example> Examples(const std::string& markdown) {
  const std::vector<Block> blocks = FencedBlocks(markdown);
  std::vector<Example> examples;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    if (block.info.empty() || block.info[0] != "basic") continue;
    Example example;
    example.line = block.line;
    example.program = block.text;
    for (std::size_t w = 1; w < block.info.size(); ++w) {
      if (block.info[w] == "console")
        example.console = true;
      else if (block.info[w] == "screen")
        example.screen = true;
      else
        example.problem = "unknown word after basic: " + block.info[w];
    }
    std::size_t next = i + 1;
    if (next < blocks.size() && !blocks[next].info.empty() && blocks[next].info[0] == "input") {
      example.input = blocks[next].text;
      ++next;
    }
    if (next < blocks.size() && !blocks[next].info.empty() && blocks[next].info[0] == "output") {
      example.output = blocks[next].text;
    } else if (example.problem.empty()) {
      example.problem = "a basic block without its output block";
    }
    examples.push_back(example);
  }
  return examples;
}

// A program file as `save` writes it: UTF-16LE with the byte-order mark, CR LF.
std::string SavedProgramFile(const std::string& utf8) {
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  std::string bytes = "\xFF\xFE";
  auto unit = [&bytes](char32_t u) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  for (char32_t point : points) {
    if (point == U'\n') unit(U'\r');
    if (point >= 0x10000) {
      unit(0xD800 + ((point - 0x10000) >> 10));
      unit(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      unit(point);
    }
  }
  return bytes;
}

using vz::testing::ReadBytes;
using vz::testing::WriteBytes;

std::string WithoutTrailingLineEnds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct Outcome {
  std::string output;
  bool timedOut = false;
};

// Runs voroveze with the arguments in `folder`, standard input from a file.
Outcome RunVoroveze(const std::string& binary, const std::vector<std::string>& arguments, const fs::path& folder,
                    const std::string& input) {
  WriteBytes(folder / ".stdin", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (folder / ".stdin").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  if (spawned != 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.output = ReadBytes(folder / ".stdout");
  return outcome;
}

class ManualExample : public ::testing::Test {
public:
  ManualExample(Example example, std::string binary) : example_(std::move(example)), binary_(std::move(binary)) {}

  void TestBody() override {
    ASSERT_TRUE(example_.problem.empty()) << "manual line " << example_.line << ": " << example_.problem;
    const fs::path folder = fs::temp_directory_path() /
                            ("voroveze-manual-" + std::to_string(::getpid()) + "-" + std::to_string(example_.line));
    fs::remove_all(folder);
    fs::create_directories(folder);

    std::vector<std::string> arguments;
    std::string input = example_.input;
    std::string expected = example_.output;
    if (example_.console) {
      arguments = {"--batch"};
      input = example_.program + example_.input;
      if (!example_.screen) expected = "VoroveZE Ver 0.01\nOK\n" + expected;
    } else {
      WriteBytes(folder / "example.qm", SavedProgramFile(example_.program));
      arguments = {"run", "example.qm"};
    }
    if (example_.screen) arguments.push_back("--screen");

    Outcome outcome = RunVoroveze(binary_, arguments, folder, input);
    fs::remove_all(folder);
    ASSERT_FALSE(outcome.timedOut) << "manual line " << example_.line << ": voroveze did not end";
    std::string actual;
    for (char c : outcome.output) {
      if (c != '\a') actual.push_back(c);
    }
    EXPECT_EQ(WithoutTrailingLineEnds(expected), WithoutTrailingLineEnds(actual))
        << "the example at manual line " << example_.line << " prints otherwise";
  }

private:
  Example example_;
  std::string binary_;
};

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: manual_examples_test MANUAL.md VOROVEZE_BINARY\n");
    return 2;
  }
  const std::string manual = ReadBytes(argv[1]);
  const std::string binary = fs::absolute(argv[2]).string();
  const std::vector<Example> examples = Examples(manual);
  if (examples.empty()) {
    std::fprintf(stderr, "no examples found in %s\n", argv[1]);
    return 1;
  }
  for (const Example& example : examples) {
    const std::string name = "line_" + std::to_string(example.line);
    ::testing::RegisterTest("Manual", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [example, binary]() -> ::testing::Test* { return new ManualExample(example, binary); });
  }
  return RUN_ALL_TESTS();
}
