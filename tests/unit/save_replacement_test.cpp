// How save puts a program file in place: a save killed half way leaves the old
// file as it was and no file beside it; a symbolic link that points at no file yet
// creates that file; the permission bits of a replaced file are kept and a new
// file's follow the file mode mask; with either kind of temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/program_file.h"
#include "platform/posix_file_system.h"
#include "script_run.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFileBytes;
using testing::ReadBytes;
using testing::TemporaryFolder;
using Temporary = platform::PosixFileSystem::Temporary;

mode_t PermissionBits(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

bool UnnamedFilesWorkIn(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::u16string Utf16(const fs::path& path) { return vz::DecodeUtf8(path.string()); }

// A program whose listing (about 44 KB) is far larger than a stream buffers, so
// that a save writes to its file many times.
std::vector<std::u16string> LargeProgram() {
  std::vector<std::u16string> lines;
  for (int n = 1; n <= 200; ++n) {
    lines.push_back(vz::DecodeUtf8(std::to_string(n * 10) + " rem ") + std::u16string(100, u'k'));
  }
  return lines;
}

int WaitFor(pid_t child, int options) {
  int status = 0;
  while (::waitpid(child, &status, options) < 0 && errno == EINTR) {}
  return status;
}

// --- a save killed half way -------------------------------------------------------

struct KilledCase {
  const char* name;
  bool oldFileExists;
};

class KilledSave : public ::testing::TestWithParam<KilledCase> {};

// The child loads a large program and saves it to out.qm. Its files may not grow
// past 20000 bytes, and the write that would cross that stops the child (its
// handler for the size signal stops the process) in the middle of the save; the
// test looks at the folder while it stands still, then kills it.
TEST_P(KilledSave, LeavesTheOldFileAndNoOtherFile) {
  TemporaryFolder folder;
  if (!UnnamedFilesWorkIn(folder.Path())) GTEST_SKIP() << "no unnamed files in " << folder.Path();
  const fs::path target = folder / "out.qm";
  const std::string oldBytes = ProgramFileBytes({u"10 print \"the old version\""});
  if (GetParam().oldFileExists) testing::WriteBytes(target, oldBytes);
  std::vector<std::u16string> lines = LargeProgram();
  lines.push_back(u"save \"" + Utf16(target) + u"\"");
  testing::WriteBytes(folder / "prog.qm", ProgramFileBytes(lines));
  std::vector<std::string> before = folder.Names();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    const rlimit size{20000, 20000};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction stop {};
    stop.sa_handler = [](int) { ::raise(SIGSTOP); };
    ::sigaction(SIGXFSZ, &stop, nullptr);
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(3);
    testing::ScriptRun run;
    run.Run(folder / "prog.qm");
    ::_exit(0); // only reached when the save never came to the limit
  }
  const int stopped = WaitFor(child, WUNTRACED);
  if (!WIFSTOPPED(stopped)) {
    ADD_FAILURE() << "the child ended before the save reached the size limit";
    return;
  }
  EXPECT_EQ(folder.Names(), before) << "a file of the unfinished save is visible";
  ::kill(child, SIGKILL);
  const int killed = WaitFor(child, 0);
  EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL);

  EXPECT_EQ(folder.Names(), before) << "the killed save left a file behind";
  if (GetParam().oldFileExists) { EXPECT_EQ(ReadBytes(target), oldBytes) << "the old file was changed"; }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         ::testing::Values(KilledCase{"OverAnOldFile", true}, KilledCase{"ToANewName", false}),
                         [](const ::testing::TestParamInfo<KilledCase>& info) { return std::string(info.param.name); });

// --- the writer with either kind of temporary file ------------------------------------

