// The question a face asks before a command of the user's replaces a changed
// program (New, Open, Run, a file dropped or handed over by a later start, Exit):
// Save, Discard or Cancel. BASIC statements never come here; they do what they
// say.
//
// One command is dealt with at a time. A command that comes while the question
// is open, while the save it asked for is under way, or before the command
// carried out after a Discard was typed, waits its turn (at most kMostWaiting
// of them; later ones are dropped) and is then asked about on its own account.
//
// A save is judged by the program state the face notes: the command goes ahead
// only when, at the request after the save was carried out, the program counts
// as saved; a save that failed (its message is on the console) drops the
// command, so a changed program is never lost to it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "control/unsaved_changes.h"

namespace vz {

class ReplaceGuard {
public:
  static constexpr std::size_t kMostWaiting = 8;

  // The user's answer. Saved: the face has typed a save for the user (to the
  // current file, or to the name Save As gave). Cancel also stands for a Save As
  // that gave no name.
  enum class Answer { Saved, Discard, Cancel };
  // Carries out a command; returns whether it handed the interpreter anything
  // (false when it was refused and nothing happened).
  using Command = std::function<bool()>;

  // `ask` shows the question; the face answers it later through Answer.
  ReplaceGuard(const UnsavedChanges& changes, std::function<void()> ask) : changes_(changes), ask_(std::move(ask)) {}

  // Carries out `command` now when the program is unchanged and no other
  // command is being dealt with; otherwise asks first, or lets it wait.
  void Request(Command command);
  void Respond(Answer answer);
  // At every input request, after the face has noted the program and the
  // keyboard logic has taken the request (typing what was typed ahead).
  void OnInputRequest();

  bool Asking() const { return state_ == State::Asking; }
  // Whether a command requested now would be carried out at once, with no
  // question and no wait (a face that must answer at once, as a window's close
  // event does, asks this first).
  bool GoesAheadNow() const {
    return !changes_.Changed() && waiting_.empty() && (state_ == State::Idle || state_ == State::Launched);
  }

private:
  enum class State {
    Idle,
    Asking,   // the question about the first waiting command is open
    Saving,   // the save asked for was typed; judged at the second request after
    Launched, // a command was carried out; commands asked about wait until it was typed
  };
  void Advance();
  void Launch();

  const UnsavedChanges& changes_;
  std::function<void()> ask_;
  std::deque<Command> waiting_; // the first is the one asked about or saved for
  State state_ = State::Idle;
  int requestsSeen_ = 0; // since the save or the command was typed ahead
};

} // namespace vz
