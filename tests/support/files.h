// Files for tests: scratch folders, and file content as bytes, program files
// among them. Needs nothing of the program itself, so every test executable can
// use it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vz::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TemporaryFolder {
public:
  explicit TemporaryFolder(std::string_view prefix = "vz-files") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// UTF-16LE bytes of text, without a byte-order mark.
inline std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A program file as save writes it: the byte-order mark, then each line and CR LF.
inline std::string ProgramFileBytes(const std::vector<std::u16string>& lines) {
  std::u16string text = u"\uFEFF";
  for (const auto& line : lines) text += line + u"\r\n";
  return Utf16Bytes(text);
}

// A program file as save writes it from ASCII text whose lines end with LF.
inline std::string ProgramFileBytes(std::string_view text) {
  std::u16string units = u"\uFEFF";
  for (const char c : text) {
    if (c == '\n') units += u'\r';
    units += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return Utf16Bytes(units);
}

} // namespace vz::testing