class Writer : public ::testing::TestWithParam<Temporary> {
protected:
  // Writes a program file of `lines` to `name`; whether it was committed.
  bool Save(const fs::path& name, const std::vector<std::u16string>& lines) {
    platform::PosixFileSystem files(GetParam());
    platform::Opened<platform::FileReplacement> opened = files.OpenToReplace(name.string());
    if (!opened.file) return false;
    ProgramFileWriter writer(std::move(opened.file));
    std::u16string text = u"\uFEFF";
    for (const auto& line : lines) text += line + u"\r\n";
    return writer.Write(text) && writer.Commit();
  }

  TemporaryFolder folder;
  const std::vector<std::u16string> program = {u"10 print \"new\""};
  const std::string programBytes = ProgramFileBytes(program);
};

TEST_P(Writer, AWriterNotCommittedLeavesTheOldFileAndNothingElse) {
  const std::string oldBytes = ProgramFileBytes({u"10 print \"old\""});
  testing::WriteBytes(folder / "old.qm", oldBytes);
  {
    platform::PosixFileSystem files(GetParam());
    platform::Opened<platform::FileReplacement> opened = files.OpenToReplace((folder / "old.qm").string());
    ASSERT_TRUE(opened.file) << opened.failure;
    ProgramFileWriter writer(std::move(opened.file));
    ASSERT_TRUE(writer.Write(std::u16string(40000, u'x')));
  }
  EXPECT_EQ(ReadBytes(folder / "old.qm"), oldBytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.qm"});
}

TEST_P(Writer, KeepsTheBitsOfTheFileItReplaces) {
  for (const mode_t mode : {0640u, 0755u, 0600u, 0604u}) {
    SCOPED_TRACE(mode);
    testing::WriteBytes(folder / "old.qm", "old");
    ASSERT_EQ(::chmod((folder / "old.qm").c_str(), mode), 0);
    ASSERT_TRUE(Save(folder / "old.qm", program));
    EXPECT_EQ(ReadBytes(folder / "old.qm"), programBytes);
    EXPECT_EQ(PermissionBits(folder / "old.qm"), mode);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.qm"});
  }
}

// The mask is the process's: each case runs in a child that sets it.
TEST_P(Writer, GivesANewFileTheBitsTheFileModeMaskLeaves) {
  for (const mode_t mask : {022u, 027u, 077u, 0u}) {
    SCOPED_TRACE(mask);
    const fs::path name = folder / ("new" + std::to_string(mask) + ".qm");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::umask(mask);
      ::_exit(Save(name, program) ? 0 : 1);
    }
    const int status = WaitFor(child, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(name), programBytes);
    EXPECT_EQ(PermissionBits(name), 0666u & ~mask);
  }
}

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links; // link name, what it points to
  std::string made;                                       // the file the save makes, or none
  std::vector<std::string> names;                         // in the folder afterwards
  std::vector<std::string> subNames;                      // in its subfolder sub
};

