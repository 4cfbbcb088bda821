#include "files/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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

ProgramFileWriter::~ProgramFileWriter() {
  if (!temporary_.empty()) {
    file_.reset();
    ::unlink(temporary_.c_str());
  }
}

bool ProgramFileWriter::Open(const std::string& name) {
  if (name.empty()) return false;
  // A name that is a symbolic link saves into the file it points to, which the
  // replacement below must not turn into a plain file of its own.
  std::string path = name;
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return false;
    path = resolved;
    std::free(resolved);
  }
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return false;
  // Replacing by rename needs only the folder's permission; an existing file is
  // replaced only where it could have been written over.
  if (exists && ::access(path.c_str(), W_OK) != 0) return false;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file is named after the target, shortened so that its name
  // stays within what a directory entry can hold whatever the target's length.
  std::string pattern = directory + "." + base.substr(0, 200) + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  file_.reset(::fdopen(fd, "wb"));
  if (!file_) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  target_ = path;
  temporary_ = pattern;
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
  std::FILE* f = file_.release();
  if (std::fclose(f) != 0) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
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
