#include "control/replace_guard.h"

namespace vz {

void ReplaceGuard::Request(Command command) {
  if (waiting_.size() >= kMostWaiting) return;
  // An unchanged program stays unchanged whatever the command carried out last
  // does, so the new one goes ahead at once: it replaces that command's text if
  // it is not typed yet, as a later menu choice always does. After a Discard the
  // state is not known until the next request, and the new one waits for it.
  if (state_ == State::Launched && waiting_.empty() && !changes_.Changed()) state_ = State::Idle;
  waiting_.push_back(std::move(command));
  if (state_ == State::Idle) Advance();
}

void ReplaceGuard::Respond(Answer answer) {
  if (state_ != State::Asking) return;
  switch (answer) {
  case Answer::Saved:
    state_ = State::Saving;
    requestsSeen_ = 0;
    return;
  case Answer::Discard:
    state_ = State::Idle;
    Launch();
    break;
  case Answer::Cancel:
    waiting_.pop_front();
    state_ = State::Idle;
    break;
  }
  Advance();
}

void ReplaceGuard::OnInputRequest() {
  switch (state_) {
  case State::Saving:
    // The save is typed at the first request and has run by the second.
    if (++requestsSeen_ < 2) return;
    state_ = State::Idle;
    if (changes_.Changed()) {
      waiting_.pop_front(); // the save failed: the program stays
    } else {
      Launch();
    }
    break;
  case State::Launched:
    // Its command has been typed: the next one cannot replace it any more.
    state_ = State::Idle;
    break;
  case State::Idle:
  case State::Asking: return;
  }
  Advance();
}

void ReplaceGuard::Advance() {
  while (state_ == State::Idle && !waiting_.empty()) {
    if (changes_.Changed()) {
      state_ = State::Asking;
      ask_();
      return;
    }
    Launch();
  }
}

void ReplaceGuard::Launch() {
  Command command = std::move(waiting_.front());
  waiting_.pop_front();
  requestsSeen_ = 0;
  state_ = command() ? State::Launched : State::Idle;
}

} // namespace vz
