// Loading, merging and running program files: each line of the file goes through
// the same treatment as a console line (numbered lines stored, others executed).
#include <algorithm>

#include "files/program_file.h"
#include "interp/interpreter.h"

namespace vz {

void Interpreter::SetCurrentFileName(std::u16string_view name) {
  const std::size_t length = std::min(name.size(), currentFileName_.size() - 1);
  std::copy_n(name.begin(), length, currentFileName_.begin());
  currentFileName_[length] = 0;
}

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
  ProgramFileReader file;
  if (!file.Open(FileSystemName(nameText))) {
    ReportError(Error::LoadError);
    directMode_ = true;
    return;
  }
  file.WatchInterrupt(&attention_, kAttentionInterrupt);
  fileBeingRead_ = nameText;
  bool loaded = false;
  if (request == RunRequest::Merge) {
    directMode_ = true;
    LoadProgramFile(file);
  } else {
    NewProgram();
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

} // namespace vz
