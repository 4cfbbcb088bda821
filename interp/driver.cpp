// The interpreter thread's top level: the driver loop performs one request after
// another (direct mode, run, run a file, new, load, merge, exit), then reads
// console lines or runs the program; ReadLines is the line loop shared by the
// console and program files.
#include <algorithm>

#include "interp/interpreter.h"
#include "interp/tokenizer.h"

namespace vz {

void Interpreter::StartUp() {
  screen_.SetSize(kDefaultScreenSize, kDefaultScreenSize);
  NewProgram();
  FormatOutput(nullptr, u"VoroveZE Ver %s\r\n", {std::u16string_view(kConsoleVersion)});
  runRequest_ = RunRequest::None;
}

void Interpreter::StartScript(std::u16string_view file) {
  screen_.SetSize(kDefaultScreenSize, kDefaultScreenSize);
  NewProgram();
  // A name that does not fit the line buffer is not cut to another file's name:
  // it is left empty, which no file system opens.
  sourceLine_.fill(0);
  if (file.size() < sourceLine_.size()) std::copy(file.begin(), file.end(), sourceLine_.begin());
  scriptMode_ = true;
  scriptFile_ = file;
  runRequest_ = RunRequest::RunFile;
}

void Interpreter::StartListing(std::u16string_view file) {
  StartScript(file);
  listOnly_ = true;
  runRequest_ = RunRequest::Load;
}

void Interpreter::RequestQuit() { attention_.fetch_or(kAttentionQuit, std::memory_order_relaxed); }

int Interpreter::DriverLoop() {
  for (;;) {
    const RunRequest request = runRequest_;
    stopFlag_ = false;
    // A script whose file had a line that did not read says so however it ends.
    if (request == RunRequest::Exit || Quitting()) return scriptMode_ && fileLineFailed_ ? 1 : 0;
    // A stop keeps the record of its message; every other request starts afresh.
    if (request != RunRequest::Direct) errorShown_ = false;
    PerformRequest(request);
    // An error raised by the action itself (a missing line for run, a file that
    // cannot be opened) must not stop the next console line.
    stopFlag_ = false;
    runRequest_ = RunRequest::None;
    if (Quitting()) return 0;
    if (directMode_) {
      if (scriptMode_) return errorShown_ || fileLineFailed_ ? 1 : 0;
      ReadLines(nullptr);
    } else {
      ExecuteStatements();
    }
  }
}

void Interpreter::PerformRequest(RunRequest request) {
  switch (request) {
  case RunRequest::Direct: directMode_ = true; break;
  case RunRequest::Run:
    if (!RunFrom(runStartLine_)) directMode_ = true;
    break;
  case RunRequest::RunFile:
  case RunRequest::Load:
  case RunRequest::Merge: FileRequest(request); break;
  case RunRequest::New:
    NewProgram();
    currentFileName_.fill(0);
    ++programFileMark_;
    break;
  default: break;
  }
}

bool Interpreter::Tokenize(std::u16string_view source, bool silent) {
  ++directGeneration_; // whatever the buffer held is replaced
  if (auto zero = source.find(u'\0'); zero != std::u16string_view::npos) source = source.substr(0, zero);
  if (TokenizeLine(source, tokenLine_)) return true;
  if (!silent) ReportSyntaxErrorWithSource(source);
  return false;
}

void Interpreter::ReadLines(LineSource* source) {
  if (source == nullptr) FormatOutput(nullptr, u"OK\r\n");
  // The text of the file line being handled, kept for a report of its failure
  // (executing the line may reuse the line buffer).
  std::array<char16_t, kSourceLineSize> fileLine{};
  for (;;) {
    if (source == nullptr) {
      consolePrompt_ = true;
      input_.RequestInput(sourceLine_, InputKind::Line);
      consolePrompt_ = false;
      if (Quitting()) {
        Stop(RunRequest::Exit);
        return;
      }
    } else {
      // A break request stops the reading of a file between two lines, so that
      // no file, however large, holds the interpreter.
      const bool more = source->ReadLine(sourceLine_);
      if ((attention_.load(std::memory_order_relaxed) & kAttentionInterrupt) != 0 && Attend(nullptr)) return;
      if (!more) return;
      if (source->TakeNotUtf8()) ReportFileLine(*source, u"not UTF-8");
      std::size_t length = std::u16string_view(sourceLine_.data()).size();
      if (length > 0 && sourceLine_[length - 1] == u'\n') sourceLine_[--length] = 0;
      if (fileLineReport_) std::copy_n(sourceLine_.begin(), length + 1, fileLine.begin());
      fileLineMessage_.clear();
    }
    if (!Tokenize(std::u16string_view(sourceLine_.data()), false)) {
      if (source != nullptr) {
        fileLineFailed_ = true;
        ReportFileLine(*source, fileLineMessage_);
      }
      stopFlag_ = false; // reported; go on with the next line
      errorShown_ = false;
      continue;
    }
    if (tokenLine_[0] == kTokPad && tokenLine_[1] == kTokDecimal) {
      // A stored line never holds a line feed: listed or saved, it would
      // split into two lines that do not read back.
      if (std::u16string_view(sourceLine_.data()).find(u'\n') != std::u16string_view::npos) {
        ReportSyntaxErrorWithSource(std::u16string_view(sourceLine_.data()));
        stopFlag_ = false;
        errorShown_ = false;
        continue;
      }
      if (loadingFlag_)
        AppendLine();
      else
        StoreLine();
      if (source == nullptr)
        ClearRuntime();
      else if (!stopFlag_)
        NoteLineOrigin(*source);
    } else if (source != nullptr && listOnly_) {
      // Not executed; reported, since the listing will not hold it (a line of
      // blanks holds nothing to miss).
      const Byte* p = tokenLine_.data();
      while (kSkippedByte[*p]) ++p;
      if (*p != kTokEol) {
        fileLineFailed_ = true;
        ReportFileLine(*source, fileLine.data());
      }
    } else {
      execPointer_ = tokenLine_.data();
      directMode_ = true;
      ExecuteStatements();
    }
    if (stopFlag_) {
      if (source != nullptr && errorShown_)
        ReportFileLine(*source, fileLineMessage_.empty() ? std::u16string_view(fileLine.data()) : fileLineMessage_);
      else if (source != nullptr && directMode_ && !Quitting())
        ReportReadingStopped(*source); // the direct line's own statement, not a program it ran
      return;
    }
  }
}

} // namespace vz
