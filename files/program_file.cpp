#include "files/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace vz {

std::string FileSystemName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
  file_.reset();   // an unnamed temporary file vanishes with its last descriptor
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
    if (fd >= 0) temporary_ = std::move(candidate);
    else if (errno != EEXIST) break;
  }
  if (fd < 0) return false;
  if (targetExisted_ && ::fchmod(fd, existing.st_mode & 07777) != 0) {
    ::close(fd);
    return false;   // the destructor removes a named temporary file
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
  bool named = false;   // the content is already under the target's name
  if (unnamed_) {
    // The unnamed file gets a name only now that it is complete: the target's
    // own where no file had it, else a fresh one to rename over the target.
    const int fd = ::fileno(file_.get());
    if (!targetExisted_ && LinkUnnamedFile(fd, target_)) {
      named = true;
    } else {
      for (int attempt = 0; temporary_.empty(); ++attempt) {
        std::string candidate = TemporaryName();
        if (LinkUnnamedFile(fd, candidate)) temporary_ = std::move(candidate);
        else if (errno != EEXIST || attempt >= 100) return false;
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

bool ProgramFileReader::Open(const std::string& path) {
  if (path.empty()) return false;
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) return false;
  struct stat info {};
  if (::fstat(::fileno(file_.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
    file_.reset();
    return false;
  }
  return true;
}

bool ProgramFileReader::ReadLine(std::span<char16_t> line) {
  if (line.empty()) return false;
  std::size_t count = 0;
  std::FILE* f = file_.get();
  while (count + 1 < line.size()) {
    const int low = std::getc(f);
    if (low == EOF) break;
    const int high = std::getc(f);
    if (high == EOF) break;   // a lone last byte is no code unit
    const char16_t unit = static_cast<char16_t>(low | (high << 8));
    const bool firstUnit = atStart_;
    atStart_ = false;
    if (firstUnit && unit == 0xFEFF) continue;   // the byte-order mark is no part of the first line
    line[count++] = unit;
    if (unit == u'\n') break;
  }
  line[count] = 0;
  return count > 0;
}

} // namespace vz
