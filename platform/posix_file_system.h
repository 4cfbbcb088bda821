// The file system of a POSIX host.
//
// Reading opens only regular files, without waiting (a FIFO without a writer is
// refused, not waited for).
//
// Replacing writes a temporary file beside the target and puts it in the
// target's place only when every write succeeded and the content is on disk, so
// the old file is never destroyed. A name that is a symbolic link saves into the
// file at the end of its chain of links, which is made if it does not exist yet
// (the link stays a link). An existing file keeps its permission bits; a new one
// gets those the process's file mode mask leaves of 0666.
//
// The temporary file is unnamed where the file system has such files (Linux's
// O_TMPFILE, named through /proc at the end), so a save killed half way leaves
// nothing; otherwise it is the hidden file ".TARGET.XXXXXX" beside the target
// (TARGET cut to 200 bytes, six letters or digits), removed on every failure.
// A writer holds an exclusive lock on its temporary file while it lives, so that
// a hidden file of that pattern which nobody holds was left by a save that was
// killed; the next replacement of the same target removes those (regular files
// of this user only, in the target's folder).
#pragma once

#include "platform/file_system.h"

namespace vz::platform {

class PosixFileSystem final : public FileSystem {
public:
  // Where the content waits until it is complete: in an unnamed file where the
  // file system has them, or always in a named one (for tests of that path).
  enum class Temporary { UnnamedWherePossible, Named };

  explicit PosixFileSystem(Temporary temporary = Temporary::UnnamedWherePossible) : temporary_(temporary) {}

  Opened<FileReader> OpenToRead(const std::string& name) override;
  Opened<FileReplacement> OpenToReplace(const std::string& name) override;

private:
  Temporary temporary_;
};

} // namespace vz::platform
