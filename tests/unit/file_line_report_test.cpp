// What a script tells the shell about the lines of its files: the file line
// where a run-time error stands, and the direct line that stopped the reading.
// Each report is compared as the face writes it, FILE:N: TEXT ({F} below stands
// for the script's path, {O} for another file's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_run.h"

namespace vz {
namespace {

using testing::ScriptRun;
using testing::TemporaryFolder;

struct ReportCase {
  const char* name;
  std::string script;               // UTF-8 text; {O} in it stands for other.bas's path
  std::string other;                // other.bas, when the script runs it
  int status;                       // of the driver loop
  std::string printed;              // what the run printed
  std::vector<std::string> reports; // in order, {F} and {O} as above
};

class FileLineReports : public ::testing::TestWithParam<ReportCase> {};

std::string Substituted(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

TEST_P(FileLineReports, NameTheLineAsCompilersDo) {
  const ReportCase& c = GetParam();
  TemporaryFolder folder;
  const std::string script = (folder / "prog.bas").string();
  const std::string other = (folder / "other.bas").string();
  testing::WriteBytes(folder / "prog.bas", Substituted(c.script, "{O}", other));
  if (!c.other.empty()) testing::WriteBytes(folder / "other.bas", c.other);
  ScriptRun run;
  std::vector<std::string> reports;
  run.interpreter->ReportFileLinesTo([&reports](std::u16string_view file, int position, std::u16string_view text) {
    std::string report = EncodeUtf8(file);
    if (position > 0) report += ":" + std::to_string(position);
    reports.push_back(report + ": " + EncodeUtf8(text));
  });
  EXPECT_EQ(run.Run(folder / "prog.bas"), c.status);
  EXPECT_EQ(EncodeUtf8(run.Printed()), c.printed);
  std::vector<std::string> expected;
  for (const std::string& report : c.reports)
    expected.push_back(Substituted(Substituted(report, "{F}", script), "{O}", other));
  EXPECT_EQ(reports, expected);
}

INSTANTIATE_TEST_SUITE_P(
    RunTimeErrors, FileLineReports,
    ::testing::Values(
        ReportCase{
            "InTheLineOfTheFile", "10 print 1/0\n", "", 1, "Divide by 0 in 10\a\n", {"{F}:1: Divide by 0 in 10"}},
        // The #! line and empty lines count; the error stands in line 100, not
        // in the gosub that led there.
        ReportCase{"PositionCountsEveryTextLine",
                   "#!/usr/bin/env -S voroveze run\n10 gosub 100\n\n20 end\n100 print 1/0\n",
                   "",
                   1,
                   "Divide by 0 in 100\a\n",
                   {"{F}:5: Divide by 0 in 100"}},
        ReportCase{"LineNotFound",
                   "10 goto 50\n",
                   "",
                   1,
                   "Line Number 50 not Found in 10\a\n",
                   {"{F}:1: Line Number 50 not Found in 10"}},
        // Compiled and interpreted statements alike.
        ReportCase{"InALoop",
                   "10 for I=1 to 3\n20 A=@(I*20000)\n30 next\n",
                   "",
                   1,
                   "Out of Array Subscription in 20\a\n",
                   {"{F}:2: Out of Array Subscription in 20"}},
        // A line another file brought has no line in the script's file.
        ReportCase{"InALineOfAnotherFile",
                   "10 run \"{O}\"\n",
                   "10 print 1/0\n",
                   1,
                   "Divide by 0 in 10\a\n",
                   {"{F}: Divide by 0 in 10"}},
        // An error of a direct line while the file is read is named by its message at that line.
        ReportCase{"WhileReadingIsTheLinesOwn",
                   "10 print 1\nprint 1/0\n",
                   "",
                   1,
                   "Divide by 0 in 0\a\n",
                   {"{F}:2: Divide by 0 in 0"}},
        ReportCase{"NoneWithoutAnError", "10 print 1\n20 end\n", "", 0, "1\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ReadingStopped, FileLineReports,
    ::testing::Values(
        ReportCase{
            "ByRun", "10 print 1\nrun\n20 print 2\n", "", 1, "", {"{F}:2: reading stopped by run; nothing was run"}},
        ReportCase{"ByRunOfAFile",
                   "10 print 1\nrun \"{O}\"\n",
                   "10 print 2\n",
                   1,
                   "",
                   {"{F}:2: reading stopped by run; nothing was run"}},
        ReportCase{"ByEnd", "10 print 1\nend\n", "", 1, "", {"{F}:2: reading stopped by end; nothing was run"}},
        ReportCase{"ByNew", "10 print 1\n\nnew\n", "", 1, "", {"{F}:3: reading stopped by new; nothing was run"}},
        ReportCase{
            "ByLoad", "10 print 1\nload \"{O}\"\n", "", 1, "", {"{F}:2: reading stopped by load; nothing was run"}},
        ReportCase{
            "ByMerge", "merge \"{O}\"\n10 print 1\n", "", 1, "", {"{F}:1: reading stopped by merge; nothing was run"}},
        ReportCase{
            "ByExit", "10 print 1\nprint 3:exit\n", "", 1, "3\n", {"{F}:2: reading stopped by exit; nothing was run"}},
        // A direct line that runs the program stops the reading when the program
        // stops: the program has run.
        ReportCase{"NotByAProgramThatRan", "10 print 1\ngoto 10\n", "", 0, "1\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vz
