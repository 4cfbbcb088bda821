// The file system as the core sees it: a file read from its start, and a file
// replaced as a whole, atomically. A face hands one to the session, so that the
// interpreter opens no file itself and the core runs wherever someone can read
// and replace files (the host's folders, a browser's store, a test's fake).
// Every failure says why, in the system's own words ("No such file or
// directory"), for a face to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vz::platform {

// An open file, read from its start.
class FileReader {
public:
  virtual ~FileReader() = default;
  // Reads the next bytes into `into`, at most its size: how many, and 0 at the
  // end of the file or on a read error.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  // Reads the bytes from `offset` on into `into` without moving the position of
  // Read; likewise 0 at the end or on an error.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// The content that takes a file's place. Until Commit succeeds the file is as it
// was; an object destroyed uncommitted leaves nothing of itself behind.
class FileReplacement {
public:
  virtual ~FileReplacement() = default;
  // Appends the bytes; false when not all of them were written.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Puts everything written in the file's place at once; false (the file as it
  // was) on any failure, or after a failed Write.
  virtual bool Commit() = 0;
  // Why the last Write or Commit failed.
  virtual const std::string& Failure() const = 0;
};

// What an open gives: the file, or (null) the reason it could not be opened.
template <class File>
struct Opened {
  std::unique_ptr<File> file;
  std::string failure;
};

class FileSystem {
public:
  virtual ~FileSystem() = default;
  // A regular file that can be read. Anything else (a missing file, a folder, a
  // FIFO, a device) is refused at once: opening never waits.
  virtual Opened<FileReader> OpenToRead(const std::string& name) = 0;
  // The replacement of the regular file `name` stands for, which need not exist
  // yet; refused when an existing file may not be written over.
  virtual Opened<FileReplacement> OpenToReplace(const std::string& name) = 0;
};

} // namespace vz::platform
