// The one way anything reaches a running program: the attention word. Its bits
// ask the interpreter to look up from its work at the next statement start (or
// line end, or backward jump, which always lands on one). The statement loop and
// the compiled steps test the whole word in one load; only when it is not 0 do
// they read the bits: a line watch alone sends only the entry of a watched line
// on, and any other bit every statement, to the slow path (Interpreter::Attend),
// which decides what to do.
//
// The word is written by other threads (a break from the UI thread, a quit from
// any thread) and by the interpreter thread (trace, a step budget, an observer),
// always by atomic or/and of single bits, so no writer undoes another's bit.
#pragma once

#include <atomic>
#include <cstdint>

namespace vz {

using AttentionWord = std::atomic<std::uint32_t>;

enum AttentionBit : std::uint32_t {
  kAttentionBreak = 1u << 0,     // stop at the next statement, as the BREAK key does (cleared when taken)
  kAttentionQuit = 1u << 1,      // end the driver loop at the next statement or request (never cleared)
  kAttentionTrace = 1u << 2,     // tron: every line entered is printed as [n]
  kAttentionBudget = 1u << 3,    // a step budget counts the statements down
  kAttentionObserver = 1u << 4,  // an observer is told of every statement start
  kAttentionLineWatch = 1u << 5, // an observer is told of entering a watched line (Interpreter::WatchLine)
};

// The bits that ask for a look at every statement start. kAttentionLineWatch
// alone is looked at only where a line is entered, against the watched lines,
// so that a watched line that never runs costs the other statements little.
inline constexpr std::uint32_t kAttentionEveryStatement = ~std::uint32_t{kAttentionLineWatch};

// The bits that end the reading of a program file between two lines.
inline constexpr std::uint32_t kAttentionInterrupt = kAttentionBreak | kAttentionQuit;

// Any thread: asks the running program to stop at its next statement.
inline void RequestBreak(AttentionWord& word) { word.fetch_or(kAttentionBreak, std::memory_order_relaxed); }

// Where the interpreter stands when an observer is told of a statement start.
struct StatementPlace {
  std::uint16_t line = 0;   // the current line (0 in a direct line)
  std::uint16_t offset = 0; // the statement's byte offset in the program area (direct line: in the token line)
  bool directMode = false;  // the statement belongs to the direct line
  bool lineStart = false;   // the first statement looked at since its line was entered
  int depth = 0;            // frames on the control stack
  int gosubDepth = 0;       // of them, gosub frames (stepping over or out of a subroutine compares it)
  // The entry of a stored line holding nothing but separators: `offset` is its
  // end byte, no statement starts there (lineStart is true).
  bool lineEnd = false;
};

// Told, on the interpreter thread, of every statement start while it is
// installed (Interpreter::Observe) and kAttentionObserver is set, and of the
// first statement of a watched line while kAttentionLineWatch is, before the
// statement runs; a line of nothing but separators is told of as its end
// (StatementPlace::lineEnd), so that every line entered is told of once. It
// may block to park the interpreter thread (a debugger waiting for the user)
// and is then expected to watch the attention word itself for a quit.
class StatementObserver {
public:
  enum class Verdict { kRun, kBreak }; // run the statement, or stop before it as a break does
  virtual ~StatementObserver() = default;
  virtual Verdict AtStatement(const StatementPlace& place) = 0;
};

} // namespace vz
