// What a session transcript cannot show of the voroveze process: output that
// reaches a pipe while a program still computes, the ending signals, standard
// output that cannot be written, standard descriptors that were closed, and file
// names that are not UTF-8.
//
//   process_tests VOROVEZE_BINARY [gtest options]
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string binary;

// A scratch folder for one test, removed with its content.
struct Folder : vz::testing::TemporaryFolder {
  Folder() : TemporaryFolder("vz-process") {}
};

using vz::testing::ReadBytes;
using vz::testing::WriteBytes;

// How the child's standard output is set up.
enum class Output { Pipe, DevFull, Closed, PipeWithoutReader };

struct Child {
  pid_t pid = -1;
  int out = -1; // our end of its standard output (Pipe only)
  int err = -1; // our end of its standard error

  // Reads what is there within `wait`, appending to `text`; false at the end.
  static bool ReadSome(int fd, std::string& text, std::chrono::milliseconds wait) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  // Waits for the end (killing it after `patience`); the wait status.
  int Wait(std::chrono::seconds patience = std::chrono::seconds(20)) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "voroveze did not end and was killed";
        break;
      }
      ::usleep(2000);
    }
    pid = -1;
    return status;
  }

  std::string Errors() {
    std::string text;
    while (ReadSome(err, text, std::chrono::milliseconds(200))) {}
    return text;
  }

  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (int fd : {out, err}) {
      if (fd >= 0) ::close(fd);
    }
  }
};

// Starts voroveze in `folder` with standard input from a pipe holding `input`
// (or, given `inputFrom`, opened on that path) and the given standard output.
// SIGPIPE is ignored in the child, as the session runner has it;
// `ignoreHangUp` starts it with SIGHUP ignored, as nohup does.
std::unique_ptr<Child> Start(const Folder& folder, std::vector<std::string> args, Output output,
                             const std::string& input = "", bool ignoreHangUp = false,
                             const char* inputFrom = nullptr) {
  auto child = std::make_unique<Child>();
  int outPipe[2] = {-1, -1}, errPipe[2], inPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFrom != nullptr)
    posix_spawn_file_actions_addopen(&actions, 0, inputFrom, O_RDONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  switch (output) {
  case Output::Pipe:
  case Output::PipeWithoutReader:
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    break;
  case Output::DevFull: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
  case Output::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
  }
  // Without a reader from the start: closed only after the spawn, the read end
  // would let a child that writes at once succeed.
  if (output == Output::PipeWithoutReader) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }
  posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t ignoredNone;
  sigemptyset(&ignoredNone);
  struct sigaction oldHangUp {
  }, oldPipe{}, ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &oldPipe);
  if (ignoreHangUp) ::sigaction(SIGHUP, &ignore, &oldHangUp);
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&child->pid, binary.c_str(), &actions, &attributes, argv.data(), environ);
  if (ignoreHangUp) ::sigaction(SIGHUP, &oldHangUp, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(inPipe[0]);
  ::close(errPipe[1]);
  if (outPipe[1] >= 0) ::close(outPipe[1]);
  // A child that has already ended makes this write fail with EPIPE, which must
  // not end the test process: SIGPIPE stays ignored until the input is written.
  if (!input.empty()) (void)!::write(inPipe[1], input.data(), input.size());
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  ::close(inPipe[1]);
  if (spawned != 0) {
    child->pid = -1;
    return nullptr;
  }
  child->out = outPipe[0];
  child->err = errPipe[0];
  return child;
}

// --- output while a program computes, and the ending signals ---------------------

// A program that prints a little and then computes for ever.
constexpr const char* kComputes = "10 print \"start\";\n20 goto 20\n";

struct ComputingCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string expected; // all that comes out while the program computes
};

class OutputWhileComputing : public ::testing::TestWithParam<ComputingCase> {};

