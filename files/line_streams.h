// The two directions of text that a program file is for: formatted output written
// to it (save) and lines read from it (load, merge, run). The interpreter writes
// and reads through these, so it does not know whether the other end is a file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vz {

// Where formatted output goes when it is not the console: a program file being
// written. Write returns false when not every unit was written.
class OutputStream {
public:
  virtual ~OutputStream() = default;
  virtual bool Write(std::u16string_view units) = 0;
};

// Output kept as text: a message or a listed line wanted as a string.
class TextStream final : public OutputStream {
public:
  bool Write(std::u16string_view units) override {
    text.append(units);
    return true;
  }
  std::u16string text;
};

// Where the interpreter takes its lines when it is not the console: an open
// program file. ReadLine fills `line` with at most line.size() - 1 units up to and
// including an LF and terminates it; returns false at the end of the file or on a
// read error.
class LineSource {
public:
  virtual ~LineSource() = default;
  virtual bool ReadLine(std::span<char16_t> line) = 0;
  // The position of the text line that the last line read came from (1 for the
  // first), for messages; 0 when the source does not count lines.
  virtual int LinePosition() const { return 0; }
  // True once, after the line that holds the source's first bytes that were not
  // text in its encoding (and were read as U+FFFD); false for a source that
  // cannot tell.
  virtual bool TakeNotUtf8() { return false; }
};

} // namespace vz
