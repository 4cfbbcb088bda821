// Text output for a face that does not draw each cell goes through runs written
// a row at a time. It must leave exactly what the one-character-at-a-time output
// leaves: every cell of all four arrays, the continuation marks, the cursor, the
// blink row, the transcript, the scrolls and the beeps. The headless transcript
// of a run must be the bytes of its units taken one by one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/screen.h"
#include "headless/output_writer.h"
#include "headless/transcript_surface.h"
#include "tests/support/fakes.h"

namespace vz {
namespace {

using testing::RecordingSurface;
using testing::RunSurface;

// Compares the two screens field by field; the message says where they differ.
::testing::AssertionResult SameModel(const Screen& each, const Screen& runs) {
  if (each.cursorColumn != runs.cursorColumn || each.cursorRow != runs.cursorRow)
    return ::testing::AssertionFailure() << "cursor (" << each.cursorColumn << "," << each.cursorRow << ") vs ("
                                         << runs.cursorColumn << "," << runs.cursorRow << ")";
  if (each.blinkRow != runs.blinkRow) return ::testing::AssertionFailure() << "blink row";
  for (int row = 0; row < kMaxScreenSize; ++row) {
    if (each.rowContinues[row] != runs.rowContinues[row])
      return ::testing::AssertionFailure() << "continuation mark of row " << row;
    for (int column = 0; column < kMaxScreenSize; ++column) {
      const int i = Screen::CellIndex(column, row);
      if (each.cellChar[i] != runs.cellChar[i] || each.cellForeground[i] != runs.cellForeground[i] ||
          each.cellBackground[i] != runs.cellBackground[i] || each.cellProtected[i] != runs.cellProtected[i])
        return ::testing::AssertionFailure() << "cell " << column << "," << row << ": '" << int{each.cellChar[i]}
                                             << "' vs '" << int{runs.cellChar[i]} << "'";
    }
  }
  return ::testing::AssertionSuccess();
}

// Random text weighted towards what matters here: plain runs longer and shorter
// than a row, every control unit, 0, wide and surrogate units.
std::u16string RandomText(std::mt19937& random) {
  static constexpr char16_t kOdd[] = {0, 1, 7, 8, 9, 10, 12, 13, 27, 31, 0x7F, 0xE9, 0x3000, 0xD83D, 0xDE00, 0xDC00};
  std::u16string text;
  const int pieces = static_cast<int>(random() % 6);
  for (int p = 0; p < pieces; ++p) {
    if (random() % 3 == 0) {
      text.push_back(kOdd[random() % std::size(kOdd)]);
    } else {
      const int length = static_cast<int>(random() % 50);
      for (int k = 0; k < length; ++k) text.push_back(static_cast<char16_t>(u' ' + random() % 95));
    }
  }
  return text;
}

TEST(ScreenRunsTest, RunsLeaveWhatSingleCharactersLeave) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    RecordingSurface eachSurface;
    RunSurface runSurface;
    Screen each{eachSurface};
    Screen runs{runSurface};
    const auto both = [&](auto&& operation) {
      operation(each);
      operation(runs);
    };
    both([](Screen& s) { s.SetSize(20, 20); });
    for (int step = 0; step < 400; ++step) {
      const std::uint32_t choice = random() % 20;
      const int a = static_cast<int>(random() % 50) - 5;
      const int b = static_cast<int>(random() % 50) - 5;
      const std::u16string text = RandomText(random);
      const bool typing = random() % 4 == 0;
      std::string what;
      switch (choice) {
      case 0:
        what = "size";
        both([&](Screen& s) { s.SetSize(kMinScreenSize + (a + 5) % 25, kMinScreenSize + (b + 5) % 25); });
        break;
      case 1: {
        what = "region";
        const int rows = each.rows;
        const int top = (a + 5) % rows;
        const int count = 1 + (b + 5) % (rows - top);
        both([&](Screen& s) { s.SetRegion(top, count); });
        break;
      }
      case 2:
        what = "locate";
        both([&](Screen& s) { s.Locate(a, b); });
        break;
      case 3:
        what = "colours";
        both([&](Screen& s) {
          s.SetForegroundColour(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 3);
          s.SetBackgroundColour(4, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a));
        });
        break;
      case 4:
        what = "graphics rows";
        both([&](Screen& s) { s.graphicsRows = (a + 5) % 12; });
        break;
      case 5:
        what = "row end";
        both([](Screen& s) { s.PrintRowEnd(); });
        break;
      case 6:
        what = "print tab";
        both([](Screen& s) { s.PrintTab(); });
        break;
      case 7:
        what = "scroll";
        both([](Screen& s) { s.ScrollUp(); });
        break;
      case 8:
        what = "clear";
        both([](Screen& s) { s.Clear(); });
        break;
      case 9:
        what = "blink";
        both([&](Screen& s) { s.blinkRow = b; });
        break;
      case 10:
        what = "prompt";
        both([&](Screen& s) { s.PutPrompt(text); });
        break;
      default:
        what = "text";
        both([&](Screen& s) {
          s.SetTyping(typing);
          s.PutText(text);
          s.SetTyping(false);
        });
        break;
      }
      ASSERT_TRUE(SameModel(each, runs)) << "seed " << seed << ", step " << step << " (" << what << ")";
    }
    EXPECT_EQ(eachSurface.printedText, runSurface.printedText) << "seed " << seed;
    EXPECT_EQ(eachSurface.typedText, runSurface.typedText) << "seed " << seed;
    EXPECT_EQ(eachSurface.scrolled, runSurface.scrolled) << "seed " << seed;
    EXPECT_EQ(eachSurface.beeps, runSurface.beeps) << "seed " << seed;
    EXPECT_EQ(eachSurface.allInvalidated, runSurface.allInvalidated) << "seed " << seed;
  }
}

