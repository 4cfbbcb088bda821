// Wakes the face's poll loop from any thread, or from a signal handler: an
// eventfd that Signal() makes readable and Drain() empties. Signalling never
// blocks.
#pragma once

namespace vz::terminal {

class WakeSignal {
public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Signal() const; // async-signal-safe
  void Drain() const;

private:
  int fd_ = -1;
};

} // namespace vz::terminal
