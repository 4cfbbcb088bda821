#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

namespace vz::platform {
namespace {

std::string SystemText(int error) { return std::generic_category().message(error); }

// Why a name that exists is not a file to read or replace.
std::string NotRegularFailure(mode_t mode) { return S_ISDIR(mode) ? SystemText(EISDIR) : "Not a regular file"; }

template <class File>
Opened<File> Refused(std::string failure) {
  return {nullptr, std::move(failure)};
}

// --- reading -----------------------------------------------------------------

class PosixFileReader final : public FileReader {
public:
  explicit PosixFileReader(int fd) : fd_(fd) {}
  ~PosixFileReader() override { ::close(fd_); }
  PosixFileReader(const PosixFileReader&) = delete;
  PosixFileReader& operator=(const PosixFileReader&) = delete;

  std::size_t Read(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), into.size());
      if (n < 0 && errno == EINTR) continue;
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }

private:
  int fd_;
};

// --- the names of temporary files ------------------------------------------------

constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameBaseBytes = 200; // of the target's name; a directory entry holds 255
constexpr std::size_t kRandomLetters = 6;

// The start of every hidden name for the target `base` (its name without folder).
std::string HiddenPrefix(std::string_view base) {
  std::string prefix(1, '.');
  prefix.append(base.substr(0, kNameBaseBytes)).push_back('.');
  return prefix;
}

bool IsHiddenName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kRandomLetters || !entry.starts_with(prefix)) return false;
  entry.remove_prefix(prefix.size());
  return std::all_of(entry.begin(), entry.end(), [](char c) { return kNameLetters.find(c) != std::string_view::npos; });
}

// Removes the hidden file `name` of the folder open as `folder` when a killed save
// left it: a regular file of this user on which no writer holds its lock.
void RemoveIfLeft(int folder, const char* name) {
  struct stat named {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid())
    return;
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  // The name must still stand for the file that was checked and is now locked.
  if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
    ::unlinkat(folder, name, 0);
  ::close(fd);
}

void RemoveLeftCopies(const std::string& folderName, const std::string& prefix) {
  const int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* listing = ::fdopendir(folder);
  if (listing == nullptr) {
    ::close(folder);
    return;
  }
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(listing))
    if (IsHiddenName(entry->d_name, prefix)) left.emplace_back(entry->d_name);
  for (const std::string& name : left) RemoveIfLeft(::dirfd(listing), name.c_str());
  ::closedir(listing);
}

// The file a name stands for: the name itself, or for a symbolic link the end of
// its chain of links, which need not exist yet. Empty (and errno set) when a link
// cannot be read or the chain goes round.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) >= link.size() || length == 0) {
      errno = ENOENT; // changed while read, or empty: no file to save into
      return {};
    }
    link.resize(static_cast<std::size_t>(length));
    if (link[0] != '/') {
      // A relative link is read from the folder that holds it.
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) link.insert(0, path, 0, slash + 1);
    }
    path = std::move(link);
  }
  errno = ELOOP;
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

// --- replacing -------------------------------------------------------------------

class PosixFileReplacement final : public FileReplacement {
public:
  PosixFileReplacement(std::string target, const struct stat* existing)
      : target_(std::move(target)), targetExisted_(existing != nullptr) {
    if (existing != nullptr) existing_ = *existing;
    const std::size_t slash = target_.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    hiddenPrefix_ = HiddenPrefix(std::string_view(target_).substr(base));
    namePrefix_ = target_.substr(0, base) + hiddenPrefix_;
    random_.seed(std::random_device{}());
  }
  ~PosixFileReplacement() override {
    file_.reset(); // an unnamed temporary file vanishes with its last descriptor
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  PosixFileReplacement(const PosixFileReplacement&) = delete;
  PosixFileReplacement& operator=(const PosixFileReplacement&) = delete;

  // Makes the temporary file; empty, or why it could not be made.
  std::string Create(PosixFileSystem::Temporary temporary);

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (failed_ || !file_) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return Fail();
    return true;
  }
  bool Commit() override;
  const std::string& Failure() const override { return failure_; }

private:
  bool Fail() {
    failed_ = true;
    failure_ = SystemText(errno);
    return false;
  }
  // A fresh hidden name beside the target.
  std::string TemporaryName() {
    std::string name = namePrefix_;
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kNameLetters[random_() % kNameLetters.size()];
    return name;
  }
  // Takes the writer's lock on its new temporary file open as fd; false (errno
  // EEXIST: try another name) when a cleaner of left copies took the file first.
  static bool Hold(int fd, bool named) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return true; // a file system without locks: none to keep off
      errno = EEXIST;
      return false; // the cleaner holding it removes it
    }
    struct stat info {};
    if (named && (::fstat(fd, &info) != 0 || info.st_nlink == 0)) {
      errno = EEXIST;
      return false; // removed before it was locked
    }
    return true;
  }

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string target_;
  std::string folder_;
  std::string hiddenPrefix_; // ".TARGET.", the start of every hidden name...
  std::string namePrefix_;   // ...and with the target's folder
  std::string temporary_;    // a named temporary file, removed unless committed
  struct stat existing_ {};
  bool targetExisted_;
  bool unnamed_ = false; // file_ is an unnamed file
  bool failed_ = false;
  std::string failure_;
  std::minstd_rand random_;
};

