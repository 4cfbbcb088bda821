// An interpreter run in the calling thread, for tests of the program files: the
// interpreter loads and runs one file as `voroveze run` does, with every input
// request answered by the cancel code, and the test reads back what was printed
// and the state that stays behind. A watchdog ends a run that does not stop.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "headless/utf8.h"
#include "interp/interpreter.h"
#include "platform/services.h"
#include "tests/support/fakes.h"

namespace vz::testing {

class ScriptRun {
public:
  ScriptRun() { channel.Release(); }

  // Loads and runs `file`; returns the exit status of the driver loop, or -1 when
  // the watchdog had to stop it.
  int Run(const std::filesystem::path& file,
          std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    interpreter->StartScript(vz::headless::DecodeUtf8(file.string()));
    bool done = false, stopped = false;
    std::mutex mutex;
    std::condition_variable finished;
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      if (!finished.wait_for(lock, patience, [&] { return done; })) {
        stopped = true;
        interpreter->RequestQuit();
        services.Cancel();
      }
    });
    const int status = interpreter->DriverLoop();
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    finished.notify_all();
    watchdog.join();
    return stopped ? -1 : status;
  }

  // What was printed, CR left out (as the transcript shows it).
  const std::u16string& Printed() const { return surface.printedText; }

  // The whole program listed, in stored order.
  std::u16string Listing() {
    CapturedText listing;
    interpreter->ListLines(&listing, 1, 32767);
    return listing.text;
  }

  RecordingSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  IdleUi ui;
  InputChannel channel{ui};
  platform::SystemServices services;
  std::unique_ptr<Interpreter> interpreter =
      std::make_unique<Interpreter>(screen, plane, channel, services);
};

// A fresh folder under the system's temporary folder, removed with its content.
class TemporaryFolder {
public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-files-XXXXXX").string();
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

} // namespace vz::testing
