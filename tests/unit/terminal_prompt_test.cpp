#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "control/paste_lines.h"
#include "terminal/overlay_picture.h"
#include "terminal/path_completion.h"
#include "terminal/prompt_line.h"

namespace vz::terminal {
namespace {

TEST(PasteLines, TextIsCutIntoLinesEachEnteredByItsLineEnd) {
  struct Case {
    std::u16string text;
    std::vector<std::pair<std::u16string, bool>> lines;
  } const cases[] = {
      {u"10 a\r\n20 b\n30 c\rlist", {{u"10 a", true}, {u"20 b", true}, {u"30 c", true}, {u"list", false}}},
      {u"x\x1b[A\ty\f\x7f\n", {{u"x[A\ty", true}}}, // controls but tab left out: no key of the editor is typed
      {u"\n\n", {{u"", true}, {u"", true}}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    PasteLines paste;
    EXPECT_FALSE(paste.Add(c.text));
    std::vector<std::pair<std::u16string, bool>> lines;
    while (!paste.Empty()) {
      const PasteLines::Line line = paste.Take();
      lines.emplace_back(line.text, line.enter);
    }
    EXPECT_EQ(lines, c.lines);
  }
  // A line without its end is finished by the next paste.
  PasteLines paste;
  EXPECT_FALSE(paste.Add(u"10 pr"));
  EXPECT_FALSE(paste.Add(u"int\n"));
  const PasteLines::Line line = paste.Take();
  EXPECT_EQ(line.text, u"10 print");
  EXPECT_TRUE(line.enter);
  EXPECT_TRUE(paste.Empty());

  // A break clears a paste whose last line is still open; the next paste
  // starts a line of its own (it once appended to a line that was gone).
  EXPECT_FALSE(paste.Add(u"10 pr"));
  paste.Clear();
  EXPECT_FALSE(paste.Add(u"20 end"));
  ASSERT_FALSE(paste.Empty());
  EXPECT_EQ(paste.Take().text, u"20 end");
  EXPECT_TRUE(paste.Empty());
}

// The text goes from "walk.qm" to "alk.qm", "talk.qm" and "talk.q"; Left then puts the cursor at
// 5, before the q, and the x inserted there gives "talk.xq" with the cursor at 6.
TEST(TerminalPromptLine, EditingAtTheCursor) {
  PromptLine line;
  line.Insert(u"walk.qm");
  line.Home();
  line.Delete();
  line.Insert(u"t");
  line.End();
  line.Backspace();
  line.Left();
  line.Insert(u"\x1b\r\x03x"); // control characters never enter the name
  EXPECT_EQ(line.Text(), u"talk.xq");
  EXPECT_EQ(line.Cursor(), 6u);
  line.Home();
  line.Backspace(); // nothing before the cursor
  line.End();
  line.Delete(); // nothing after it
  EXPECT_EQ(line.Text(), u"talk.xq");
}

// A question in the bottom rows shows whole, and its keys always, however
// narrow the terminal: it was once cut at the width, "(y/n)" lost.
TEST(TerminalQuestion, TheQuestionAndItsKeysAlwaysShow) {
  const std::u16string question = u"The program has been changed since it was last saved or loaded. Discard it?";
  for (const int width : {80, 40, 16}) {
    CellGrid grid(width, 24);
    DrawQuestion(grid, question, u"(y/n)");
    std::u16string shown;
    int rows = 0;
    for (int y = 0; y < grid.Height(); ++y) {
      std::u16string row;
      for (int x = 0; x < width; ++x) row += static_cast<char16_t>(grid.At(x, y).ch);
      if (grid.At(0, y).bg != kKeyColour) {
        EXPECT_EQ(rows, 0) << "a row of the question above row " << y;
        continue;
      }
      ++rows;
      while (!row.empty() && row.back() == u' ') row.pop_back();
      if (!shown.empty()) shown += u' ';
      shown += row;
    }
    EXPECT_EQ(shown, question + u" (y/n)") << "width " << width;
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(shown.ends_with(u"(y/n)")); // whole, in the bottom row
  }
}

// When a letter fits several entries, the search starts after the selected one and wraps: 's'
// gives 3 from 0, 4 from 3, and 3 again from 4. The flag only then comes back false, and with no
// match the result is -1.
TEST(TerminalMenu, LettersPickEntries) {
  struct Case {
    char16_t letter;
    int selected;
    int entry;
    bool only;
  } const cases[] = {
      {u'a', 0, 0, true},  {u'N', 3, 1, true},  {u'o', 0, 2, true},  {u'r', 0, 5, true},   {u'x', 2, 6, true},
      {u's', 0, 3, false}, {u's', 3, 4, false}, {u's', 4, 3, false}, {u'q', 0, -1, false},
  };
  for (const Case& c : cases) {
    bool only = true;
    EXPECT_EQ(EntryForLetter(c.letter, c.selected, only), c.entry) << char(c.letter) << " from " << c.selected;
    // The flag has no meaning to check when no entry matched.
    if (c.entry >= 0) { EXPECT_EQ(only, c.only) << char(c.letter); }
  }
}

class TerminalPathCompletion : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder = std::filesystem::temp_directory_path() / ("vz-complete-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "programs");
    // The files are empty because only their names matter to completion.
    for (const char* name : {"walk.qm", "walls.qm", "guess.qm", ".hidden"}) std::ofstream(folder / name) << "";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string In(const std::string& name) const { return (folder / name).string(); }
  std::filesystem::path folder;
};

// A single match completes fully, and a folder gains a slash so that typing can go on inside it.
// Several matches complete to their common start: walk.qm and walls.qm agree up to "wal". No match
// leaves the typed text alone. Candidates are expected in sorted order, unlike the order of
// creation.
TEST_F(TerminalPathCompletion, CompletesAsFarAsTheMatchesAgree) {
  struct Case {
    std::string typed, completed;
    std::vector<std::string> candidates;
  } const cases[] = {
      {In("g"), In("guess.qm"), {"guess.qm"}},
      {In("wa"), In("wal"), {"walk.qm", "walls.qm"}},
      {In("p"), In("programs/"), {"programs/"}},
      {In("z"), In("z"), {}},
      {In(""), In(""), {"guess.qm", "programs/", "walk.qm", "walls.qm"}}, // hidden names only when asked for
      {In(".h"), In(".hidden"), {".hidden"}},
  };
  for (const Case& c : cases) {
    const Completion completion = CompletePath(c.typed, "");
    EXPECT_EQ(completion.text, c.completed) << c.typed;
    EXPECT_EQ(completion.candidates, c.candidates) << c.typed;
  }
}

// The home folder is passed in as an argument, so the result does not depend on the user's
// environment. Only a leading "~/" is expanded; with an empty home the tilde stays, since "~/x"
// would otherwise turn into "/x" at the root.
TEST_F(TerminalPathCompletion, TheHomeFolderStandsForATilde) {
  const Completion completion = CompletePath("~/gu", folder.string());
  EXPECT_EQ(completion.text, "~/guess.qm") << "the typed form is kept";
  EXPECT_EQ(ExpandHome("~/guess.qm", "/home/u"), "/home/u/guess.qm");
  EXPECT_EQ(ExpandHome("~user/x", "/home/u"), "~user/x");
  EXPECT_EQ(ExpandHome("~/x", ""), "~/x");
}

} // namespace
} // namespace vz::terminal
