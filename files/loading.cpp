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

bool Interpreter::LoadProgramFile(std::u16string_view requested) {
  std::array<char16_t, kFileNameSize> name{};
  std::copy_n(requested.begin(), std::min(requested.size(), name.size() - 1), name.begin());
  ProgramFileReader file;
  if (!file.Open(FileSystemName(std::u16string_view(name.data())))) {
    ReportError(Error::LoadError);
    return false;
  }
  ReadLines(&file);
  ClearRuntime();
  return !stopFlag_;
}

void Interpreter::FileRequest(RunRequest request) {
  std::array<char16_t, kSourceLineSize> name = sourceLine_;
  const std::u16string_view nameText(name.data());
  if (request == RunRequest::Merge) {
    directMode_ = true;
    LoadProgramFile(nameText);
    return;
  }
  NewProgram();
  loadingFlag_ = true;
  SetCurrentFileName(nameText);
  const bool loaded = LoadProgramFile(nameText);
  loadingFlag_ = false;
  if (request == RunRequest::RunFile && loaded) RunFrom(0);
}

} // namespace vz
