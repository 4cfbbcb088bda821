// What a debugger reads and sets while the interpreter thread is parked: the
// variables, the array and the stored lines as listed, token by token.
#include "interp/interpreter.h"
#include "interp/statement_rules.h"

namespace vz {

bool Interpreter::SetVariable(char name, int value) {
  if (name >= 'A' && name <= 'Z') {
    globals_[name - 'A'] = static_cast<std::int16_t>(value);
    return true;
  }
  // Lower-case names reach the locals of the innermost gosub frame, or the top level's when no
  // gosub is active, so the same letter at other call depths keeps its value.
  if (name >= 'a' && name <= 'z') {
    control_.Locals().value[name - 'a'] = static_cast<std::int16_t>(value);
    return true;
  }
  return false;
}

bool Interpreter::SetElement(int index, int value) {
  if (!InArray(index, static_cast<std::size_t>(ArrayLength()))) return false;
  // The array starts right behind the stored program, two bytes an element: index 3 lies 6 bytes
  // past the program's end.
  StoreValue(program_.Data() + program_.Size() + 2 * index, value);
  return true;
}

std::vector<std::size_t> Interpreter::RecordOffsets() const {
  std::vector<std::size_t> offsets;
  // The unit at byte 2 of a record is its distance to the next one.
  for (const Byte* record = program_.Data(); IsRecord(record); record += ReadU16(record + 2))
    offsets.push_back(static_cast<std::size_t>(record - program_.Data()));
  return offsets;
}

Interpreter::ListedLine Interpreter::ListRecord(std::size_t record) {
  TextStream text;
  ListedLine listed;
  if (record >= program_.Size()) return listed;
  const Byte* const start = program_.Data() + record;
  if (!IsRecord(start)) return listed;
  listed.number = ReadU16(start);
  FormatOutput(&text, u"%d", {unsigned{listed.number}});
  const Byte* const limit = program_.Data() + kProgramAreaSize;
  ListingState state;
  for (const Byte* p = start + 4; p < limit && *p != kTokEol;) {
    // Taken before the token is listed, so the column is where its text begins, counted after the
    // line number.
    listed.tokenColumns.emplace_back(static_cast<std::size_t>(p - program_.Data()), text.text.size());
    // ListToken moves `p` on; the loop has no step of its own.
    if (!ListToken(&text, start, p, state)) break;
  }
  listed.text = std::move(text.text);
  return listed;
}

} // namespace vz
