#include "files/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/std_compat.h"

namespace vz {

namespace {

// The file a name stands for: the name itself, or for a symbolic link the end of
// its chain of links, which need not exist yet. Empty when the chain goes round.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return {};
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return {};
    if (link[0] != '/') {
      // A relative link is read from the folder that holds it.
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) link.insert(0, path, 0, slash + 1);
    }
    path = std::move(link);
  }
  return {};
}

// Gives the unnamed file open as fd the name `name`; false (errno set, EEXIST
// when the name is taken) when it cannot.
bool LinkUnnamedFile(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

} // namespace

ProgramFileWriter::~ProgramFileWriter() {
  file_.reset(); // an unnamed temporary file vanishes with its last descriptor
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string ProgramFileWriter::TemporaryName() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Named after the target, shortened so that the name stays within what a
  // directory entry can hold whatever the target's length.
  const std::size_t slash = target_.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target_.substr(0, start) + "." + target_.substr(start, 200) + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random_() % (sizeof kLetters - 1)];
  return name;
}

bool ProgramFileWriter::Open(const std::string& name, Temporary temporary) {
  if (name.empty() || file_) return false;
  // A name that is a symbolic link saves into the file it points to, which the
  // replacement below must not turn into a plain file of its own.
  const std::string path = LinkTarget(name);
  if (path.empty()) return false;
  struct stat existing {};
  targetExisted_ = ::stat(path.c_str(), &existing) == 0;
  if (targetExisted_ && !S_ISREG(existing.st_mode)) return false;
  // Replacing by rename needs only the folder's permission; an existing file is
  // replaced only where it could have been written over.
  if (targetExisted_ && ::access(path.c_str(), W_OK) != 0) return false;
  target_ = path;
  random_.seed(std::random_device{}());

  // The file is created with the process's file mode mask applied by the system,
  // never more open than the file it replaces; an existing file's own bits are
  // then set exactly.
  const mode_t mode = targetExisted_ ? (existing.st_mode & 0777) : 0666;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = -1;
  if (temporary == Temporary::UnnamedWherePossible) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Commit names the file through /proc; without it, a named file serves.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && ::access(self.c_str(), F_OK) != 0) {
      ::close(fd);
      fd = -1;
    }
    unnamed_ = fd >= 0;
  }
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = TemporaryName();
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
      temporary_ = std::move(candidate);
    else if (errno != EEXIST)
      break;
  }
  if (fd < 0) return false;
  if (targetExisted_ && ::fchmod(fd, existing.st_mode & 07777) != 0) {
    ::close(fd);
    return false; // the destructor removes a named temporary file
  }
  file_.reset(::fdopen(fd, "wb"));
  if (!file_) {
    ::close(fd);
    return false;
  }
  return true;
}

