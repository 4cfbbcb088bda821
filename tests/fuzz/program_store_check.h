// The shape every stored program keeps, whatever was typed, loaded or run: line
// records one after another from the start of the area, each with a non-zero
// number and an even length of at least a header, a pad and an end mark, its
// first end mark (found by stepping over constants and texts) as its last byte;
// after them the 16-bit end mark, which ends ProgramSize().
#pragma once

#include <string>

#include "interp/interpreter.h"
#include "interp/tokens.h"

namespace vz::fuzz {

// What is wrong with the stored program, or empty when nothing is.
inline std::string ProgramStoreProblem(const Interpreter& interpreter) {
  const auto area = interpreter.ProgramArea();
  const std::size_t size = interpreter.ProgramSize();
  if (size < 2 || size > area.size()) return "program size " + std::to_string(size) + " out of range";
  const std::uint8_t* base = area.data();
  std::size_t offset = 0;
  for (int records = 0;; ++records) {
    if (offset + 2 > size) return "records run past the program size at " + std::to_string(offset);
    const std::uint16_t number = ReadU16(base + offset);
    if (number == 0) {
      if (offset + 2 != size) {
        return "end mark at " + std::to_string(offset) + " but program size " + std::to_string(size);
      }
      return {};
    }
    if (offset + 4 > size) return "a record header cut by the program size at " + std::to_string(offset);
    const std::size_t length = ReadU16(base + offset + 2);
    const std::string where = "record " + std::to_string(records) + " (line " + std::to_string(number) + ") at " +
                              std::to_string(offset) + ", length " + std::to_string(length);
    if (length < 6 || length % 2 != 0) return where + ": length impossible";
    if (offset + length + 2 > size) return where + ": runs past the program size";
    const std::uint8_t* end = SkipToEndOfLine(base + offset + 4, base + offset + length);
    if (end != base + offset + length - 1 || *end != kTokEol) { return where + ": its end mark is not its last byte"; }
    offset += length;
  }
}

} // namespace vz::fuzz
