// A whole session driven as the headless face drives it: the interpreter thread,
// the UI side's keyboard logic and line editor, and a stream of key bytes that is
// typed at each input request (UTF-8; LF is Enter, ESC [ A..D the cursor keys).
// A few control units stand for the window's soft keys and timer:
//   0x1C BREAK, 0x1D the menu's New, 0x1E the menu's Save, 0x1F a cursor blink.
//
// The face presses BREAK whenever the interpreter has asked for nothing for a
// short while, as a user would with a program that runs too long; a program that
// is still running long after that is a finding. The session ends when the keys
// run out at an input request, when the driver loop ends, or when the run's time
// is up.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "control/session.h"
#include "fuzz_support.h"
#include "headless/key_stream.h"
#include "interp/tokens.h"

namespace vz::fuzz {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Key bytes from memory, handed out in small pieces so that UTF-8 sequences are
// cut across reads as they are on a pipe.
class MemorySource final : public headless::ByteSource {
public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t n = std::min({buffer.size(), bytes_.size(), std::size_t{61}});
    std::copy_n(bytes_.begin(), n, buffer.begin());
    bytes_.remove_prefix(n);
    return n;
  }

private:
  std::string_view bytes_;
};

// The console surface and the UI side's event queue of the fuzzing face.
// paints false: a face that only takes the transcript; its cells are touched
// only by the session's threads in turn (as in the headless face), so the
// console stores them plainly.
class FuzzFace final : public NullSurface, public UiPort {
public:
  explicit FuzzFace(bool paints = true) : paints_(paints) {}

  bool Paints() const override { return paints_; }

  struct Event {
    enum Type { kRequest, kChar, kClose } type;
    InputKind kind;
    char16_t ch;
  };

  // A cell drawn must be one of the model's cells.
  void DrawCell(int column, int row) override {
    if (column < 0 || row < 0 || column >= kMaxScreenSize || row >= kMaxScreenSize) {
      Fail("a cell drawn outside the cell arrays", std::to_string(column) + "," + std::to_string(row));
    }
  }

  void PostInputRequest(InputKind kind) override { Push({Event::kRequest, kind, 0}); }
  void PostChar(char16_t ch) override { Push({Event::kChar, InputKind::Line, ch}); }
  void PostClose() override { Push({Event::kClose, InputKind::Line, 0}); }

  std::optional<Event> Pop(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
    const Event event = events_.front();
    events_.pop_front();
    return event;
  }

private:
  void Push(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    posted_.notify_all();
  }

  bool paints_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Event> events_;
};

struct SessionLimits {
  Clock::duration quiet = 20ms;       // no request for this long: press BREAK
  Clock::duration breakPatience = 2s; // still running this long after BREAK: a finding
  Clock::duration budget = 3s;        // the whole run
};

// The line a running program is in and its token bytes, for a report; read
// while the program runs, so only a hint.
inline std::string RunningLine(const Interpreter& interpreter) {
  const std::uint16_t line = interpreter.CurrentLine();
  std::string text = "in line " + std::to_string(line);
  const auto area = interpreter.ProgramArea();
  for (std::size_t at = 0; at + 4 <= area.size();) {
    const std::uint16_t number = ReadU16(&area[at]);
    const std::size_t length = ReadU16(&area[at + 2]);
    if (number == 0 || length < 4 || at + length > area.size()) break;
    if (number == line) return text + ": " + Hex(&area[at], std::min<std::size_t>(length, 64));
    at += length;
  }
  return text;
}

// One key press for the active request, by its kind, as the faces deliver it.
// Returns false when the press was a soft key that posted the cancel answer to
// the queue: the face handles that event before any later key.
inline bool Deliver(Keyboard& keyboard, const headless::KeyPress& press) {
  if (press.type == headless::KeyPress::Type::Cursor) {
    keyboard.OnKeyDown(press.virtualKey);
    return true;
  }
  switch (press.unit) {
  case 0x1C: keyboard.InjectCommand(u""); return false;
  case 0x1D: keyboard.InjectCommand(u"new\r"); return false;
  case 0x1E: keyboard.InjectCommand(u"\fsave\r"); return false;
  case 0x1F: keyboard.BlinkTick(); return true;
  default: break;
  }
  if (keyboard.ActiveKind() == InputKind::Key && press.unit != kCancelCode) {
    keyboard.OnKeyDown(headless::VirtualKeyOf(press.unit));
  } else {
    keyboard.OnChar(press.unit);
  }
  return true;
}

// Runs a started session until it ends (see the file comment), then stops it;
// the interpreter thread has ended when this returns.
inline void DriveSession(Session& session, FuzzFace& face, headless::KeyStream& keys,
                         const SessionLimits& limits = {}) {
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> breakPressed;
  for (bool running = true; running && Clock::now() - start < limits.budget;) {
    const auto event = face.Pop(Clock::now() + limits.quiet);
    if (!event) {
      if (session.Finished()) break;
      if (!breakPressed) {
        RequestBreak(session.interpreter.Attention());
        breakPressed = Clock::now();
      } else if (Clock::now() - *breakPressed > limits.breakPatience) {
        Fail("a running program did not stop at a break request", RunningLine(session.interpreter));
      }
      continue;
    }
    switch (event->type) {
    case FuzzFace::Event::kClose: running = false; break;
    case FuzzFace::Event::kChar: session.keyboard.OnChar(event->ch); break;
    case FuzzFace::Event::kRequest:
      breakPressed.reset();
      session.keyboard.OnInputRequest(event->kind);
      while (running && session.keyboard.InputActive()) {
        const auto press = keys.Next();
        if (!press)
          running = false;
        else if (!Deliver(session.keyboard, *press))
          break;
      }
      break;
    }
  }
  session.Stop();
}

// Key bytes that cannot name a file outside the scratch folder: every '/' is
// typed as '\'.
inline std::string WithoutSlashes(std::string_view bytes) {
  std::string safe(bytes);
  for (char& b : safe)
    if (b == '/') b = '\\';
  return safe;
}

} // namespace vz::fuzz