// Run as a script, and run from a console session after input requests, which
// leave nothing to flush while they wait.
TEST_P(OutputWhileComputing, ReachesAPipeLongBeforeTheProgramEnds) {
  const ComputingCase& c = GetParam();
  Folder folder;
  WriteBytes(folder / "p.bas", kComputes);
  auto child = Start(folder, c.args, Output::Pipe, c.input);
  ASSERT_TRUE(child);
  std::string text;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (text.size() < c.expected.size() && Clock::now() < deadline) {
    if (!Child::ReadSome(child->out, text, std::chrono::milliseconds(20))) break;
  }
  EXPECT_EQ(text, c.expected) << "what was printed before the loop did not come out while it ran";
  EXPECT_EQ(::waitpid(child->pid, nullptr, WNOHANG), 0) << "the program should still be computing";
  ::kill(child->pid, SIGTERM);
  const int status = child->Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Sessions, OutputWhileComputing,
                         ::testing::Values(ComputingCase{"Script", {"run", "p.bas"}, "", "start"},
                                           ComputingCase{
                                               "Console",
                                               {"--batch"},
                                               "print 1\nload \"p.bas\"\nrun\n",
                                               "VoroveZE Ver 0.01\nOK\nprint 1\n1\nload \"p.bas\"\nOK\nrun\nstart"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  int signal;
  bool ignoredAtStart; // as nohup starts a program
};

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

// Output printed just before the signal is written before the process ends by
// it; a signal the process was started with ignored is still ignored.
TEST_P(EndingSignal, WritesWhatWasPrintedAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  Folder folder;
  // Many lines, then an endless loop: the signal comes while the loop runs.
  WriteBytes(folder / "p.bas", "10 for I=1 to 3000:print \"line \";I:next\n20 goto 20\n");
  auto child = Start(folder, {"run", "p.bas"}, Output::Pipe, "", c.ignoredAtStart);
  ASSERT_TRUE(child);
  std::string text;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (text.find("line 3000\n") == std::string::npos && Clock::now() < deadline) {
    if (!Child::ReadSome(child->out, text, std::chrono::milliseconds(20))) break;
  }
  ASSERT_NE(text.find("line 3000\n"), std::string::npos);
  ::kill(child->pid, c.signal);
  ::usleep(100000);
  if (c.ignoredAtStart) {
    EXPECT_EQ(::waitpid(child->pid, nullptr, WNOHANG), 0) << "an ignored signal ended the process";
    ::kill(child->pid, SIGTERM);
  }
  const int status = child->Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), c.ignoredAtStart ? SIGTERM : c.signal);
  while (Child::ReadSome(child->out, text, std::chrono::milliseconds(50))) {}
  std::string expected;
  for (int i = 1; i <= 3000; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(text, expected);
}

// An output that nobody reads (a pager left waiting, say) holds the program up,
// but never keeps it from ending on SIGTERM.
TEST(EndingSignalWithAStuckReader, StillEndsTheProcess) {
  Folder folder;
  WriteBytes(folder / "p.bas", "10 print \"more and more output\"\n20 goto 10\n");
  auto child = Start(folder, {"run", "p.bas"}, Output::Pipe);
  ASSERT_TRUE(child);
  ::usleep(300000); // the pipe is full long before
  ::kill(child->pid, SIGTERM);
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer holds a signal that comes while the program runs its own
  // code back until the next intercepted call returns; when that call is the
  // write that waits for the reader, it never does. A signal that comes during
  // the write interrupts it and lets the held one through, so there the
  // signal is sent again until the process ends.
  const auto ended = [&] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  };
  for (int tries = 0; tries < 20 && !ended(); ++tries) {
    ::usleep(250000);
    ::kill(child->pid, SIGTERM);
  }
#endif
  const int status = child->Wait(std::chrono::seconds(5));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM, false}, SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"IgnoredHangUp", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- standard output that cannot be written ----------------------------------------

