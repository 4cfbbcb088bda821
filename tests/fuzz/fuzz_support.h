// What the fuzz targets share: a scratch folder that the interpreter's relative
// file names land in, device services on a virtual clock, program file bytes, and
// the failure report that ends a run with a reproducible crash.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace vz::fuzz {

// Ends the run as a crash that libFuzzer records with its input: a broken
// property is a finding just as a sanitizer report is. The first line names it
// as an error, so that libFuzzer's fork mode passes it on to its own log.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  const std::size_t firstLine = detail.find('\n');
  std::fprintf(stderr, "==vz-fuzz== ERROR: property broken: %s: %s\n%s\n", what, detail.substr(0, firstLine).c_str(),
               firstLine == std::string::npos ? "" : detail.substr(firstLine + 1).c_str());
  std::fflush(stderr);
  std::abort();
}

// A folder of its own for each fuzzing process, made on first use and removed at
// exit. Enter() makes it the working folder for one input and gives the previous
// one back when the scope ends, so that libFuzzer's own relative paths still work
// between inputs.
class ScratchFolder {
public:
  static ScratchFolder& Get() {
    static ScratchFolder folder;
    return folder;
  }
  const std::filesystem::path& Path() const { return path_; }

  // Removes every entry, so that each input starts from the same files.
  void Empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  class Scope {
  public:
    explicit Scope(const ScratchFolder& folder) : previous_(std::filesystem::current_path()) {
      std::filesystem::current_path(folder.Path());
    }
    ~Scope() {
      std::error_code ignored;
      std::filesystem::current_path(previous_, ignored);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    std::filesystem::path previous_;
  };

private:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path path_;
};

// The clock and pause on virtual time: a pause returns at once and moves the
// clock on by its length, so that `waitms` costs a fuzzing run nothing while the
// program still sees the time pass.
class VirtualServices final : public platform::Services {
public:
  std::uint32_t TickCount() override { return now_.fetch_add(1) + 1; }
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) now_.fetch_add(static_cast<std::uint32_t>(milliseconds));
  }
  void Cancel() override {}
  bool KeyDown(int) override { return false; }
  void SetOrientation(bool) override {}

private:
  std::atomic<std::uint32_t> now_{0};
};

// UTF-16LE bytes of text.
inline std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream) Fail("cannot write a scratch file", path.string());
}

// The units in hexadecimal, for failure reports.
inline std::string Hex(std::u16string_view units) {
  std::string out;
  char item[8];
  for (char16_t unit : units) {
    std::snprintf(item, sizeof item, "%04X ", static_cast<unsigned>(unit));
    out += item;
  }
  return out;
}

inline std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  char item[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(item, sizeof item, "%02X ", bytes[i]);
    out += item;
  }
  return out;
}

} // namespace vz::fuzz
