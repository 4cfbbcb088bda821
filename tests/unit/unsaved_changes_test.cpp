#include "control/unsaved_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/surface.h"
#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "platform/utf8.h"
#include "tests/support/event_queue.h"
#include "tests/support/files.h"

namespace vz {
namespace {

constexpr std::u16string_view kWrittenElsewhere = u"(written elsewhere)";

struct ChangeCase {
  const char* name;
  // Console lines typed one at a request; `@` stands for a program file in a
  // scratch folder, `@@` for a second one, `#` for a name that cannot be saved;
  // kWrittenElsewhere is no line but another program writing the file `@`.
  std::vector<std::u16string> lines;
  bool changed; // after the last line, at the request that follows it
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

const ChangeCase kChangeCases[] = {
    {"atTheStart", {}, false},
    {"lineTyped", {u"10 print 1"}, true},
    {"directLinesChangeNothing", {u"print 1", u"a=5"}, false},
    {"savedUnderANewName", {u"10 print 1", u"save \"@\""}, false},
    {"editedAfterTheSave", {u"10 print 1", u"save \"@\"", u"20 print 2"}, true},
    {"savedAgainUnderItsName", {u"10 print 1", u"save \"@\"", u"20 print 2", u"save"}, false},
    {"editedBackToWhatWasSaved", {u"10 print 1", u"save \"@\"", u"10 print 2", u"10 print 1"}, false},
    {"lineDeletedBackToEmpty", {u"10 print 1", u"10"}, false},
    {"newStatement", {u"10 print 1", u"new"}, false},
    {"loaded", {u"10 print 1", u"save \"@\"", u"new", u"20 print 2", u"load \"@\""}, false},
    {"loadedThenEdited", {u"10 print 1", u"save \"@\"", u"new", u"load \"@\"", u"20 print 2"}, true},
    {"runFromAFile", {u"10 print 1", u"save \"@\"", u"new", u"run \"@\""}, false},
    {"mergedIntoTheProgram", {u"10 print 1", u"save \"@\"", u"new", u"20 print 2", u"merge \"@\""}, true},
    // A save or load that fails leaves the program as changed as it was.
    {"saveThatFails", {u"10 print 1", u"save \"#\""}, true},
    {"saveWithoutAName", {u"10 print 1", u"save"}, true},
    {"loadOfAMissingFile", {u"10 print 1", u"load \"@@\""}, true},
    // The same file, changed by someone else meanwhile, is no save of this program.
    {"fileChangedElsewhereIsNoSave",
     {u"10 print 1", u"save \"@\"", std::u16string(kWrittenElsewhere), u"20 print 2"},
     true},
};

class UnsavedChangesTest : public ::testing::TestWithParam<ChangeCase> {
protected:
  // Waits for the interpreter's next request, notes the program there, as a
  // face does, and makes the request active.
  void NextRequest() {
    const testing::UiEvent event = queue.Pop();
    ASSERT_EQ(event.type, testing::UiEvent::Type::InputRequest);
    changes.Note(session.interpreter);
    session.keyboard.OnInputRequest(event.kind);
  }
  void Type(std::u16string_view line) {
    for (const char16_t unit : line) session.keyboard.OnChar(unit);
    session.keyboard.OnChar(u'\r');
  }

  testing::TemporaryFolder folder{"vz-unsaved"};
  NullSurface surface;
  testing::EventQueue queue;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session{surface, queue, services, files};
  UnsavedChanges changes;
};

TEST_P(UnsavedChangesTest, FollowsLoadsSavesAndEdits) {
  const ChangeCase& c = GetParam();
  const std::u16string file = DecodeUtf8((folder / "a.qm").string());
  const std::u16string other = DecodeUtf8((folder / "b.qm").string());
  const std::u16string unsavable = DecodeUtf8((folder / "no-such-folder" / "a.qm").string());
  session.Start();
  for (std::u16string line : c.lines) {
    if (line == kWrittenElsewhere) {
      testing::WriteBytes(folder / "a.qm", "10 print 3\n");
      continue;
    }
    for (std::size_t at; (at = line.find(u"@@")) != std::u16string::npos;) line.replace(at, 2, other);
    for (std::size_t at; (at = line.find(u'@')) != std::u16string::npos;) line.replace(at, 1, file);
    for (std::size_t at; (at = line.find(u'#')) != std::u16string::npos;) line.replace(at, 1, unsavable);
    NextRequest();
    Type(line);
  }
  NextRequest();
  EXPECT_EQ(changes.Changed(), c.changed);
}

INSTANTIATE_TEST_SUITE_P(Programs, UnsavedChangesTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTitle, NamesTheFileAndMarksAChange) {
  EXPECT_EQ(ProgramTitle(u"", false), u"voroveZE");
  EXPECT_EQ(ProgramTitle(u"", true), u"*voroveZE");
  EXPECT_EQ(ProgramTitle(u"/home/u/games/walk.qm", false), u"walk.qm - voroveZE");
  EXPECT_EQ(ProgramTitle(u"walk.qm", true), u"*walk.qm - voroveZE");
}

} // namespace
} // namespace vz