struct UnwritableCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  Output output;
};

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, EndsWithStatusOneAndOneLineOnStandardError) {
  const UnwritableCase& c = GetParam();
  Folder folder;
  WriteBytes(folder / "p.bas", "10 print \"hello\"\n");
  WriteBytes(folder / "forever.bas", "10 print \"more\"\n20 goto 10\n");
  WriteBytes(folder / "pause.bas", "10 print \"hello\"\n20 for I=1 to 10:waitms 3000:next\n");
  auto child = Start(folder, c.args, c.output, c.input);
  ASSERT_TRUE(child);
  const int status = child->Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string errors = child->Errors();
  EXPECT_NE(errors.find("voroveze: cannot write standard output: "), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, UnwritableOutput,
    ::testing::Values(UnwritableCase{"RunToAFullDisk", {"run", "p.bas"}, "", Output::DevFull},
                      UnwritableCase{"RunToAClosedDescriptor", {"run", "p.bas"}, "", Output::Closed},
                      UnwritableCase{"RunToAClosedPipe", {"run", "p.bas"}, "", Output::PipeWithoutReader},
                      // A program that prints for ever does not run on.
                      UnwritableCase{"EndlessRunToAClosedPipe", {"run", "forever.bas"}, "", Output::PipeWithoutReader},
                      UnwritableCase{"EndlessRunToAFullDisk", {"run", "forever.bas"}, "", Output::DevFull},
                      // Nor does a pause that comes after the failed write.
                      UnwritableCase{"PauseToAClosedPipe", {"run", "pause.bas"}, "", Output::PipeWithoutReader},
                      UnwritableCase{"BatchToAFullDisk", {"--batch"}, "print 1\n", Output::DevFull},
                      UnwritableCase{"BatchToAClosedDescriptor", {"--batch"}, "print 1\n", Output::Closed},
                      UnwritableCase{"ScreenToAFullDisk", {"--batch", "--screen"}, "print 1\n", Output::DevFull},
                      UnwritableCase{"ListToAFullDisk", {"list", "p.bas"}, "", Output::DevFull},
                      UnwritableCase{"ListToAClosedDescriptor", {"list", "p.bas"}, "", Output::Closed},
                      UnwritableCase{"VersionToAFullDisk", {"--version"}, "", Output::DevFull},
                      UnwritableCase{"HelpToAClosedDescriptor", {"--help"}, "", Output::Closed}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that writes nothing does not fail for a closed standard output; one
// that prints fails with 1. Either way no file the program saves takes the
// closed descriptor's number, where the transcript would land in it.
TEST(ClosedOutput, FailsOnlyWhenWrittenAndNoFileTakesItsPlace) {
  struct Case {
    std::string program;
    int status;
  };
  for (const Case& c :
       {Case{"10 save \"saved.qm\"\n", 0}, Case{"10 print \"before\";:save \"saved.qm\":print \"after\"\n", 1}}) {
    Folder folder;
    WriteBytes(folder / "p.bas", c.program);
    auto child = Start(folder, {"run", "p.bas"}, Output::Closed);
    ASSERT_TRUE(child);
    const int status = child->Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.program << child->Errors();
    std::string expected = "\xFF\xFE";
    const std::string listed = c.program.substr(0, c.program.size() - 1) + "\r\n";
    for (const char ch : listed) expected += std::string{ch, '\0'};
    EXPECT_EQ(ReadBytes(folder / "saved.qm"), expected) << c.program;
  }
}

// --- standard input that cannot be read --------------------------------------------

// A folder as standard input: every mode that reads it ends with 1 and the
// reason, instead of taking it for an input that has ended.
TEST(UnreadableInput, EndsWithStatusOneAndTheReason) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--batch"}, {"--batch", "--screen"}, {"run", "p.bas"}, {"--line"}}) {
    Folder folder;
    WriteBytes(folder / "p.bas", "10 print \"asking\":a=input\n");
    auto child = Start(folder, args, Output::Pipe, "", false, folder.Path().c_str());
    ASSERT_TRUE(child);
    std::string text;
    while (Child::ReadSome(child->out, text, std::chrono::milliseconds(500))) {}
    const int status = child->Wait();
    ASSERT_TRUE(WIFEXITED(status)) << args[0];
    EXPECT_EQ(WEXITSTATUS(status), 1) << args[0];
    const std::string errors = child->Errors();
    EXPECT_NE(errors.find("voroveze: cannot read standard input: " + std::string(std::strerror(EISDIR)) + "\n"),
              std::string::npos)
        << args[0] << ": " << errors;
  }
}

// --- file names that are not UTF-8 ------------------------------------------------------

// A Latin-1 name (é as the single byte E9) runs, and a save without a name
// writes back to that very file, not to a name with U+FFFD in it.
TEST(NonUtf8Names, RunAndSaveBackToTheSameBytes) {
  Folder folder;
  const std::string name = "caf\xE9.bas";
  WriteBytes(folder / name, "10 print \"latin\"\n");
  auto script = Start(folder, {"run", name}, Output::Pipe);
  ASSERT_TRUE(script);
  std::string text;
  while (Child::ReadSome(script->out, text, std::chrono::milliseconds(500))) {}
  const int status = script->Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script->Errors();
  EXPECT_EQ(text, "latin\n");

  // voroveze FILE types run "FILE" into the console; save then writes FILE.
  auto console = Start(folder, {name}, Output::Pipe, "20 print \"saved\"\nsave\n");
  ASSERT_TRUE(console);
  text.clear();
  while (Child::ReadSome(console->out, text, std::chrono::milliseconds(500))) {}
  console->Wait();
  EXPECT_NE(text.find("latin\n"), std::string::npos) << text;
  const std::string saved = ReadBytes(folder / name);
  EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE") << "the file was not saved over";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1u) << "save made a file of another name";
}

// --- run --trace and --profile -------------------------------------------------------

struct Finished {
  std::string output, errors;
  int status = -1;
};

// Runs voroveze with `args` in `folder` to its end, both its output streams read
// as they come, so that neither can fill up and hold it.
Finished RunToEnd(const Folder& folder, const std::vector<std::string>& args, const std::string& input) {
  Finished done;
  auto child = Start(folder, args, Output::Pipe, input);
  if (!child) return done;
  bool outOpen = true, errOpen = true;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    if (outOpen) outOpen = Child::ReadSome(child->out, done.output, std::chrono::milliseconds(10));
    if (errOpen) errOpen = Child::ReadSome(child->err, done.errors, std::chrono::milliseconds(10));
  }
  const int status = child->Wait();
  done.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return done;
}

