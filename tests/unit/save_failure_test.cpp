// save never destroys the previous file: a write that fails (here, a file size
// limit of the process) leaves the old file byte for byte, no temporary file
// behind, the message "Save Error in 0" and the file name as it was; a save that
// succeeds replaces the file and keeps its permission bits.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "script_run.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFileBytes;
using testing::ReadBytes;
using testing::TemporaryFolder;

// Lines with long comments: 200 of them fill most of the program area, and their
// listing is about 44 KB, far more than a file stream buffers.
std::vector<std::u16string> Program(int lineCount) {
  std::vector<std::u16string> lines;
  for (int n = 1; n <= lineCount; ++n) {
    lines.push_back(vz::DecodeUtf8(std::to_string(n * 10) + " rem ") +
                    std::u16string(100, static_cast<char16_t>(u'a' + n % 26)));
  }
  return lines;
}

struct Outcome {
  int status = -1;
  std::u16string printed;
  std::u16string fileName;
};

void PutText(std::string& out, std::u16string_view text) {
  const std::uint32_t size = static_cast<std::uint32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

bool TakeText(std::string_view& in, std::u16string& text) {
  std::uint32_t size = 0;
  if (in.size() < sizeof size) return false;
  std::memcpy(&size, in.data(), sizeof size);
  in.remove_prefix(sizeof size);
  if (in.size() < size * sizeof(char16_t)) return false;
  text.resize(size);
  std::memcpy(text.data(), in.data(), size * sizeof(char16_t));
  in.remove_prefix(size * sizeof(char16_t));
  return true;
}

// Runs `script` in a child process whose files cannot grow beyond `limit` bytes
// (a write past it fails instead of raising a signal); nothing when the child
// did not report back.
std::optional<Outcome> RunWithFileSizeLimit(const fs::path& script, std::optional<rlim_t> limit) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipeFds[0]);
    if (limit) {
      const rlimit size{*limit, *limit};
      ::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(3);
    }
    testing::ScriptRun run;
    const int status = run.Run(script);
    std::string report(reinterpret_cast<const char*>(&status), sizeof status);
    PutText(report, run.Printed());
    PutText(report, run.interpreter->CurrentFileName());
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(pipeFds[1], report.data() + done, report.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int childStatus = 0;
  while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {}
  if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) return std::nullopt;
  Outcome outcome;
  std::string_view in = report;
  if (in.size() < sizeof outcome.status) return std::nullopt;
  std::memcpy(&outcome.status, in.data(), sizeof outcome.status);
  in.remove_prefix(sizeof outcome.status);
  if (!TakeText(in, outcome.printed) || !TakeText(in, outcome.fileName)) return std::nullopt;
  return outcome;
}

mode_t PermissionBits(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A folder with the user's old.qm (permission bits `mode`) and prog.qm, a script
// that loads a program of `lineCount` lines and then saves it over old.qm.
struct SaveOverOldFile {
  SaveOverOldFile(mode_t mode, int lineCount) {
    testing::WriteBytes(oldFile, oldBytes);
    ::chmod(oldFile.c_str(), mode);
    std::vector<std::u16string> lines = Program(lineCount);
    lines.push_back(u"save \"" + vz::DecodeUtf8(oldFile.string()) + u"\"");
    testing::WriteBytes(script, ProgramFileBytes(lines));
  }

  TemporaryFolder folder;
  const fs::path oldFile = folder / "old.qm";
  const fs::path script = folder / "prog.qm";
  const std::string oldBytes = ProgramFileBytes({u"10 print \"the user's old version\""});
};

struct Failure {
  const char* name;
  int lineCount;
  rlim_t limit;
};

class FailingSave : public ::testing::TestWithParam<Failure> {};

TEST_P(FailingSave, KeepsTheOldFileAndTheNameAndLeavesNoTemporary) {
  SaveOverOldFile files(0640, GetParam().lineCount);
  const auto outcome = RunWithFileSizeLimit(files.script, GetParam().limit);
  ASSERT_TRUE(outcome) << "the child process did not report";

  EXPECT_EQ(outcome->printed, u"Save Error in 0\a\n");
  EXPECT_EQ(outcome->status, 1);
  EXPECT_EQ(outcome->fileName, vz::DecodeUtf8(files.script.string())) << "the name of the failed save was taken";
  EXPECT_EQ(ReadBytes(files.oldFile), files.oldBytes) << "the old file was changed";
  EXPECT_EQ(PermissionBits(files.oldFile), 0640u);
  EXPECT_EQ(files.folder.Names(), (std::vector<std::string>{"old.qm", "prog.qm"}))
      << "a temporary file was left behind";
}

// The first write fails; a write fails after several succeeded; every write goes
// to the stream's buffer and only the final flush fails.
INSTANTIATE_TEST_SUITE_P(FileSizeLimits, FailingSave,
                         ::testing::Values(Failure{"NothingWritten", 200, 0}, Failure{"PartWritten", 200, 20000},
                                           Failure{"FinalFlush", 1, 10}),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

class SucceedingSave : public ::testing::TestWithParam<mode_t> {};

TEST_P(SucceedingSave, ReplacesTheFileAndKeepsItsPermissionBits) {
  const mode_t mode = GetParam();
  SaveOverOldFile files(mode, 200);
  const auto outcome = RunWithFileSizeLimit(files.script, std::nullopt);
  ASSERT_TRUE(outcome) << "the child process did not report";

  EXPECT_EQ(outcome->printed, u"");
  EXPECT_EQ(outcome->status, 0);
  EXPECT_EQ(outcome->fileName, vz::DecodeUtf8(files.oldFile.string()));
  EXPECT_EQ(ReadBytes(files.oldFile), ProgramFileBytes(Program(200)));
  EXPECT_EQ(PermissionBits(files.oldFile), mode);
  EXPECT_EQ(files.folder.Names(), (std::vector<std::string>{"old.qm", "prog.qm"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, SucceedingSave, ::testing::Values(0640, 0755, 0600));

// A name that is a symbolic link saves into the file it points to; the link stays.
TEST(SaveThroughLink, WritesTheFileTheLinkPointsTo) {
  testing::TemporaryFolder folder;
  const std::string oldBytes = ProgramFileBytes({u"10 print \"old\""});
  testing::WriteBytes(folder / "target.qm", oldBytes);
  std::filesystem::create_symlink("target.qm", folder / "link.qm");
  const std::u16string link = vz::DecodeUtf8((folder / "link.qm").string());
  testing::WriteBytes(folder / "prog.qm", ProgramFileBytes({u"10 print \"new\"", u"save \"" + link + u"\""}));

  testing::ScriptRun run;
  run.Run(folder / "prog.qm");
  EXPECT_EQ(run.Printed(), u"new\n"); // saved while loading, printed when run
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.qm"));
  EXPECT_EQ(ReadBytes(folder / "target.qm"), ProgramFileBytes({u"10 print \"new\""}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.qm", "prog.qm", "target.qm"}));
}

} // namespace
} // namespace vz
