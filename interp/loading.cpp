// Loading, merging and running program files: each line of the file goes through
// the same treatment as a console line (numbered lines stored, others executed).
#include <algorithm>

#include "files/program_file.h"
#include "interp/interpreter.h"

namespace vz {

bool Interpreter::LoadProgramFile(LineSource& file) {
  ReadLines(&file);
  ClearRuntime();
  return !stopFlag_;
}

void Interpreter::FileRequest(RunRequest request) {
  // The line buffer that holds the name receives the file's lines.
  std::array<char16_t, kSourceLineSize> name = sourceLine_;
  const std::u16string_view nameText(name.data());
  // The file is opened before anything is emptied or renamed, so a name that
  // does not open leaves the program, its variables and CurrentFileName as they
  // were; the console takes over, also from a running program.
  platform::Opened<platform::FileReader> opened = files_.OpenToRead(FileSystemName(nameText));
  if (!opened.file) {
    ReportFileFailure(nameText, opened.failure);
    ReportError(Error::LoadError);
    directMode_ = true;
    return;
  }
  ProgramFileReader file(std::move(opened.file));
  file.WatchInterrupt(&attention_, kAttentionInterrupt);
  fileBeingRead_ = nameText;
  bool loaded = false;
  if (request == RunRequest::Merge) {
    directMode_ = true;
    LoadProgramFile(file);
  } else {
    NewProgram();
    lineOrigins_.clear();
    loadingFlag_ = true;
    SetCurrentFileName(nameText);
    loaded = LoadProgramFile(file);
    loadingFlag_ = false;
  }
  fileBeingRead_ = {};
  // A direct line of the file may have run the program (goto, gosub, cont) and
  // left program mode behind with nothing to continue: whatever the file did,
  // the console takes over, unless the program loaded is to run.
  directMode_ = true;
  if (request == RunRequest::RunFile && loaded) RunFrom(0);
}

void Interpreter::ReportFileLine(const LineSource& source, std::u16string_view text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.remove_suffix(1);
  if (fileLineReport_) fileLineReport_(fileBeingRead_, source.LinePosition(), text);
}

void Interpreter::ReportReadingStopped(const LineSource& source) {
  if (!fileLineReport_) return;
  // The statement that stopped it, named by the request it raised (end raises
  // the return to direct mode).
  std::u16string_view statement = u"end";
  switch (runRequest_) {
  case RunRequest::Run:
  case RunRequest::RunFile: statement = u"run"; break;
  case RunRequest::New: statement = u"new"; break;
  case RunRequest::Load: statement = u"load"; break;
  case RunRequest::Merge: statement = u"merge"; break;
  case RunRequest::Exit: statement = u"exit"; break;
  default: break;
  }
  fileLineFailed_ = true; // the rest of the file was not read
  ReportFileLine(source, u"reading stopped by " + std::u16string(statement) + u"; nothing was run");
}

void Interpreter::NoteLineOrigin(const LineSource& source) {
  if (!fileLineReport_ || !scriptMode_) return;
  const std::uint16_t number = ReadU16(tokenLine_.data() + 2);
  if (fileBeingRead_ == scriptFile_)
    lineOrigins_[number] = source.LinePosition();
  else
    lineOrigins_.erase(number);
}

} // namespace vz
