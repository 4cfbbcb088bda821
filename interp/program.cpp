// The program store: line records (number, length, token bytes) one after another
// from the start of the program area, closed by a 16-bit 0 end mark. Records are
// even-sized, so every byte keeps the offset parity it had in the token line.
#include <algorithm>
#include <cstring>

#include "interp/interpreter.h"

namespace vz {

Interpreter::Interpreter(Screen& screen, GraphicsPlane& plane, InputSource& input,
                         platform::Services& services)
    : screen_(screen), plane_(plane), input_(input), services_(services) {
  // Past the area's end stand an end-of-line byte and end marks, so that a reader
  // that ever ran off the last record would stop there.
  programArea_[kProgramAreaSize] = kTokEol;
}

// Lines are found through an index of the record offset of every line number up
// to the highest one, built after each change of the program by walks of the
// chain. With repeated numbers (possible after a load) the first record in storage
// order is indexed.
Interpreter::Byte* Interpreter::FindLine(std::uint16_t number) {
  if (number == 0 || number > 32767) return nullptr;
  if (!lineIndexValid_) {
    std::size_t end = 1;
    for (Byte* p = programArea_.data(); IsRecord(p); p += ReadU16(p + 2))
      end = std::max<std::size_t>(end, (ReadU16(p) & 0x7FFF) + 1u);
    std::fill_n(lineIndex_.get(), end, kNoLine);
    for (Byte* p = programArea_.data(); IsRecord(p); p += ReadU16(p + 2)) {
      std::uint16_t& slot = lineIndex_[ReadU16(p) & 0x7FFF];
      if (slot == kNoLine) slot = static_cast<std::uint16_t>(p - programArea_.data());
    }
    lineIndexEnd_ = end;
    lineIndexValid_ = true;
  }
  if (number >= lineIndexEnd_) return nullptr;
  const std::uint16_t offset = lineIndex_[number];
  return offset == kNoLine ? nullptr : programArea_.data() + offset;
}

Interpreter::Byte* Interpreter::FindLineAtOrAfter(std::uint16_t number) {
  Byte* p = programArea_.data();
  for (; IsRecord(p); p += ReadU16(p + 2))
    if (ReadU16(p) >= number) return p;
  return p;
}

int Interpreter::TokenLineLength() const {
  const Byte* start = tokenLine_.data();
  return static_cast<int>(SkipToEndOfLine(start + 4, start + kTokenLineSize) - start) + 1;
}

void Interpreter::StoreLine() {
  const std::uint16_t n = ReadU16(tokenLine_.data() + 2);
  if (n == 0) { ReportError(Error::InvalidLineNumber); return; }
  Byte* p = FindLineAtOrAfter(n);
  const bool exists = IsRecord(p) && ReadU16(p) == n;
  const int oldLength = exists ? ReadU16(p + 2) : 0;
  Byte* const usedEnd = programArea_.data() + programSize_;

  const Byte* first = tokenLine_.data() + 4;
  while (*first == ' ' || *first == '\t' || *first == kTokPad) ++first;
  if (*first == kTokEol) {
    if (!exists) { ReportError(Error::LineNotFound, n); return; }
    std::memmove(p, p + oldLength, usedEnd - (p + oldLength));
    programSize_ = static_cast<std::uint16_t>(programSize_ - oldLength);
    DropProgramPositions();
    return;
  }
  const int length = TokenLineLength();
  const int growth = length - oldLength;
  if (programSize_ + growth >= kProgramAreaSize) { ReportError(Error::OutOfMemory); return; }
  std::memmove(p + length, p + oldLength, usedEnd - (p + oldLength));
  programSize_ = static_cast<std::uint16_t>(programSize_ + growth);
  WriteU16(p, n);
  WriteU16(p + 2, static_cast<std::uint16_t>(length));
  std::memcpy(p + 4, tokenLine_.data() + 4, length - 4);
  DropProgramPositions();
}

void Interpreter::AppendLine() {
  const std::uint16_t n = ReadU16(tokenLine_.data() + 2);
  const int length = TokenLineLength();
  if (n == 0) { ReportError(Error::InvalidLineNumber); return; }
  if (programSize_ + length >= kProgramAreaSize) { ReportError(Error::OutOfMemory); return; }
  Byte* p = programArea_.data() + programSize_ - 2;
  WriteU16(p, n);
  WriteU16(p + 2, static_cast<std::uint16_t>(length));
  std::memcpy(p + 4, tokenLine_.data() + 4, length - 4);
  programSize_ = static_cast<std::uint16_t>(programSize_ + length);
  WriteU16(programArea_.data() + programSize_ - 2, 0);
  DropProgramPositions();
}

// Positions into the program are only meaningful for the program they were taken
// in. At the console every stored line clears the run-time state anyway; while a
// file is merged, a stored line moves the records under frames and the continue
// position left by an earlier stop, so those are forgotten here.
void Interpreter::DropProgramPositions() {
  expressionCache_.Clear();
  statementCache_.Clear();
  lineIndexValid_ = false;
  lineRecord_ = nullptr;
  continuePointer_ = nullptr;
  int keep = 0;
  while (keep < controlDepth_ && InTokenLine(controlStack_[keep].resumeAt)) ++keep;
  if (keep == controlDepth_) return;
  controlDepth_ = keep;
  currentLocals_ = &topLevelLocals_;
  for (int i = 0; i < keep; ++i)
    if (controlStack_[i].kind == kFrameGosub) currentLocals_ = &controlStack_[i].locals;
}

void Interpreter::NewProgram() {
  ClearRuntime();
  DropProgramPositions();
  WriteU16(programArea_.data(), 0);
  programSize_ = 2;
  directMode_ = true;
  traceFlag_ = false;
}

bool Interpreter::RunFrom(std::uint16_t number) {
  Byte* start = programArea_.data();
  if (number != 0) {
    start = FindLine(number);
    if (start == nullptr) { ReportError(Error::LineNotFound, number); return false; }
  }
  ClearRuntime();
  directMode_ = false;
  execPointer_ = start;
  return true;
}

void Interpreter::ClearRuntime() {
  globals_.fill(0);
  topLevelLocals_ = LocalFrame{};
  controlStack_.fill(ControlFrame{});
  controlDepth_ = 0;
  currentLocals_ = &topLevelLocals_;
  execPointer_ = nullptr;
  continuePointer_ = nullptr;
  currentLine_ = 0;
  Srand(0);
}

} // namespace vz