struct ToolCase {
  const char* name;
  const char* program;
  const char* input;
};

class RunTools : public ::testing::TestWithParam<ToolCase> {};

// The trace and the profile write to standard error alone: standard output and
// the exit status are those of plain run, whatever the program does.
TEST_P(RunTools, LeaveTheTranscriptAndStatusAsPlainRunHasThem) {
  Folder folder;
  WriteBytes(folder / "p.bas", GetParam().program);
  const Finished plain = RunToEnd(folder, {"run", "p.bas"}, GetParam().input);
  ASSERT_NE(plain.status, -1);
  for (const char* tool : {"--trace", "--profile"}) {
    const Finished traced = RunToEnd(folder, {"run", tool, "p.bas"}, GetParam().input);
    EXPECT_EQ(traced.output, plain.output) << tool;
    EXPECT_EQ(traced.status, plain.status) << tool;
    // What plain run says on standard error is said all the same.
    EXPECT_NE(traced.errors.find(plain.errors), std::string::npos) << tool << ":\n" << traced.errors;
    EXPECT_GT(traced.errors.size(), plain.errors.size()) << tool << ": nothing more on standard error";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RunTools,
    ::testing::Values(
        ToolCase{"Loops", "10 for I=1 to 300:S=S+I:next\n20 for J=1 to 3\n30 print J;:next:print S\n", ""},
        ToolCase{"Calls", "10 gosub 100:gosub 100:print A:end\n100 A=A+1:if A<5 then gosub 100\n110 return\n", ""},
        ToolCase{"Error", "10 print \"a\"\n20 gosub 100\n100 print 1/0\n", ""},
        ToolCase{"Input", "10 a=input\n20 k=waitkey\n30 print a*2;\" \";k\n", "21\nq\n"},
        ToolCase{"InputThatEnds", "10 print \"waiting\"\n20 a=waitchar\n", ""},
        ToolCase{"Break", "10 print \"x\":break:print \"y\"\n", ""},
        ToolCase{"Screen", "10 cls:locate 3,3:print \"at\";:tron:A=1\n20 troff\n", ""}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: process_tests VOROVEZE_BINARY [gtest options]\n");
    return 2;
  }
  binary = fs::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}
