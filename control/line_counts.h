// How often each BASIC line ran: its entries (every time the line is entered,
// as tron prints it), the statements executed in it and the time spent in it.
// Fed on the interpreter thread, installed as the interpreter's statement
// observer or called by another observer for each statement start it is told
// of; read between runs, or while the interpreter thread is parked.
//
// A statement counts for the line that holds it in the program, found from its
// offset, not for the current line: the statements after a return, or a loop
// body that next resumes in the line of its for, count for the line they stand
// in. Time runs from one statement start to the next (or to Finish) and goes to
// the line of the statement that was running; time in direct statements goes to
// no line. A line holding nothing but separators is entered (tron prints it)
// but starts no statement: it has entries, and neither statements nor time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "interp/attention.h"
#include "interp/interpreter.h"

namespace vz {

struct LineCount {
  std::uint16_t line = 0;
  std::uint64_t entries = 0;
  std::uint64_t statements = 0;
  std::uint64_t nanoseconds = 0;
  friend bool operator==(const LineCount&, const LineCount&) = default;
};

class LineCounts final : public StatementObserver {
public:
  // Nanoseconds since an arbitrary start, never going back.
  using Clock = std::uint64_t (*)();
  static std::uint64_t SteadyNanoseconds();

  explicit LineCounts(const Interpreter& interpreter, Clock clock = SteadyNanoseconds);

  // Counts the statement starting at `place`; always lets it run.
  Verdict AtStatement(const StatementPlace& place) override;
  // Told of every stored line entered, after it is counted (the trace).
  void OnLineEntered(std::function<void(std::uint16_t line)> entered) { entered_ = std::move(entered); }
  // The statement running has ended: its time so far goes to its line.
  void Finish();
  void Clear();
  // Gives every line of the stored program its counts, 0 for one that never ran.
  void AddProgramLines();

  // Every line counted, by line number.
  std::vector<LineCount> Lines() const;
  // The counts of `line` (all 0 when it has not run).
  LineCount Of(std::uint16_t line) const;

private:
  LineCount& Slot(std::uint16_t line);
  // The slot of the line whose record holds program offset `offset`, or null.
  LineCount* SlotHolding(std::uint16_t offset);
  // Whether the record found last still begins where it was found, as it was.
  bool RecordStillStands() const;

  const Interpreter& interpreter_;
  Clock clock_;
  std::function<void(std::uint16_t)> entered_;
  std::map<std::uint16_t, LineCount> counts_;
  // Where the program's records begin, in storage order (ascending), as the
  // program stood at the last walk along them: built again when its size or
  // file changes, after a direct statement (the console's and files' lines are
  // what edit a program) and when a record found through it does not hold the
  // offset sought. What a record holds is always read from the program itself.
  void FindRecordStarts();
  std::vector<std::uint16_t> recordStarts_;
  std::vector<LineCount*> recordSlots_; // the slot of each record's line, once looked up
  bool recordStartsKnown_ = false;
  std::uint16_t startsProgramSize_ = 0;
  std::uint32_t startsFileMark_ = 0;
  // The record found last, [start, end) in the program area, and its line's
  // slot (null: none found yet); looked up again whenever the header there no
  // longer says so.
  std::uint16_t recordStart_ = 0;
  std::uint16_t recordEnd_ = 0;
  LineCount* recordSlot_ = nullptr;
  // The statement running since runningSince_, and its line's slot (null: none,
  // or a direct statement).
  LineCount* running_ = nullptr;
  std::uint64_t runningSince_ = 0;
};

} // namespace vz
