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
#include "interp/interpreter.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "platform/utf8.h"
#include "tests/support/fakes.h"
#include "tests/support/files.h"

namespace vz::testing {

// Surface: RecordingSurface, or another surface that keeps what was printed in
// printedText.
template <class Surface>
class BasicScriptRun {
public:
  BasicScriptRun() { channel.Release(); }

  // Loads and runs `file`; returns the exit status of the driver loop, or -1 when
  // the watchdog had to stop it.
  int Run(const std::filesystem::path& file, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    interpreter->StartScript(vz::DecodeUtf8(file.string()));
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

  Surface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  NullUiPort ui;
  InputChannel channel{ui};
  platform::SystemServices services;
  platform::PosixFileSystem files;
  std::unique_ptr<Interpreter> interpreter = std::make_unique<Interpreter>(screen, plane, channel, services, files);
};

using ScriptRun = BasicScriptRun<RecordingSurface>;

} // namespace vz::testing
