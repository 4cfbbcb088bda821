// Storing lines from the token line into the program store, and starting and
// clearing the program and its run-time state.
#include <algorithm>
#include <cstring>

#include "interp/interpreter.h"

namespace vz {

int Interpreter::TokenLineLength() const {
  const Byte* start = tokenLine_.data();
  return static_cast<int>(SkipToEndOfLine(start + 4, start + kTokenLineSize) - start) + 1;
}

void Interpreter::StoreLine() {
  const std::uint16_t n = ReadU16(tokenLine_.data() + 2);
  if (n == 0) {
    ReportError(Error::InvalidLineNumber);
    return;
  }
  const Byte* p = program_.FindLineAtOrAfter(n);
  const auto offset = static_cast<std::size_t>(p - program_.Data());
  const bool exists = program_.IsRecord(p) && ReadU16(p) == n;
  const std::size_t oldLength = exists ? ReadU16(p + 2) : 0;

  const Byte* first = tokenLine_.data() + 4;
  while (*first == ' ' || *first == '\t' || *first == kTokPad) ++first;
  if (*first == kTokEol) {
    // A number alone deletes its line.
    if (!exists) {
      ReportError(Error::LineNotFound, n);
      return;
    }
    program_.Replace(offset, oldLength, n, {});
    DropProgramPositions();
    return;
  }
  const auto length = static_cast<std::size_t>(TokenLineLength());
  if (!program_.Replace(offset, oldLength, n, {tokenLine_.data() + 4, length - 4})) {
    ReportError(Error::OutOfMemory);
    return;
  }
  DropProgramPositions();
}

void Interpreter::AppendLine() {
  const std::uint16_t n = ReadU16(tokenLine_.data() + 2);
  const auto length = static_cast<std::size_t>(TokenLineLength());
  if (n == 0) {
    ReportError(Error::InvalidLineNumber);
    return;
  }
  if (!program_.Replace(program_.Size() - 2u, 0, n, {tokenLine_.data() + 4, length - 4})) {
    ReportError(Error::OutOfMemory);
    return;
  }
  DropProgramPositions();
}

// Positions into the program are only meaningful for the program they were taken
// in. At the console every stored line clears the run-time state anyway; while a
// file is merged, a stored line moves the records under frames and the continue
// position left by an earlier stop, so those are forgotten here.
void Interpreter::DropProgramPositions() {
  expressionCache_.Clear();
  statementCache_.Clear();
  lineRecord_ = nullptr;
  continuePointer_ = nullptr;
  int keep = 0;
  while (keep < control_.Depth() && InTokenLine(control_.Frame(keep).resumeAt)) ++keep;
  control_.KeepBottom(keep);
}

void Interpreter::NewProgram() {
  ClearRuntime();
  DropProgramPositions();
  program_.Clear();
  directMode_ = true;
  SetTrace(false);
}

bool Interpreter::RunFrom(std::uint16_t number) {
  Byte* start = program_.Data();
  if (number != 0) {
    start = program_.FindLine(number);
    if (start == nullptr) {
      ReportError(Error::LineNotFound, number);
      return false;
    }
  }
  ClearRuntime();
  directMode_ = false;
  execPointer_ = start;
  return true;
}

} // namespace vz
