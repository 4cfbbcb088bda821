// The compiled form of stored expressions must compute exactly what reading the
// token bytes computes: the same values, the same first error message, and the
// same place where the reading stops. Random expressions are run as programs both
// ways and the transcripts compared.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "tests/support/files.h"

namespace vz {
namespace {

class TranscriptRecorder final : public NullSurface, public UiPort {
public:
  void Transcript(char16_t unit, bool) override { text += unit; }

  void PostInputRequest(InputKind) override { Finish(); } // a program here never asks
  void PostChar(char16_t) override {}
  void PostClose() override { Finish(); }

  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_; });
  }
  std::u16string text;

private:
  void Finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
};

// Writes a program file: UTF-16LE with a byte-order mark and CR LF line ends.
void WriteProgram(const std::filesystem::path& path, const std::string& text) {
  testing::WriteBytes(path, testing::ProgramFileBytes(text));
}

std::u16string RunProgram(const std::filesystem::path& path, bool compiled) {
  TranscriptRecorder recorder;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session(recorder, recorder, services, files);
  session.interpreter.UseCompiledCode(compiled);
  const std::string name = path.string();
  session.StartScript(std::u16string(name.begin(), name.end()));
  recorder.Wait();
  session.Stop();
  return recorder.text;
}

// Random expressions over the whole compiled subset, with the odd malformed one.
class ExpressionMaker {
public:
  explicit ExpressionMaker(unsigned seed) : random_(seed) {}

  std::string Expression(int depth) {
    std::string text = Operand(depth);
    const int count = Pick(3);
    for (int i = 0; i < count; ++i) {
      text += Operator();
      text += Operand(depth);
    }
    return text;
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Operand(int depth) {
    static const char* const kConstants[] = {"0", "1", "2", "7", "255", "32767", "0xFFFF", "0x8000", "300", "3"};
    std::string text;
    switch (depth > 0 ? Pick(9) : Pick(4)) {
    case 0: text += "ABCab"[Pick(5)]; break;
    case 1:
    case 2: text += kConstants[Pick(10)]; break;
    case 3: text += Pick(2) ? " C" : "- 5"; break;
    case 4:
      text += '(';
      text += Expression(depth - 1);
      if (Pick(20)) text += ')';
      break;
    case 5:
      text += "@(";
      text += Expression(depth - 1);
      text += Pick(2) ? ')' : ']';
      break;
    case 6:
      text += Pick(2) ? "-" : "not ";
      text += Operand(depth - 1);
      break;
    case 7:
      text += "abs ";
      text += Operand(depth - 1);
      break;
    default: text += Pick(10) ? Operand(depth - 1) : std::string("rnd 5"); break;
    }
    return text;
  }
  std::string Operator() {
    static const char* const kOperators[] = {"+",  "-", "*",   "/", " and ", " or ", " xor ", "=",
                                             "<>", "<", "< =", ">", ">=",    "><",   "=<",    " "};
    return kOperators[Pick(16)];
  }
  std::mt19937 random_;
};

TEST(ExpressionCache, CompiledExpressionsAgreeWithTheTokenReader) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vz-expr-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // VOROVEZE_FUZZ_SEED runs other expressions than the usual ones.
  const char* seedText = std::getenv("VOROVEZE_FUZZ_SEED");
  ExpressionMaker maker(seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261220u);
  for (int round = 0; round < 300; ++round) {
    std::string program = "10 A=1234:B=-3:C=0:a=9:b=-32768:@(0)=77:@(1)=-2:@(2)=5\n";
    // Each expression is printed twice: once where the statement reads it, and once
    // inside a line that goes on after it, so that the end of each is checked too.
    for (int line = 0; line < 8; ++line) {
      const std::string e = maker.Expression(3);
      program += std::to_string(20 + 10 * line) + " print " + e + "\n";
      program += std::to_string(25 + 10 * line) + " X=" + e + ":print X;\"|\";\n";
    }
    const std::filesystem::path file = folder / "expr.qm";
    WriteProgram(file, program);
    const std::u16string read = RunProgram(file, false);
    const std::u16string compiled = RunProgram(file, true);
    ASSERT_EQ(read, compiled) << "program:\n" << program;
  }
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vz
