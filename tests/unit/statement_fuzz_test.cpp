// Random programs, however malformed, must never make the interpreter crash, hang
// or touch memory outside its tables (the sanitizer build checks the last): each
// line is stored, executed or refused with one message, and the interpreter stays
// usable. Programs that loop forever are stopped as closing the application would.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"

namespace vz {
namespace {

// A UI side that answers every input request from the test's thread.
class FuzzFace final : public NullSurface, public UiPort {
public:
  void Transcript(char16_t, bool) override { ++units; }

  void PostInputRequest(InputKind kind) override { Push(Event{Event::kRequest, kind}); }
  void PostChar(char16_t) override {}
  void PostClose() override { Push(Event{Event::kClose, InputKind::Line}); }

  struct Event {
    enum Type { kRequest, kClose } type;
    InputKind kind;
  };
  // The next event, or nothing when none came before the deadline.
  std::optional<Event> Pop(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
    const Event event = events_.front();
    events_.pop_front();
    return event;
  }
  std::size_t units = 0;

private:
  void Push(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    ready_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
};

class ProgramMaker {
public:
  explicit ProgramMaker(unsigned seed) : random_(seed) {}

  std::string Line() {
    std::string line = std::to_string(1 + Pick(60));
    line += ' ';
    const int items = 1 + Pick(12);
    for (int i = 0; i < items; ++i) line += Item();
    return line;
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Item() {
    // Every keyword but those that touch files by name or pause for long.
    static const char* const kWords[] = {
        "if ",    "print ",  "locate ",  "cls ",    "goto ",    "gosub ", "return ",    "for ",   "next ",  "end ",
        "break ", "rem ",    "new ",     "list ",   "run ",     "cont ",  "randomize ", "debug ", "width ", "tron ",
        "troff ", "orient ", "fcolor ",  "bcolor ", "console ", "graph ", "gcls ",      "pset ",  " and ",  " or ",
        " xor ",  " not ",   "waitchar", "waitkey", "rnd ",     "abs ",   "tick",       "input",  "key ",   "pointr",
        "pointg", "pointb",  " then ",   "chr ",    " to ",     " step ", "exit"};
    static const char* const kPieces[] = {"A",    "B",     "i",      "j",      "@(", "@[", ")",  "]",  "(",  "=",
                                          "<",    ">",     "+",      "-",      "*",  "/",  ",",  ";",  ":",  "?",
                                          "'x",   "\"s\"", "\"",     "0",      "1",  "7",  "10", "20", "40", "255",
                                          "1024", "32767", "0xFFFF", "0x8000", "-1", " ",  "\t", "%d"};
    if (Pick(3) == 0) return kWords[Pick(static_cast<int>(std::size(kWords)))];
    return kPieces[Pick(static_cast<int>(std::size(kPieces)))];
  }
  std::mt19937 random_;
};

TEST(StatementFuzz, RandomProgramsRunWithoutHarm) {
  // VOROVEZE_FUZZ_SEED runs other programs than the usual ones.
  const char* seedText = std::getenv("VOROVEZE_FUZZ_SEED");
  const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 1234567u;
  ProgramMaker maker(seed);
  std::mt19937 random(seed + 42);
  // After the program lines, commands that run it from several places and look at it.
  static const char16_t* const kCommands[] = {u"run",  u"run 10", u"run 30", u"cont", u"list", u"goto 20", u"gosub 40",
                                              u"next", u"return", u"1/0",    u"A",    u"\x03", u""};
  for (int round = 0; round < 150; ++round) {
    std::string program;
    for (int line = 0; line < 24; ++line) program += maker.Line() + "\n";

    FuzzFace face;
    platform::SystemServices services;
    platform::PosixFileSystem files;
    Session session(face, face, services, files);
    session.Start();
    std::size_t nextLine = 0;
    for (int requests = 0; requests < 80; ++requests) {
      // A program that has not asked for input for a while is looping: stop it.
      const auto event = face.Pop(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
      if (!event || event->type == FuzzFace::Event::kClose) break;
      std::u16string answer;
      if (nextLine < program.size()) {
        const std::size_t end = program.find('\n', nextLine);
        answer.assign(program.begin() + nextLine, program.begin() + end);
        nextLine = end + 1;
      } else {
        answer = kCommands[random() % std::size(kCommands)];
      }
      // Answer as the keyboard would, from the UI side.
      auto& buffer = session.channel.Buffer();
      buffer.fill(0);
      std::copy_n(answer.begin(), std::min<std::size_t>(answer.size(), buffer.size() - 1), buffer.begin());
      if (event->kind != InputKind::Line) buffer[1] = 0;
      session.channel.AnswerInput();
    }
    session.Stop(); // a program that still runs or waits is stopped and joined
    ASSERT_TRUE(session.Finished()) << program;
    const Screen& screen = session.screen;
    ASSERT_TRUE(screen.cursorColumn >= 0 && screen.cursorColumn < screen.columns) << program;
    ASSERT_TRUE(screen.cursorRow >= 0 && screen.cursorRow < screen.rows) << program;
    ASSERT_LE(screen.regionTop + screen.regionRows, screen.rows) << program;
    ASSERT_GT(face.units, 0u);
  }
}

} // namespace
} // namespace vz