// The bytes a headless transcript writes for a sequence of units.
std::string TranscriptBytes(const std::vector<std::u16string>& pieces, bool asRuns, bool writeTyped) {
  std::FILE* const scratch = std::tmpfile();
  if (scratch == nullptr) return "(no scratch file)";
  const int fd = ::fileno(scratch);
  {
    headless::OutputWriter writer(fd);
    headless::TranscriptSurface surface(&writer);
    surface.SetWriteTyped(writeTyped);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const bool typed = p % 3 == 2;
      if (asRuns) {
        surface.TranscriptRun(pieces[p], typed);
      } else {
        for (const char16_t unit : pieces[p]) surface.Transcript(unit, typed);
      }
    }
    surface.Flush(true);
  }
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  std::fclose(scratch);
  return bytes;
}

TEST(ScreenRunsTest, TranscriptOfARunIsTheBytesOfItsUnits) {
  struct Case {
    const char* name;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {"plain text", {u"line ", u"12345", u"\n"}},
      {"carriage returns are left out", {u"a\rb", u"\r", u"c\r\n"}},
      {"a pair split across runs", {u"x\xD83D", u"\xDE00y"}},
      {"a lone high surrogate before plain text", {u"\xD83D", u"abc"}},
      {"a lone surrogate at the end", {u"ok\xD83D"}},
      {"a lone low surrogate", {u"\xDC00z"}},
      {"wide characters", {u"\x3000\xE9", u"A\x20AC"}},
      {"more than the ring holds", {std::u16string(70000, u'q'), std::u16string(70001, u'r'), u"\x3000"}},
  };
  for (const Case& c : cases) {
    for (const bool writeTyped : {true, false}) {
      EXPECT_EQ(TranscriptBytes(c.pieces, true, writeTyped), TranscriptBytes(c.pieces, false, writeTyped))
          << c.name << (writeTyped ? "" : ", typed left out");
    }
  }
}

} // namespace
} // namespace vz