TEST_P(Writer, ALinkToNoFileYetMakesThatFile) {
  const LinkCase cases[] = {
      {"Relative", {{"link.qm", "made.qm"}}, "made.qm", {"link.qm", "made.qm", "sub"}, {}},
      {"IntoAFolder", {{"link.qm", "sub/made.qm"}}, "sub/made.qm", {"link.qm", "sub"}, {"made.qm"}},
      {"Absolute", {{"link.qm", (folder / "made.qm").string()}}, "made.qm", {"link.qm", "made.qm", "sub"}, {}},
      {"AChainOfLinks",
       {{"link.qm", "second.qm"}, {"second.qm", "sub/../made.qm"}},
       "made.qm",
       {"link.qm", "made.qm", "second.qm", "sub"},
       {}},
      {"RelativeToTheFolderOfEachLink",
       {{"link.qm", "sub/inner.qm"}, {"sub/inner.qm", "made.qm"}},
       "sub/made.qm",
       {"link.qm", "sub"},
       {"inner.qm", "made.qm"}},
      {"ALoopMakesNothing",
       {{"link.qm", "second.qm"}, {"second.qm", "link.qm"}},
       "",
       {"link.qm", "second.qm", "sub"},
       {}},
      {"IntoAMissingFolderMakesNothing", {{"link.qm", "missing/made.qm"}}, "", {"link.qm", "sub"}, {}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove_all(entry.path());
    fs::create_directory(folder / "sub");
    for (const auto& [link, to] : c.links) fs::create_symlink(to, folder / link);

    EXPECT_EQ(Save(folder / "link.qm", program), !c.made.empty());
    EXPECT_TRUE(fs::is_symlink(folder / "link.qm")) << "the link was replaced";
    if (!c.made.empty()) {
      EXPECT_EQ(ReadBytes(folder / c.made), programBytes);
      EXPECT_FALSE(fs::is_symlink(folder / c.made));
    }
    EXPECT_EQ(folder.Names(), c.names);
    std::vector<std::string> subNames;
    for (const auto& entry : fs::directory_iterator(folder / "sub")) subNames.push_back(entry.path().filename());
    std::sort(subNames.begin(), subNames.end());
    EXPECT_EQ(subNames, c.subNames);
  }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, Writer, ::testing::Values(Temporary::UnnamedWherePossible, Temporary::Named),
                         [](const ::testing::TestParamInfo<Temporary>& info) {
                           return std::string(info.param == Temporary::Named ? "Named" : "Unnamed");
                         });

// --- hidden copies left by saves that were killed -------------------------------

// Saves `bytes` to `target` through the file system; the failure, or empty.
std::string Replace(platform::FileSystem& files, const fs::path& target, const std::string& bytes) {
  platform::Opened<platform::FileReplacement> opened = files.OpenToReplace(target.string());
  if (!opened.file) return "open: " + opened.failure;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!opened.file->Write(std::span(data, bytes.size())) || !opened.file->Commit())
    return "save: " + opened.file->Failure();
  return {};
}

// The hidden names in the folder: what a save's temporary files are called.
std::vector<std::string> HiddenNames(const TemporaryFolder& folder) {
  std::vector<std::string> names = folder.Names();
  std::erase_if(names, [](const std::string& name) { return name.empty() || name[0] != '.'; });
  return names;
}

// What may stand beside a target when it is saved again: only the regular files
// of this user named as the writer names its temporary files, which no writer
// holds, are removed.
TEST_P(Writer, RemovesTheCopiesAKilledSaveLeftAndNothingElse) {
  const std::string left = "left behind";
  struct Entry {
    std::string name;
    bool removed;
  };
  std::vector<Entry> entries = {
      {".out.qm.Ab3dE9", true},   {".out.qm.zzzzzz", true},  {".out.qm.Ab3dE", false},
      {".out.qm.Ab3dE9x", false}, {".out.qm.Ab-dE9", false}, {".other.qm.Ab3dE9", false},
      {"out.qm.Ab3dE9", false},   {".out.qmAb3dE9", false},  {".out.qm.Ab3dE9.qm", false},
  };
  for (const Entry& entry : entries) testing::WriteBytes(folder / entry.name, left);
  // A link of the pattern stays, and so does the file it points to; so do a
  // folder of the pattern and a copy in another folder.
  testing::WriteBytes(folder / "pointed.qm", left);
  fs::create_symlink("pointed.qm", folder / ".out.qm.Link00");
  fs::create_directories(folder / ".out.qm.Fold00");
  fs::create_directories(folder / "sub");
  testing::WriteBytes(folder / "sub" / ".out.qm.Ab3dE9", left);
  entries.push_back({".out.qm.Link00", false});
  entries.push_back({".out.qm.Fold00", false});
  // A copy that a live writer holds (its lock on a descriptor of its own).
  testing::WriteBytes(folder / ".out.qm.Live00", left);
  const int held = ::open((folder / ".out.qm.Live00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  entries.push_back({".out.qm.Live00", false});
  // Another user's copy, where this test may give one away.
  testing::WriteBytes(folder / ".out.qm.Other0", left);
  const bool given = ::geteuid() == 0 && ::chown((folder / ".out.qm.Other0").c_str(), 65534, 65534) == 0;
  entries.push_back({".out.qm.Other0", !given});

  platform::PosixFileSystem files(GetParam());
  ASSERT_EQ(Replace(files, folder / "out.qm", programBytes), "");
  ::close(held);

  EXPECT_EQ(ReadBytes(folder / "out.qm"), programBytes);
  for (const Entry& entry : entries) {
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder / entry.name)), entry.removed) << entry.name;
  }
  EXPECT_EQ(ReadBytes(folder / "pointed.qm"), left);
  EXPECT_TRUE(fs::exists(folder / "sub" / ".out.qm.Ab3dE9"));
}

