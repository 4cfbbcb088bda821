#include "control/replace_guard.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vz {
namespace {

// One step of a case: what the face or the interpreter does.
enum class Op {
  Edit,    // a line is typed into the program (noted at the next request)
  Request, // the user asks for command `name`
  Refused, // the user asks for command `name`, which is refused when carried out
  Save,    // the user answers Save, and the face types the save
  Discard, // the user answers Discard
  Cancel,  // the user answers Cancel
  Typed,   // the interpreter asks for input; what was typed ahead is typed
  Saved,   // the save typed earlier has run and succeeded (noted at the next request)
};
struct Step {
  Op op;
  char name = 0;
};

struct GuardCase {
  const char* name;
  std::vector<Step> steps;
  const char* carriedOut; // the commands carried out, in order
  int questions;          // how often the question was shown
};
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

using enum Op;

const GuardCase kGuardCases[] = {
    {"unchangedGoesAtOnce", {{Request, 'a'}}, "a", 0},
    {"changedAsksFirst", {{Edit}, {Request, 'a'}}, "", 1},
    {"cancelDropsTheCommand", {{Edit}, {Request, 'a'}, {Cancel}, {Typed}, {Typed}}, "", 1},
    {"discardCarriesItOut", {{Edit}, {Request, 'a'}, {Discard}}, "a", 1},
    // A save is typed at the first request and judged at the second.
    {"saveThenTheCommand", {{Edit}, {Request, 'a'}, {Save}, {Typed}, {Saved}, {Typed}}, "a", 1},
    {"notBeforeTheSaveHasRun", {{Edit}, {Request, 'a'}, {Save}, {Typed}}, "", 1},
    {"aFailedSaveKeepsTheProgram", {{Edit}, {Request, 'a'}, {Save}, {Typed}, {Typed}, {Typed}}, "", 1},
    // A command that comes while the question is open waits for the answer and
    // is then asked about on its own account.
    {"secondWaitsForTheAnswer", {{Edit}, {Request, 'a'}, {Request, 'b'}}, "", 1},
    {"secondAskedAfterACancel", {{Edit}, {Request, 'a'}, {Request, 'b'}, {Cancel}, {Discard}}, "b", 2},
    {"secondAfterTheFirstWasTyped", {{Edit}, {Request, 'a'}, {Request, 'b'}, {Discard}, {Typed}, {Discard}}, "ab", 2},
    {"secondGoesOnceTheSaveHasRun",
     {{Edit}, {Request, 'a'}, {Request, 'b'}, {Save}, {Typed}, {Saved}, {Typed}, {Typed}},
     "ab",
     1},
    {"secondAskedWhenTheSaveFailed", {{Edit}, {Request, 'a'}, {Request, 'b'}, {Save}, {Typed}, {Typed}}, "", 2},
    // With nothing to lose a later command goes ahead at once, as a later menu
    // choice always replaces one whose text is not typed yet; after a Discard
    // it waits until the state is known again.
    {"unchangedNextGoesAtOnce", {{Request, 'a'}, {Request, 'b'}}, "ab", 0},
    {"afterADiscardTheNextWaits", {{Edit}, {Request, 'a'}, {Discard}, {Request, 'b'}}, "a", 1},
    {"afterADiscardTheNextIsAskedAbout", {{Edit}, {Request, 'a'}, {Discard}, {Request, 'b'}, {Typed}}, "a", 2},
    {"aRefusedCommandHoldsNothingUp", {{Refused, 'a'}, {Request, 'b'}}, "ab", 0},
    {"answersWithoutAQuestionAreIgnored", {{Discard}, {Save}, {Cancel}, {Request, 'a'}}, "a", 0},
};

class GuardTest : public ::testing::TestWithParam<GuardCase> {
protected:
  // The program as the face notes it at each request.
  void Note() { changes.Note(program, mark); }

  std::vector<std::uint8_t> program;
  std::uint32_t mark = 0;
  UnsavedChanges changes;
  int questions = 0;
  std::string carriedOut;
  ReplaceGuard guard{changes, [this] { ++questions; }};
};

TEST_P(GuardTest, AsksBeforeReplacingAChangedProgram) {
  Note(); // the first request
  for (const Step& step : GetParam().steps) {
    switch (step.op) {
    case Edit:
      program.push_back(static_cast<std::uint8_t>(program.size()));
      Note();
      break;
    case Request:
    case Refused: {
      const char name = step.name;
      const bool typed = step.op == Request;
      guard.Request([this, name, typed] {
        carriedOut += name;
        return typed;
      });
      break;
    }
    case Save: guard.Respond(ReplaceGuard::Answer::Saved); break;
    case Discard: guard.Respond(ReplaceGuard::Answer::Discard); break;
    case Cancel: guard.Respond(ReplaceGuard::Answer::Cancel); break;
    case Saved:
      ++mark;
      Note();
      break;
    case Typed:
      Note();
      guard.OnInputRequest();
      break;
    }
  }
  EXPECT_EQ(carriedOut, GetParam().carriedOut);
  EXPECT_EQ(questions, GetParam().questions);
  // GoesAheadNow foretells what a further command meets.
  const bool foretold = guard.GoesAheadNow();
  bool ran = false;
  guard.Request([&ran] { return ran = true; });
  EXPECT_EQ(ran, foretold);
}

INSTANTIATE_TEST_SUITE_P(Commands, GuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceGuard, HoldsAtMostABoundedNumberOfWaitingCommands) {
  UnsavedChanges changes;
  changes.Note(std::array<std::uint8_t, 0>{}, 0);
  changes.Note(std::array<std::uint8_t, 1>{7}, 0); // changed
  int questions = 0;
  ReplaceGuard guard(changes, [&] { ++questions; });
  int carriedOut = 0;
  for (std::size_t i = 0; i < 100; ++i) {
    guard.Request([&] {
      ++carriedOut;
      return false;
    });
  }
  // Each is asked about in turn; the ones past the bound were dropped.
  while (guard.Asking()) guard.Respond(ReplaceGuard::Answer::Discard);
  EXPECT_EQ(carriedOut, static_cast<int>(ReplaceGuard::kMostWaiting));
  EXPECT_EQ(questions, static_cast<int>(ReplaceGuard::kMostWaiting));
}

} // namespace
} // namespace vz
