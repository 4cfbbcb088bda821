// The interpreter state record: the positions, flags, request, buffers,
// variables and control stack that the interpreter keeps between statements,
// each with its initial value, and ClearRuntime, the one operation that resets
// the run-time part of it before a run. Everything here belongs to the
// interpreter thread except the attention word, which other threads write by
// atomic bit operations only (attention.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "interp/attention.h"
#include "interp/control_stack.h"
#include "platform/limits.h"

namespace vz {

enum class RunRequest : std::uint32_t {
  None = 0,
  Direct = 1,
  Run = 2,
  RunFile = 3,
  New = 4,
  Load = 5,
  Exit = 6,
  Merge = 7,
};

struct InterpreterState {
  using Byte = std::uint8_t;
  using Position = const Byte*;

  // Variables and the control stack, positions and the random sequence back to
  // their start: all variables 0, no frames, no line, nothing to continue, the
  // generator seeded with 0. The program, the direct mode, the trace, the
  // request and the stop flag stay as they are.
  void ClearRuntime() {
    globals_.fill(0);
    control_.Clear();
    execPointer_ = nullptr;
    continuePointer_ = nullptr;
    currentLine_ = 0;
    Srand(0);
  }
  // The runtime's generator: the classic one with RAND_MAX 32767.
  int Rand() {
    randState_ = randState_ * 214013u + 2531011u;
    return static_cast<int>((randState_ >> 16) & 0x7FFF);
  }
  void Srand(int seed) { randState_ = static_cast<std::uint32_t>(static_cast<std::int32_t>(seed)); }

  // Positions and line numbers.
  Position execPointer_ = nullptr;
  std::uint16_t currentLine_ = 0;
  Position continuePointer_ = nullptr;
  Position lineRecord_ = nullptr; // the record entered last (null when none or dropped)
  std::uint16_t runStartLine_ = 0;

  // Flags.
  bool stopFlag_ = false;
  bool directMode_ = false;
  bool loadingFlag_ = false;
  // Break, quit, trace (the TraceFlag), step budget and observer, in one word
  // (attention.h): where it is 0 nothing looks at any of them.
  AttentionWord attention_{0};
  std::uint64_t stepBudget_ = 0; // statements still to start while kAttentionBudget is set
  StatementObserver* observer_ = nullptr;
  bool lineEntered_ = false; // a line was entered since the last statement start looked at
  // The lines whose entry the observer is told of while kAttentionLineWatch is
  // set, one bit per line number (set: watched), so that a line entry tests one
  // bit and a new interpreter clears 8 KiB; set from any thread
  // (Interpreter::WatchLine) by atomic or/and of the one bit, so that no writer
  // undoes another's.
  static constexpr std::uint32_t LineWatchBit(std::uint16_t line) { return std::uint32_t{1} << (line % 32); }
  std::array<std::atomic<std::uint32_t>, 65536 / 32> watchedLines_{};
  bool LineWatched(std::uint16_t line) const {
    return (watchedLines_[line / 32].load(std::memory_order_relaxed) & LineWatchBit(line)) != 0;
  }
  void SetLineWatched(std::uint16_t line, bool watched) {
    if (watched)
      watchedLines_[line / 32].fetch_or(LineWatchBit(line), std::memory_order_relaxed);
    else
      watchedLines_[line / 32].fetch_and(~LineWatchBit(line), std::memory_order_relaxed);
  }
  RunRequest runRequest_ = RunRequest::None;

  // Buffers. The token line buffer's direct line is numbered by a generation that
  // changes whenever a new direct line is tokenized into it, so that positions
  // left in it by an earlier line are recognised as stale.
  std::array<char16_t, kSourceLineSize> sourceLine_{};
  alignas(4) std::array<Byte, kTokenLineSize> tokenLine_{};
  std::uint32_t directGeneration_ = 1;
  // The tokenized answer to input being evaluated, innermost first (empty when
  // none): expressions read from it as from the token line.
  std::span<const Byte> answerLine_;
  std::array<char16_t, kFileNameSize> currentFileName_{};

  // Variables and the control stack.
  std::array<std::int16_t, kVariableCount> globals_{};
  ControlStack control_;

  std::uint32_t randState_ = 0;
};

} // namespace vz