bool ProgramFileWriter::Write(std::u16string_view units) {
  std::array<unsigned char, 512> bytes;
  while (!units.empty()) {
    const std::size_t count = std::min(units.size(), bytes.size() / 2);
    for (std::size_t i = 0; i < count; ++i) {
      bytes[2 * i] = static_cast<unsigned char>(units[i]);
      bytes[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
    if (!file_ || std::fwrite(bytes.data(), 1, 2 * count, file_.get()) != 2 * count) {
      failed_ = true;
      return false;
    }
    units.remove_prefix(count);
  }
  return true;
}

bool ProgramFileWriter::Commit() {
  if (!file_ || failed_) return false;
  if (std::fflush(file_.get()) != 0 || ::fsync(::fileno(file_.get())) != 0) return false;
  bool named = false; // the content is already under the target's name
  if (unnamed_) {
    // The unnamed file gets a name only now that it is complete: the target's
    // own where no file had it, else a fresh one to rename over the target.
    const int fd = ::fileno(file_.get());
    if (!targetExisted_ && LinkUnnamedFile(fd, target_)) {
      named = true;
    } else {
      for (int attempt = 0; temporary_.empty(); ++attempt) {
        std::string candidate = TemporaryName();
        if (LinkUnnamedFile(fd, candidate))
          temporary_ = std::move(candidate);
        else if (errno != EEXIST || attempt >= 100)
          return false;
      }
    }
  }
  if (std::fclose(file_.release()) != 0) {
    if (named) ::unlink(target_.c_str());
    return false;
  }
  if (!named && ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

ProgramFileReader::~ProgramFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProgramFileReader::Open(const std::string& path) {
  if (path.empty() || fd_ >= 0) return false;
  // Opened without waiting: a FIFO without a writer would otherwise block here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  if (!block_) block_ = platform::MakeUniqueForOverwrite<std::uint8_t[]>(kBlockSize);
  return true;
}

bool ProgramFileReader::HoldsZeroByte(std::size_t from) {
  std::vector<std::uint8_t> scan(kBlockSize);
  for (off_t at = static_cast<off_t>(from);;) {
    if (Interrupted()) return false;
    const ssize_t n = ::pread(fd_, scan.data(), scan.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (std::memchr(scan.data(), 0, static_cast<std::size_t>(n)) != nullptr) return true;
    at += n;
  }
}

bool ProgramFileReader::Begin() {
  begun_ = true;
  // The first block decides; the rest of the file is searched for a zero byte
  // only when the first block has neither a mark nor a zero byte.
  while (blockEnd_ < 3) {
    const ssize_t n = ::read(fd_, block_.get() + blockEnd_, kBlockSize - blockEnd_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    blockEnd_ += static_cast<std::size_t>(n);
  }
  const std::uint8_t* b = block_.get();
  if (blockEnd_ >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding_ = Encoding::Utf16;
    blockUsed_ = 2;
  } else if (blockEnd_ >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding_ = Encoding::Utf8;
    blockUsed_ = 3;
  } else if (std::memchr(b, 0, blockEnd_) != nullptr || HoldsZeroByte(blockEnd_)) {
    encoding_ = Encoding::Utf16;
  } else {
    if (Interrupted()) return false;
    encoding_ = Encoding::Utf8;
  }
  // Decode what the first block holds, then look for an interpreter line.
  Fill();
  if (units_.size() - next_ < 2 && !ended_) Fill();
  if (units_.size() - next_ >= 2 && units_[next_] == u'#' && units_[next_ + 1] == u'!') {
    for (;;) {
      if (!HaveUnit()) break;
      if (Interrupted()) return false;
      const std::size_t lf = units_.find(u'\n', next_);
      if (lf != std::u16string::npos) {
        next_ = lf + 1;
        ++nextPosition_;
        break;
      }
      next_ = units_.size();
    }
  }
  return true;
}

bool ProgramFileReader::Fill() {
  if (ended_) return false;
  // Keep the units not yet handed out; drop the rest.
  units_.erase(0, next_);
  next_ = 0;
  const std::size_t before = units_.size();
  while (units_.size() == before) {
    if (blockUsed_ >= blockEnd_) {
      const ssize_t n = ::read(fd_, block_.get(), kBlockSize);
      if (n < 0 && errno == EINTR) continue;
      blockUsed_ = 0;
      blockEnd_ = n > 0 ? static_cast<std::size_t>(n) : 0;
      if (n <= 0) {
        // The end (or a read error): a cut UTF-8 sequence is judged now; a lone
        // last byte of UTF-16 is no unit.
        if (encoding_ == Encoding::Utf8) decoder_.Feed({}, true, units_);
        ended_ = true;
        return units_.size() > before;
      }
    }
    const std::span<const std::uint8_t> bytes(block_.get() + blockUsed_, blockEnd_ - blockUsed_);
    blockUsed_ = blockEnd_;
    if (encoding_ == Encoding::Utf8) {
      decoder_.Feed(bytes, false, units_);
    } else {
      std::size_t i = 0;
      if (carry_ >= 0 && !bytes.empty()) {
        units_.push_back(static_cast<char16_t>(carry_ | (bytes[0] << 8)));
        carry_ = -1;
        i = 1;
      }
      for (; i + 1 < bytes.size(); i += 2) units_.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
      if (i < bytes.size()) carry_ = bytes[i];
    }
  }
  return true;
}

void ProgramFileReader::SkipBlanksBeforeNumber(std::size_t most) {
  for (std::size_t blanks = 0; blanks <= most; ++blanks) {
    // Fill keeps the units from next_ on, so the blanks counted stay where they are.
    if (next_ + blanks == units_.size() && !Fill()) return;
    const char16_t unit = units_[next_ + blanks];
    if (unit >= u'0' && unit <= u'9') {
      next_ += blanks;
      return;
    }
    if (unit != u' ' && unit != u'\t') return;
  }
}

bool ProgramFileReader::TakeNotUtf8() {
  if (!notUtf8Seen_ || notUtf8Taken_) return false;
  notUtf8Taken_ = true;
  return true;
}

bool ProgramFileReader::ReadLine(std::span<char16_t> line) {
  if (line.empty() || fd_ < 0) return false;
  if (!begun_ && !Begin()) return false;
  if (Interrupted()) return false;
  if (encoding_ == Encoding::Utf8 && atLineStart_) SkipBlanksBeforeNumber(line.size() - 1);
  std::size_t count = 0;
  while (count + 1 < line.size() && HaveUnit()) {
    char16_t unit = units_[next_++];
    const bool afterHigh = handedLast_ >= 0xD800 && handedLast_ <= 0xDBFF;
    handedLast_ = unit;
    if (encoding_ == Encoding::Utf8 && unit >= 0xDC80 && unit <= 0xDCFF && !afterHigh) {
      unit = kReplacement; // a byte that did not decode
      notUtf8Seen_ = true;
    }
    line[count++] = unit;
    if (unit == u'\n') break;
  }
  line[count] = 0;
  if (count == 0) return false;
  position_ = nextPosition_;
  atLineStart_ = line[count - 1] == u'\n';
  if (atLineStart_) ++nextPosition_;
  return true;
}

} // namespace vz
