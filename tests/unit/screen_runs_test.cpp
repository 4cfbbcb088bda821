// Text output goes through runs written a row at a time, and for a face that
// does not paint with plain stores. Both must leave exactly what text output
// one unit at a time, as the rules state it, leaves: every cell of all four
// arrays, the continuation marks, the cursor, the blink row, the transcript,
// the cells drawn, the scrolls and the beeps. A print's last text and its row
// end taken together must leave what the two leave one after the other. The
// headless transcript of a run must be the bytes of its units taken one by one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
using testing::TranscriptOnlySurface;

// Text output as the rules state it, one unit at a time, through the screen's
// single-cell operations: the reference the screen's runs are held to.
void PutUnitByUnit(Screen& s, std::u16string_view text, bool protect = false, bool transcript = true) {
  ConsoleSurface& face = s.Surface();
  for (const char16_t unit : text) {
    if (unit == 0) return;
    if (unit == u'\r') continue;
    if (transcript) face.Transcript(unit, s.Typing());
    const int column = s.cursorColumn;
    const int row = s.cursorRow;
    switch (unit) {
    case u'\n': s.NewLine(); break;
    case u'\t': s.Tab(); break;
    case u'\a': face.Beep(); break;
    case u'\b':
      if (column == 0 && row <= 0) break;
      s.SetCursor(column == 0 ? s.columns - 1 : column - 1, column == 0 ? row - 1 : row);
      PutUnitByUnit(s, u" ", false, false);
      s.SetCursor(column == 0 ? s.columns - 1 : column - 1, column == 0 ? row - 1 : row);
      break;
    default:
      if (column >= 0 && column < s.columns && row >= 0 && row < s.rows) {
        s.WriteCell(column, row, unit, protect);
        if (row >= s.graphicsRows) face.DrawCell(column, row);
      }
      if (column + 1 < s.columns) {
        s.SetCursor(column + 1, row);
      } else {
        if (row >= 0 && row < kMaxScreenSize) s.rowContinues[static_cast<std::size_t>(row)] = 1;
        s.NewLine();
      }
    }
  }
}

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

// The headless face on a scratch file: what its transcript wrote so far.
class ScratchTranscript {
public:
  explicit ScratchTranscript(bool writeTyped = true)
      : file_(std::tmpfile()), writer_(file_ == nullptr ? -1 : ::fileno(file_)), surface_(&writer_) {
    surface_.SetWriteTyped(writeTyped);
  }
  ~ScratchTranscript() {
    if (file_ != nullptr) std::fclose(file_);
  }
  ScratchTranscript(const ScratchTranscript&) = delete;
  ScratchTranscript& operator=(const ScratchTranscript&) = delete;

