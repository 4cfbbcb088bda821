// Program files on disk: UTF-16LE text, one listed line per text line. The writer
// never destroys the previous file: it writes a temporary file beside the target
// and puts it in the target's place only when every write succeeded. The reader hands
// out lines of at most 255 units, bounded whatever bytes the file holds.
#pragma once

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "interp/interpreter.h"

namespace vz {

// The file system's name for a program file name: UTF-8, lone surrogates as U+FFFD.
std::string FileSystemName(std::u16string_view name);

class ProgramFileWriter final : public OutputStream {
public:
  // Where the content waits until it is complete. An unnamed file (where the file
  // system has them) vanishes by itself if the process dies before the end; a
  // named one is a hidden file beside the target, removed on every failure.
  enum class Temporary { UnnamedWherePossible, Named };

  ProgramFileWriter() = default;
  ~ProgramFileWriter() override;   // removes the temporary file unless committed
  ProgramFileWriter(const ProgramFileWriter&) = delete;
  ProgramFileWriter& operator=(const ProgramFileWriter&) = delete;

  // Creates the temporary file beside the file `name` stands for (the file at the
  // end of a chain of symbolic links, made if it does not exist yet); false when
  // that is not possible, or when an existing file may not be written.
  bool Open(const std::string& name, Temporary temporary = Temporary::UnnamedWherePossible);
  bool Write(std::u16string_view units) override;
  // Flushes, syncs and puts the content under the target's name, keeping an
  // existing target's permission bits; false (and nothing replaced) on any failure.
  bool Commit();

private:
  std::string TemporaryName();   // a fresh hidden name beside the target

  struct Closer { void operator()(std::FILE* f) const { std::fclose(f); } };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string target_;
  std::string temporary_;        // a named temporary file, removed unless committed
  bool unnamed_ = false;         // file_ is an unnamed file
  bool targetExisted_ = false;
  bool failed_ = false;
  std::minstd_rand random_;
};

class ProgramFileReader final : public LineSource {
public:
  bool Open(const std::string& path);
  bool ReadLine(std::span<char16_t> line) override;

private:
  struct Closer { void operator()(std::FILE* f) const { std::fclose(f); } };
  std::unique_ptr<std::FILE, Closer> file_;
  bool atStart_ = true;   // no unit read yet: a leading byte-order mark is dropped
};

} // namespace vz
