/*
 * Stops a program between statements and lets another thread inspect and steer it. The
 * interpreter's thread enters AtStatement, which decides whether to stop and then waits in Park;
 * Resume hands over one command under the mutex, and Park turns it into the rule for the next
 * stop. Snapshots and value changes are accepted while parked_ is set and command_ is empty. The
 * attention bits decide which statements are reported, so a change to the flags behind them must
 * be followed by UpdateAttention.
 */
#include "control/debugger.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "interp/tokens.h"

namespace vz {

namespace {

// How often a parked thread looks at the attention word for a BREAK or a quit,
// which reach it by the word alone.
constexpr auto kParkedLook = std::chrono::milliseconds(20);

// Whether p lies in [first, first + count) by the pointers' total order.
bool Within(const std::int16_t* p, const std::int16_t* first, std::size_t count) {
  // A plain < between pointers into different arrays has no specified result; std::less orders
  // them consistently.
  return !std::less<>{}(p, first) && std::less<>{}(p, first + count);
}

// A for frame's variable: a global, or a local of some level.
char LoopVariableName(const Interpreter& interpreter, const ControlFrame& frame) {
  const std::int16_t* variable = frame.loopVariable;
  if (Within(variable, interpreter.Globals().data(), kVariableCount))
    return static_cast<char>('A' + (variable - interpreter.Globals().data()));
  const ControlStack& stack = interpreter.Control();
  // Answers 0 for no match, so the name doubles as the test; a pointer to value[2] gives 'c'.
  auto local = [&](const LocalFrame* locals) -> char {
    if (locals != nullptr && Within(variable, locals->value.data(), kVariableCount))
      return static_cast<char>('a' + (variable - locals->value.data()));
    return 0;
  };
  for (int i = 0; i < stack.Depth(); ++i) {
    const ControlFrame& f = stack.Frame(i);
    if (f.kind != kFrameGosub) continue;
    if (const char name = local(&f.locals)) return name;
    if (const char name = local(f.savedLocals)) return name;
  }
  return local(&stack.Locals());
}

} // namespace

// Blanks are skipped until the number is above 0, and the first other character that is no digit
// ends it: "  120 print" gives 120, plain text gives 0. Checking the limit after each digit keeps
// the product within int.
std::uint16_t ListedLineNumber(const Screen& screen, int row) {
  if (row < 0 || row >= screen.rows) return 0;
  int number = 0;
  for (int column = 0; column < screen.columns; ++column) {
    const char16_t unit = screen.cellChar[Screen::CellIndex(column, row)];
    if (Screen::IsBlank(unit) && number == 0) continue;
    if (unit < u'0' || unit > u'9') break;
    number = number * 10 + (unit - u'0');
    if (number > 32767) return 0;
  }
  return static_cast<std::uint16_t>(number);
}

Debugger::Debugger(Interpreter& interpreter) : interpreter_(interpreter) {
  interpreter_.Observe(this);
  UpdateAttention();
}

Debugger::~Debugger() {
  interpreter_.Attention().fetch_and(~std::uint32_t{kAttentionObserver | kAttentionLineWatch},
                                     std::memory_order_relaxed);
  for (std::size_t line = 0; line < breakpoints_.size(); ++line)
    if (breakpoints_[line].load()) interpreter_.WatchLine(static_cast<std::uint16_t>(line), false);
}

void Debugger::OnPauseChange(std::function<void(bool)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void Debugger::UpdateAttention() {
  // Every statement while watching, pausing or stepping; a breakpoint alone
  // only asks to be told of entering its line.
  AttentionWord& word = interpreter_.Attention();
  // The atomic or and and touch just this class's bits, so a break or quit raised at the same
  // moment is kept.
  if (watching_.load() || pauseAsked_.load() || stepping_.load())
    word.fetch_or(kAttentionObserver, std::memory_order_relaxed);
  else
    word.fetch_and(~std::uint32_t{kAttentionObserver}, std::memory_order_relaxed);
  if (breakpointCount_.load() > 0)
    word.fetch_or(kAttentionLineWatch, std::memory_order_relaxed);
  else
    word.fetch_and(~std::uint32_t{kAttentionLineWatch}, std::memory_order_relaxed);
}

void Debugger::Watch(bool watching) {
  watching_.store(watching);
  UpdateAttention();
  // Releases a program still parked when watching ends, with an empty command that means continue.
  // If none is parked, Resume refuses and nothing happens.
  if (!watching) Resume(Command{});
}

// Answers the state after the toggle, and false for a line outside the table too. The count must
// change before UpdateAttention, which reads it to set the line watch.
bool Debugger::ToggleBreakpoint(std::uint16_t line) {
  if (line >= breakpoints_.size()) return false;
  const bool set = !breakpoints_[line].load();
  breakpoints_[line].store(set);
  interpreter_.WatchLine(line, set);
  breakpointCount_.fetch_add(set ? 1 : -1);
  UpdateAttention();
  return set;
}

bool Debugger::HasBreakpoint(std::uint16_t line) const {
  return line < breakpoints_.size() && breakpoints_[line].load(std::memory_order_relaxed);
}

void Debugger::ClearBreakpoints() {
  for (std::size_t line = 0; line < breakpoints_.size(); ++line) {
    if (breakpoints_[line].exchange(false)) interpreter_.WatchLine(static_cast<std::uint16_t>(line), false);
  }
  breakpointCount_.store(0);
  UpdateAttention();
}

// The request outlives direct-mode statements, so made between runs it stops the next one at its
// first statement.
void Debugger::Pause() {
  pauseAsked_.store(true);
  UpdateAttention();
}

bool Debugger::Resume(Command command) {
  {
    std::lock_guard lock(mutex_);
    // A second command is refused until the parked thread has taken the first, so two quick key
    // presses cannot overwrite each other.
    if (!parked_ || command_) return false;
    command_ = command;
  }
  released_.notify_all();
  return true;
}

bool Debugger::Continue() { return Resume(Command{}); }
bool Debugger::Step() { return Resume(Command{Until::kAnyStatement}); }
// Stops at the parked statement's own gosub depth or less: parked at depth 2, a subroutine's
// statements at depth 3 run through, and the next one at 2 stops. With nothing parked the depth
// read is stale, but Resume then refuses.
bool Debugger::StepOver() {
  std::unique_lock lock(mutex_);
  const int depth = place_.gosubDepth;
  lock.unlock();
  return Resume(Command{Until::kDepthAtMost, depth});
}
bool Debugger::StepOut() {
  std::unique_lock lock(mutex_);
  // From depth 2 the stop comes at depth 1. At depth 0 there is no subroutine to leave, and the -1
  // becomes a plain continue.
  const int depth = place_.gosubDepth - 1;
  lock.unlock();
  return Resume(Command{depth < 0 ? Until::kNothing : Until::kDepthAtMost, depth});
}
bool Debugger::RunTo(std::uint16_t line) { return Resume(Command{Until::kLine, 0, line}); }

bool Debugger::Paused() const {
  std::lock_guard lock(mutex_);
  return parked_ && !command_;
}

Debugger::Motion Debugger::CurrentMotion() const {
  std::lock_guard lock(mutex_);
  // Parked, a step given is under way from the moment it is given.
  if (parked_ && !command_) return Motion::kPaused;
  // While parked, stepping_ still describes the step that led here, so the pending command is
  // asked instead; the return above guarantees there is one.
  const bool stepping = parked_ ? command_->until != Until::kNothing : stepping_.load();
  return stepping ? Motion::kStepping : Motion::kRunning;
}

// Runs on the interpreter's thread. It uses until_ without the mutex, since only this method and
// Park, which it calls, touch it.
StatementObserver::Verdict Debugger::AtStatement(const StatementPlace& place) {
  if (place.directMode) {
    // A step ends with the run it was in; a pause asked for waits for the next.
    if (until_.until != Until::kNothing) {
      until_ = Command{};
      stepping_.store(false);
      UpdateAttention();
    }
    return Verdict::kRun;
  }
  // Counted before the decision to stop, so the hits shown at a breakpoint include the present
  // entry.
  if (place.lineStart && place.line < hits_.size()) ++hits_[place.line];
  if (place.lineEnd) return Verdict::kRun; // no statement to stop before
  bool stop = pauseAsked_.load(std::memory_order_relaxed);
  switch (until_.until) {
  case Until::kNothing: break;
  case Until::kAnyStatement: stop = true; break;
  case Until::kDepthAtMost: stop = stop || place.gosubDepth <= until_.depth; break;
  case Until::kLine: stop = stop || (place.lineStart && place.line == until_.line); break;
  }
  // A breakpoint wins over any step, so stepping over a gosub can stop inside it. Testing
  // lineStart keeps later statements of the same line from stopping again.
  if (place.lineStart && HasBreakpoint(place.line)) stop = true;
  if (!stop) return Verdict::kRun;
  // Cleared before parking: a Pause that arrives during the stop stays set and takes effect at the
  // next statement.
  pauseAsked_.store(false);
  UpdateAttention();
  return Park(place);
}

StatementObserver::Verdict Debugger::Park(const StatementPlace& place) {
  std::function<void(bool)> listener;
  {
    std::lock_guard lock(mutex_);
    place_ = place;
    // The previous stop's values become the base for the changed marks: A at 5 then and 7 now is
    // marked.
    globalsBefore_ = globalsNow_;
    localsBefore_ = localsNow_;
    std::copy(interpreter_.Globals().begin(), interpreter_.Globals().end(), globalsNow_.begin());
    for (int i = 0; i < kVariableCount; ++i) localsNow_[i] = interpreter_.Local(static_cast<char>('a' + i));
    parked_ = true;
    command_.reset();
    // Copied so that it can be called without the mutex; a listener that takes a Snapshot would
    // otherwise lock it twice. Both calls go to this copy, even if OnPauseChange replaces the
    // listener meanwhile.
    listener = listener_;
  }
  if (listener) listener(true);
  Verdict verdict = Verdict::kRun;
  {
    std::unique_lock lock(mutex_);
    AttentionWord& word = interpreter_.Attention();
    // Testing command_ before waiting catches a command given from the listener or just after it,
    // whose notification found nobody waiting.
    while (!command_) {
      const std::uint32_t bits = word.load(std::memory_order_relaxed);
      // The quit bit is left set for the interpreter to see, and the verdict stays kRun.
      if ((bits & kAttentionQuit) != 0) break;
      if ((bits & kAttentionBreak) != 0) {
        // Taken here, before the statement, as the statement loop takes it.
        word.fetch_and(~std::uint32_t{kAttentionBreak}, std::memory_order_relaxed);
        verdict = Verdict::kBreak;
        break;
      }
      released_.wait_for(lock, kParkedLook);
    }
    // After a break or quit there is no command, and the empty one drops any earlier step.
    until_ = command_.value_or(Command{});
    stepping_.store(until_.until != Until::kNothing);
    parked_ = false;
    command_.reset();
  }
  UpdateAttention();
  if (listener) listener(false);
  return verdict;
}

// Holding the mutex throughout keeps the program still, because Park needs it to return; that is
// what allows reading the interpreter's data from another thread.
std::optional<DebugSnapshot> Debugger::Snapshot(int before, int after, int around, int count) {
  std::lock_guard lock(mutex_);
  if (!parked_ || command_) return std::nullopt;
  DebugSnapshot shot;
  const std::span<const std::uint8_t> area = interpreter_.ProgramArea();
  const std::vector<std::size_t> records = interpreter_.RecordOffsets();
  // The record holding the statement: the last one starting at or before it.
  const auto holding = std::upper_bound(records.begin(), records.end(), std::size_t{place_.offset});
  // With records at 0, 20 and 45 and a statement at 30, the search finds 45 and the step back
  // gives 20.
  if (holding != records.begin()) {
    const auto current = holding - 1;
    const std::size_t at = static_cast<std::size_t>(current - records.begin());
    const std::size_t first = at > static_cast<std::size_t>(std::max(before, 0)) ? at - before : 0;
    const std::size_t last = std::min(records.size(), at + 1 + static_cast<std::size_t>(std::max(after, 0)));
    for (std::size_t i = first; i < last; ++i) {
      Interpreter::ListedLine listed = interpreter_.ListRecord(records[i]);
      DebugLine line{listed.number, std::move(listed.text), HasBreakpoint(listed.number),
                     listed.number < hits_.size() ? hits_[listed.number] : 0};
      if (i == at) {
        shot.line = listed.number;
        shot.currentLine = static_cast<int>(shot.lines.size());
        shot.lineText = line.text;
        // From the statement's first token to the colon that ends it.
        shot.statementBegin = shot.statementEnd = line.text.size();
        bool inStatement = false;
        for (const auto& [offset, column] : listed.tokenColumns) {
          if (offset < place_.offset) continue;
          if (!inStatement) {
            shot.statementBegin = column;
            inStatement = true;
          } else if (area[offset] == ':') {
            shot.statementEnd = column;
            break;
          }
        }
      }
      shot.lines.push_back(std::move(line));
    }
  }
  for (int i = 0; i < kVariableCount; ++i) {
    shot.globals[i] = interpreter_.Globals()[i];
    shot.locals[i] = interpreter_.Local(static_cast<char>('a' + i));
    shot.globalChanged[i] = shot.globals[i] != globalsBefore_[i];
    shot.localChanged[i] = shot.locals[i] != localsBefore_[i];
  }
  const ControlStack& stack = interpreter_.Control();
  for (int i = 0; i < stack.Depth(); ++i) {
    const ControlFrame& frame = stack.Frame(i);
    DebugFrame shown;
    shown.gosub = frame.kind == kFrameGosub;
    const std::size_t resume = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(frame.resumeAt) -
                                                        reinterpret_cast<std::uintptr_t>(area.data()));
    // A pointer below the area wraps to a huge offset, so this one test turns away both sides and
    // leaves the frame's line unset.
    if (resume < interpreter_.ProgramSize()) {
      const auto record = std::upper_bound(records.begin(), records.end(), resume);
      if (record != records.begin()) shown.line = ReadU16(area.data() + record[-1]);
    }
    if (!shown.gosub) {
      shown.element = frame.IsElementLoop() ? frame.arrayIndex : -1;
      shown.variable = frame.IsElementLoop() ? char{0} : LoopVariableName(interpreter_, frame);
      shown.limit = frame.limit;
      shown.step = frame.step;
    }
    shot.stack.push_back(shown);
  }
  shot.arrayLength = interpreter_.ArrayLength();
  // The count is clamped first so that the next clamp's upper bound cannot fall below zero. For
  // length 100 and count 10, around 50 starts at 45, and around 98 would start at 93 but is held
  // to 90.
  count = std::clamp(count, 0, shot.arrayLength);
  shot.arrayFirst = std::clamp(around - count / 2, 0, shot.arrayLength - count);
  for (int i = 0; i < count; ++i) shot.array.push_back(interpreter_.Element(shot.arrayFirst + i));
  return shot;
}

bool Debugger::SetVariable(char name, int value) {
  std::lock_guard lock(mutex_);
  // The mutex keeps the program parked during the write. Snapshot compares live values, so a
  // change made here can be marked at once.
  if (!parked_ || command_ || value < -32768 || value > 32767) return false;
  return interpreter_.SetVariable(name, value);
}

bool Debugger::SetElement(int index, int value) {
  std::lock_guard lock(mutex_);
  if (!parked_ || command_ || value < -32768 || value > 32767) return false;
  return interpreter_.SetElement(index, value);
}

bool Debugger::SetFromText(std::u16string_view text) {
  const std::size_t equals = text.find(u'=');
  if (equals == std::u16string_view::npos) return false;
  const std::optional<int> value = ParseValue(text.substr(equals + 1));
  std::u16string_view name = text.substr(0, equals);
  while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  if (!value || name.empty()) return false;
  // Without the 0x80 test the cast would cut U+0141 down to 'A' and set the wrong variable.
  if (name.size() == 1) return name[0] < 0x80 && SetVariable(static_cast<char>(name[0]), *value);
  // The shortest element name is four units, as in @(3), where the text between the brackets is
  // size - 3 = 1 unit long.
  if (name.size() < 4 || name.substr(0, 2) != u"@(" || name.back() != u')') return false;
  const std::optional<int> index = ParseValue(name.substr(2, name.size() - 3));
  return index && SetElement(*index, *value);
}

std::optional<int> Debugger::ParseValue(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // Five digits keep the value at 99999 or less, well within int; leading zeros count, so 000001
  // is refused. The range is checked after the sign is applied, which admits -32768 but not 32768.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char16_t unit : text) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    value = value * 10 + (unit - u'0');
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

} // namespace vz
