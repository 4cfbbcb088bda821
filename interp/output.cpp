// Formatted output to the console or a program file, and the reporting of the
// language's errors on the console.
#include <algorithm>
#include <array>

#include "interp/format.h"
#include "interp/statement_routines.h"

namespace vz {
namespace {

// Collects formatted units in a fixed buffer and hands them on whenever it fills,
// so that text of any length is written whole. Only the units put so far are
// ever read.
class FormatBuffer {
public:
  // Flushes only when a further unit finds the buffer full, so up to 255 units stay behind after
  // the last Put; FormatTo hands those on at its end.
  template <typename Flush>
  void Put(char16_t unit, Flush& flush) {
    if (size_ == units_.size()) {
      flush(View());
      size_ = 0;
    }
    units_[size_++] = unit;
  }
  // The digits are built aside and copied in whole, so a number is never split between two
  // flushes: with 253 units held, the six of -32768 do not fit in the 2 left, so the 253 go out
  // first. This needs kNumberUnits to be no larger than the buffer.
  template <unsigned Base, typename Flush>
  void PutNumber(long value, Flush& flush) {
    std::array<char16_t, kNumberUnits> digits;
    const std::u16string_view number = FormatNumber<Base>(value, digits);
    if (units_.size() - size_ < number.size()) {
      flush(View());
      size_ = 0;
    }
    std::copy(number.begin(), number.end(), units_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += number.size();
  }
  std::u16string_view View() const { return {units_.data(), size_}; }

private:
  std::array<char16_t, 255> units_;
  std::size_t size_ = 0;
};

} // namespace

bool FormatTo(OutputStream& out, std::u16string_view format, std::initializer_list<FormatArg> args) {
  bool ok = true;
  // A failed write is remembered but does not end the formatting: later pieces are still offered
  // to the stream, and the result stays false. ListLines and DoSave stop on that result.
  auto flush = [&](std::u16string_view units) {
    if (!units.empty() && !out.Write(units)) ok = false;
  };
  FormatBuffer buffer;
  const FormatArg* next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A % that is the last unit of the format has no conversion and is written as itself.
    if (c != u'%' || i + 1 >= format.size()) {
      buffer.Put(c, flush);
      continue;
    }
    const char16_t conversion = format[++i];
    if (conversion == u'%') {
      buffer.Put(u'%', flush);
      continue;
    }
    // Arguments are taken in order, and %% takes none. A conversion beyond the last argument gets
    // 0 instead of reading past the list.
    const FormatArg arg = next != args.end() ? *next++ : FormatArg(0);
    switch (conversion) {
    case u'd': buffer.PutNumber<10>(arg.number, flush); break;
    case u'x': buffer.PutNumber<16>(arg.number, flush); break;
    case u'c': buffer.Put(static_cast<char16_t>(arg.number), flush); break;
    case u's':
      for (char16_t u : arg.text) buffer.Put(u, flush);
      break;
    // An unknown conversion is written out as it stands, but has already used up its argument: "%q
    // %d" with 5 and 7 gives "%q 7".
    default:
      buffer.Put(u'%', flush);
      buffer.Put(conversion, flush);
      break;
    }
  }
  flush(buffer.View());
  return ok;
}

// A null stream means the console, which is how DoList and DoSave share ListLines.
bool StatementRoutines::FormatOutput(OutputStream* stream, std::u16string_view format,
                                     std::initializer_list<Arg> args) {
  return FormatTo(stream != nullptr ? *stream : console_, format, args);
}

// Formats the message once for the console and, where a report is due, again into a text. A file
// being read takes precedence over a stopped script program, so one error makes one report.
void StatementRoutines::ReportError(Error error, unsigned lineSought) {
  const auto format = [&](OutputStream* stream) {
    if (error == Error::LineNotFound)
      FormatOutput(stream, MessageOf(error), {lineSought & 0xFFFFu, unsigned{currentLine_}});
    else
      FormatOutput(stream, MessageOf(error), {unsigned{currentLine_}});
  };
  format(nullptr);
  const bool readingFile = fileLineReport_ && !fileBeingRead_.empty();
  if (StopsScriptProgram() || readingFile) {
    // The same message, for the report of the line it stands in.
    TextStream message;
    format(&message);
    if (readingFile)
      NoteFileLineMessage(message.text);
    else
      ReportRunError(message.text);
  }
  errorShown_ = true;
  Stop(RunRequest::Direct);
}

void StatementRoutines::ReportSyntaxErrorWithSource(std::u16string_view source) {
  FormatOutput(nullptr, MessageOf(Error::Syntax), {unsigned{currentLine_}});
  if (fileLineReport_ && !fileBeingRead_.empty()) {
    TextStream message;
    FormatOutput(&message, MessageOf(Error::Syntax), {unsigned{currentLine_}});
    NoteFileLineMessage(message.text);
  }
  // The source goes to the screen directly, not as a format, so a % in it is not read as a
  // conversion.
  screen_.PutText(source);
  FormatOutput(nullptr, u"\r\n");
  errorShown_ = true;
  Stop(RunRequest::Direct);
}

void StatementRoutines::BreakExecution() {
  FormatOutput(nullptr, u"Break in %d\a\r\n", {unsigned{currentLine_}});
  // Unlike the error reports here, a break records where execution stood; storing a line drops
  // that position again (DropProgramPositions).
  continuePointer_ = execPointer_;
  errorShown_ = true;
  Stop(RunRequest::Direct);
}

namespace {
// A formatted message without the bell and line end it is shown with.
std::u16string_view MessageText(std::u16string_view message) {
  // Strips from the end in any order, so "Break in 120\a\r\n" becomes "Break in 120". The result
  // is a view into the caller's text and lives no longer than it.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u'\a')) {
    message.remove_suffix(1);
  }
  return message;
}
} // namespace

// Calls fileLineReport_ without testing it, so it must be set by then. With no current line (0)
// the position reported is 0.
void StatementRoutines::ReportRunError(std::u16string_view message) {
  fileLineReport_(scriptFile_, currentLine_ != 0 ? ScriptLinePosition(currentLine_) : 0, MessageText(message));
}

void StatementRoutines::NoteFileLineMessage(std::u16string_view message) { fileLineMessage_ = MessageText(message); }

} // namespace vz