std::string PosixFileReplacement::Create(PosixFileSystem::Temporary temporary) {
  RemoveLeftCopies(folder_, hiddenPrefix_);
  // The file is created with the process's file mode mask applied by the system,
  // never more open than the file it replaces; an existing file's own bits are
  // then set exactly.
  const mode_t mode = targetExisted_ ? (existing_.st_mode & 0777) : 0666;
  int fd = -1;
  if (temporary == PosixFileSystem::Temporary::UnnamedWherePossible) {
    fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Commit names the file through /proc; without it, a named file serves.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && (::access(self.c_str(), F_OK) != 0 || !Hold(fd, false))) {
      ::close(fd);
      fd = -1;
    }
    unnamed_ = fd >= 0;
  }
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = TemporaryName();
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 && !Hold(fd, true)) {
      ::close(fd); // another name
      fd = -1;
    } else if (fd >= 0) {
      temporary_ = std::move(candidate);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) return SystemText(errno);
  if (targetExisted_ && ::fchmod(fd, existing_.st_mode & 07777) != 0) {
    const int error = errno;
    ::close(fd);
    return SystemText(error); // the destructor removes a named temporary file
  }
  file_.reset(::fdopen(fd, "wb"));
  if (!file_) {
    const int error = errno;
    ::close(fd);
    return SystemText(error);
  }
  return {};
}

bool PosixFileReplacement::Commit() {
  if (failed_ || !file_) return false;
  if (std::fflush(file_.get()) != 0 || ::fsync(::fileno(file_.get())) != 0) return Fail();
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
          return Fail();
      }
    }
  }
  if (std::fclose(file_.release()) != 0) {
    const int error = errno;
    if (named) ::unlink(target_.c_str());
    errno = error;
    return Fail();
  }
  if (!named && ::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail();
  temporary_.clear();
  return true;
}

} // namespace

Opened<FileReader> PosixFileSystem::OpenToRead(const std::string& name) {
  if (name.empty()) return Refused<FileReader>(SystemText(ENOENT));
  // Opened without waiting: a FIFO without a writer would otherwise block here.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Refused<FileReader>(SystemText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::string failure = info.st_mode == 0 ? SystemText(errno) : NotRegularFailure(info.st_mode);
    ::close(fd);
    return Refused<FileReader>(std::move(failure));
  }
  return {std::make_unique<PosixFileReader>(fd), {}};
}

Opened<FileReplacement> PosixFileSystem::OpenToReplace(const std::string& name) {
  if (name.empty()) return Refused<FileReplacement>(SystemText(ENOENT));
  // A name that is a symbolic link saves into the file it points to, which the
  // replacement must not turn into a plain file of its own.
  const std::string path = LinkTarget(name);
  if (path.empty()) return Refused<FileReplacement>(SystemText(errno));
  struct stat existing {};
  const bool existed = ::stat(path.c_str(), &existing) == 0;
  if (existed && !S_ISREG(existing.st_mode)) return Refused<FileReplacement>(NotRegularFailure(existing.st_mode));
  // Replacing by rename needs only the folder's permission; an existing file is
  // replaced only where it could have been written over.
  if (existed && ::access(path.c_str(), W_OK) != 0) return Refused<FileReplacement>(SystemText(errno));
  auto replacement = std::make_unique<PosixFileReplacement>(path, existed ? &existing : nullptr);
  std::string failure = replacement->Create(temporary_);
  if (!failure.empty()) return Refused<FileReplacement>(std::move(failure));
  return {std::move(replacement), {}};
}

} // namespace vz::platform