// Two saves of one file at once: the second does not take the first one's
// temporary file for a left copy, and both complete.
TEST_P(Writer, ASaveUnderWayIsNoLeftCopy) {
  platform::PosixFileSystem files(GetParam());
  const fs::path target = folder / "out.qm";
  testing::WriteBytes(target, "old");
  platform::Opened<platform::FileReplacement> first = files.OpenToReplace(target.string());
  ASSERT_TRUE(first.file) << first.failure;
  const std::string firstBytes = ProgramFileBytes({u"10 print \"first\""});
  ASSERT_TRUE(
      first.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(firstBytes.data()), firstBytes.size())));
  ASSERT_EQ(Replace(files, target, programBytes), "");
  EXPECT_EQ(ReadBytes(target), programBytes);
  ASSERT_TRUE(first.file->Commit()) << first.file->Failure();
  EXPECT_EQ(ReadBytes(target), firstBytes);
  first.file.reset();
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.qm"});
}

// Saves killed at random moments, again and again, in a child process that does
// nothing but save: whatever they left, the next save leaves the target whole and
// no hidden file beside it.
TEST_P(Writer, TheNextSaveClearsWhatKilledSavesLeft) {
  const fs::path target = folder / "out.qm";
  std::string bytes = ProgramFileBytes(LargeProgram());
  std::minstd_rand random(20270105);
  int leftBehind = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::PosixFileSystem files(GetParam());
      for (;;) Replace(files, target, bytes);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    ::kill(child, SIGKILL);
    WaitFor(child, 0);
    leftBehind = std::max(leftBehind, static_cast<int>(HiddenNames(folder).size()));
  }
  if (GetParam() == Temporary::Named) {
    // Each killed round leaves at most its one temporary file; the next round's
    // first save removed the one before.
    EXPECT_LE(leftBehind, 1);
  }
  platform::PosixFileSystem files(GetParam());
  ASSERT_EQ(Replace(files, target, programBytes), "");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.qm"});
  EXPECT_EQ(ReadBytes(target), programBytes);
}

// The save statement itself, through a link made before its file.
TEST(SaveStatement, ThroughALinkToNoFileYetMakesTheFileAndTakesTheName) {
  TemporaryFolder folder;
  fs::create_symlink("made.qm", folder / "link.qm");
  testing::WriteBytes(folder / "prog.qm",
                      ProgramFileBytes({u"10 print \"new\"", u"save \"" + Utf16(folder / "link.qm") + u"\""}));
  testing::ScriptRun run;
  EXPECT_EQ(run.Run(folder / "prog.qm"), 0);
  EXPECT_EQ(run.Printed(), u"new\n");
  EXPECT_TRUE(fs::is_symlink(folder / "link.qm"));
  EXPECT_EQ(ReadBytes(folder / "made.qm"), ProgramFileBytes({u"10 print \"new\""}));
  EXPECT_EQ(run.interpreter->CurrentFileName(), Utf16(folder / "link.qm"));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.qm", "made.qm", "prog.qm"}));
}

} // namespace
} // namespace vz