  headless::TranscriptSurface& Surface() { return surface_; }
  // Ends the transcript and reads back every byte written.
  std::string Bytes() {
    if (file_ == nullptr) return "(no scratch file)";
    surface_.Flush(true);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    ::lseek(::fileno(file_), 0, SEEK_SET);
    while ((n = ::read(::fileno(file_), buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

private:
  std::FILE* file_;
  headless::OutputWriter writer_;
  headless::TranscriptSurface surface_;
};

// The bytes the headless transcript writes for units handed over one by one,
// none of them typed.
std::string UnitByUnitBytes(std::u16string_view units) {
  ScratchTranscript scratch;
  for (const char16_t unit : units) scratch.Surface().Transcript(unit, false);
  return scratch.Bytes();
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
    RecordingSurface runSurface;
    TranscriptOnlySurface plainSurface;
    ScratchTranscript headlessTranscript(false); // typed units left out: the others are compared
    Screen each{eachSurface};
    Screen runs{runSurface};
    Screen plain{plainSurface};
    Screen headless{headlessTranscript.Surface()};
    const auto both = [&](auto&& operation) {
      operation(each);
      operation(runs);
      operation(plain);
      operation(headless);
    };
    // Text output, the reference's one unit at a time.
    const auto put = [&](Screen& s, std::u16string_view text, bool protect) {
      if (&s == &each) {
        PutUnitByUnit(s, text, protect);
      } else {
        s.PutString(text, protect);
      }
    };
    both([](Screen& s) { s.SetSize(20, 20); });
    for (int step = 0; step < 400; ++step) {
      const std::uint32_t choice = random() % 23;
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
        both([&](Screen& s) { put(s, text, true); });
        break;
      case 11:
      case 12: {
        // Plain text that ends just before, at or just after the row's end,
        // alone or as the last text of a print.
        const int length = std::max(0, each.columns - each.cursorColumn + a % 3 - 1);
        std::u16string row;
        for (int k = 0; k < length; ++k) row.push_back(static_cast<char16_t>(u'!' + (b + k) % 94));
        what = choice == 11 ? "text to the row's end" : "print line to the row's end";
        if (choice == 11) {
          both([&](Screen& s) { put(s, row, false); });
        } else {
          PutUnitByUnit(each, row);
          each.PrintRowEnd();
          runs.PrintLine(row + u'\n');
          plain.PrintLine(row + u'\n');
          headless.PrintLine(row + u'\n');
        }
        break;
      }
      case 13:
        what = "print line";
        each.SetTyping(typing);
        PutUnitByUnit(each, text);
        each.SetTyping(false);
        each.PrintRowEnd();
        for (Screen* s : {&runs, &plain, &headless}) {
          s->SetTyping(typing);
          s->PrintLine(text + u'\n');
          s->SetTyping(false);
        }
        break;
      default:
        what = "text";
        both([&](Screen& s) {
          s.SetTyping(typing);
          put(s, text, false);
          s.SetTyping(false);
        });
        break;
      }
      ASSERT_TRUE(SameModel(each, runs)) << "seed " << seed << ", step " << step << " (" << what << ")";
      ASSERT_TRUE(SameModel(each, plain)) << "plain stores, seed " << seed << ", step " << step << " (" << what << ")";
      ASSERT_TRUE(SameModel(each, headless)) << "headless, seed " << seed << ", step " << step << " (" << what << ")";
    }
    EXPECT_EQ(headlessTranscript.Bytes(), UnitByUnitBytes(eachSurface.printedText)) << "headless, seed " << seed;
    EXPECT_EQ(eachSurface.printedText, runSurface.printedText) << "seed " << seed;
    EXPECT_EQ(eachSurface.typedText, runSurface.typedText) << "seed " << seed;
    EXPECT_EQ(eachSurface.drawn, runSurface.drawn) << "seed " << seed;
    EXPECT_EQ(eachSurface.scrolled, runSurface.scrolled) << "seed " << seed;
    EXPECT_EQ(eachSurface.beeps, runSurface.beeps) << "seed " << seed;
    EXPECT_EQ(eachSurface.allInvalidated, runSurface.allInvalidated) << "seed " << seed;
    // A face that does not paint hears of no cell and no scroll.
    EXPECT_EQ(eachSurface.printedText, plainSurface.printedText) << "plain stores, seed " << seed;
    EXPECT_EQ(eachSurface.typedText, plainSurface.typedText) << "plain stores, seed " << seed;
    EXPECT_EQ(eachSurface.beeps, plainSurface.beeps) << "plain stores, seed " << seed;
    EXPECT_TRUE(plainSurface.scrolled.empty()) << "plain stores, seed " << seed;
  }
}

// Plain text is checked and stored several cells at a time: a unit that is not
// plain text (a control, 0, 13, one from 0x80 on, a surrogate, the bounds 13,
// 14, 0x7F and 0x80) at every place of texts of every length up to three words,
// from columns that leave room, just room or too little, in colours set and
// inverse, must leave what one unit at a time leaves.
TEST(ScreenRunsTest, AnOddUnitAnywhereInPlainTextLeavesWhatSingleCharactersLeave) {
  static constexpr char16_t kOdd[] = {0, 7, 8, 9, 10, 13, 14, 0x7F, 0x80, 0xE9, 0x3000, 0xD83D, 0xDE00};
  for (const int column : {0, 3, 7, 8, 15, 19}) {
    for (int length = 1; length <= 13; ++length) {
      for (int place = -1; place < length; ++place) {
        for (const char16_t odd : kOdd) {
          if (place < 0 && odd != kOdd[0]) continue; // the plain text itself once
          std::u16string text;
          for (int k = 0; k < length; ++k) text.push_back(static_cast<char16_t>(u'A' + (k * 7) % 58));
          if (place >= 0) text[static_cast<std::size_t>(place)] = odd;
          for (const bool line : {false, true}) {
            for (const bool inverse : {false, true}) {
              RecordingSurface eachSurface;
              RecordingSurface runSurface;
              TranscriptOnlySurface plainSurface;
              ScratchTranscript headlessTranscript;
              Screen each{eachSurface};
              Screen runs{runSurface};
              Screen plain{plainSurface};
              Screen headless{headlessTranscript.Surface()};
              for (Screen* s : {&each, &runs, &plain, &headless}) {
                s->SetSize(20, 20);
                s->PutText(u"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"); // the cursor on the last row
                if (inverse) {
                  s->SetForegroundColour(255, 255, 255);
                  s->SetBackgroundColour(0, 0, 0);
                } else {
                  s->SetForegroundColour(10, 20, 30);
                }
                s->Locate(column, 19);
              }
              if (line) {
                PutUnitByUnit(each, text);
                each.PrintRowEnd();
                runs.PrintLine(text + u'\n');
                plain.PrintLine(text + u'\n');
                headless.PrintLine(text + u'\n');
              } else {
                PutUnitByUnit(each, text);
                for (Screen* s : {&runs, &plain, &headless}) s->PutText(text);
              }
              const std::string where = "column " + std::to_string(column) + ", length " + std::to_string(length) +
                                        ", unit " + std::to_string(int{odd}) + " at " + std::to_string(place) +
                                        (line ? ", print line" : "") + (inverse ? ", inverse" : "");
              ASSERT_TRUE(SameModel(each, runs)) << where;
              ASSERT_TRUE(SameModel(each, plain)) << "plain stores, " << where;
              ASSERT_EQ(eachSurface.printedText, runSurface.printedText) << where;
              ASSERT_EQ(eachSurface.printedText, plainSurface.printedText) << "plain stores, " << where;
              ASSERT_EQ(eachSurface.drawn, runSurface.drawn) << where;
              ASSERT_EQ(eachSurface.scrolled, runSurface.scrolled) << where;
              ASSERT_TRUE(SameModel(each, headless)) << "headless, " << where;
              ASSERT_EQ(headlessTranscript.Bytes(), UnitByUnitBytes(eachSurface.printedText)) << "headless, " << where;
            }
          }
        }
      }
    }
  }
}

// A printed line scrolls the console region when it leaves its last row; the
// headless face does so with whole pieces of rows and row maps, which must
// leave what one unit at a time leaves for every size of region (one row, and
// the sizes at which the pieces change), at every width, below and above rows
// outside the region, with the colours changing between lines, the blink row
// lowered and continuation marks carried up.
TEST(ScreenRunsTest, PrintedLinesScrollEveryRegionAsSingleCharactersDo) {
  struct Case {
    int columns, rows, regionTop, regionRows;
  };
  std::vector<Case> cases = {
      {30, 25, 3, 1},   {20, 20, 5, 2},  {24, 30, 10, 4}, {40, 40, 2, 5},  {33, 40, 0, 8},  {17, 40, 1, 9},
      {35, 40, 20, 16}, {20, 40, 4, 17}, {40, 40, 7, 33}, {40, 40, 6, 34}, {40, 40, 0, 40}, {16, 16, 15, 1},
  };
  for (int width = kMinScreenSize; width <= kMaxScreenSize; ++width) cases.push_back({width, 20, 0, 20});
  for (int rows = 1; rows <= kMaxScreenSize; ++rows) cases.push_back({23, kMaxScreenSize, kMaxScreenSize - rows, rows});

  for (const Case& c : cases) {
    RecordingSurface eachSurface;
    TranscriptOnlySurface plainSurface;
    ScratchTranscript headlessTranscript;
    Screen each{eachSurface};
    Screen plain{plainSurface};
    Screen headless{headlessTranscript.Surface()};
    std::mt19937 random(static_cast<std::uint32_t>(c.columns * 1000 + c.regionTop * 50 + c.regionRows));
    const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", region " +
                              std::to_string(c.regionTop) + "+" + std::to_string(c.regionRows);
    for (Screen* s : {&each, &plain, &headless}) {
      s->SetSize(c.columns, c.rows);
      // Every row told apart, so that a row moved wrongly shows.
      for (int row = 0; row < c.rows; ++row) {
        s->Locate(0, row);
        s->SetForegroundColour(static_cast<std::uint8_t>(row), 1, 2);
        s->PutText(std::u16string(static_cast<std::size_t>(c.columns - 1), static_cast<char16_t>(u'A' + row % 26)));
      }
      s->SetRegion(c.regionTop, c.regionRows);
      s->Locate(0, c.regionTop + c.regionRows - 1);
      s->blinkColumn = 3;
      s->blinkRow = c.regionTop + c.regionRows - 1;
    }
    for (int line = 0; line < 3 * c.regionRows + 6; ++line) {
      // Lengths from empty to past the width (a wrapped line marks its row),
      // mostly plain text, sometimes a unit that is not.
      const int length = static_cast<int>(random() % static_cast<std::uint32_t>(c.columns + 6));
      std::u16string text;
      for (int k = 0; k < length; ++k) text.push_back(static_cast<char16_t>(u' ' + (line * 7 + k) % 95));
      if (length > 0 && random() % 8 == 0) text[random() % text.size()] = random() % 2 ? u'\xE9' : u'\t';
      const auto colour = static_cast<std::uint8_t>(random());
      for (Screen* s : {&each, &plain, &headless}) {
        s->SetForegroundColour(colour, 9, static_cast<std::uint8_t>(line));
        s->SetBackgroundColour(static_cast<std::uint8_t>(line), colour, 7);
      }
      PutUnitByUnit(each, text);
      each.PrintRowEnd();
      plain.PrintLine(text + u'\n');
      headless.PrintLine(text + u'\n');
      ASSERT_TRUE(SameModel(each, plain)) << "plain stores, " << where << ", line " << line;
      ASSERT_TRUE(SameModel(each, headless)) << "headless, " << where << ", line " << line;
    }
    EXPECT_EQ(eachSurface.printedText, plainSurface.printedText) << where;
    EXPECT_EQ(headlessTranscript.Bytes(), UnitByUnitBytes(eachSurface.printedText)) << where;
  }
}

// How the pieces reach the transcript: unit by unit, as runs, or as runs with
// the narrow ones (all units below 0x80, none 13) handed over as such.
enum class Handing { kUnits, kRuns, kNarrowRuns };

// The bytes a headless transcript writes for a sequence of units.
std::string TranscriptBytes(const std::vector<std::u16string>& pieces, Handing handing, bool writeTyped) {
  ScratchTranscript scratch(writeTyped);
  headless::TranscriptSurface& surface = scratch.Surface();
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const bool typed = p % 3 == 2;
    const bool narrow =
        std::all_of(pieces[p].begin(), pieces[p].end(), [](char16_t unit) { return unit < 0x80 && unit != 13; });
    if (handing == Handing::kNarrowRuns && narrow) {
      surface.TranscriptNarrowRun(pieces[p], typed);
    } else if (handing != Handing::kUnits) {
      surface.TranscriptRun(pieces[p], typed);
    } else {
      for (const char16_t unit : pieces[p]) surface.Transcript(unit, typed);
    }
  }
  return scratch.Bytes();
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
      {"a lone high surrogate before a row end", {u"\xD83D", u"\n", u"a\n"}},
      {"a lone surrogate at the end", {u"ok\xD83D"}},
      {"a lone low surrogate", {u"\xDC00z"}},
      {"wide characters", {u"\x3000\xE9", u"A\x20AC"}},
      {"more than the ring holds", {std::u16string(70000, u'q'), std::u16string(70001, u'r'), u"\x3000"}},
      {"narrow runs of every length up to nine",
       {u"\x7F", u"ab", u"cd\x7F", u"efgh", u"ijklm", u"\x01nopqr", u"stuvwxy", u"z0123456", u"789abcde\n"}},
      {"runs that wrap around the ring's end", {std::u16string(65530, u's'), u"0123456789", u"ab\n"}},
  };
  for (const Case& c : cases) {
    for (const bool writeTyped : {true, false}) {
      const std::string units = TranscriptBytes(c.pieces, Handing::kUnits, writeTyped);
      EXPECT_EQ(TranscriptBytes(c.pieces, Handing::kRuns, writeTyped), units)
          << c.name << (writeTyped ? "" : ", typed left out");
      EXPECT_EQ(TranscriptBytes(c.pieces, Handing::kNarrowRuns, writeTyped), units)
          << c.name << ", narrow runs" << (writeTyped ? "" : ", typed left out");
    }
  }
}

} // namespace
} // namespace vz
