// What the interpreter asks of whoever supplies its input (the console's line
// editor and keyboard, through the session's hand-over). A request blocks the
// interpreter thread until the answer is there.
#pragma once

#include <cstdint>
#include <span>

namespace vz {

enum class InputKind : std::uint32_t { Line = 0, Char = 1, Key = 2 };

// The cancel answer, valid for every kind of request: the user gave up, or the
// application is closing.
inline constexpr char16_t kCancelCode = 3;

class InputSource {
public:
  virtual ~InputSource() = default;
  // Waits for an answer of this kind and copies it into destination, padded with
  // 0, or cut without a terminator when it fills the destination. An answer of
  // kCancelCode alone means the request was given up.
  virtual void RequestInput(std::span<char16_t> destination, InputKind kind) = 0;
};

} // namespace vz
