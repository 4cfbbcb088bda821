/*
 * Runs the interpreter's driver loop on a thread of its own or on the caller's, and stops it from
 * outside.
 */
#include "control/session.h"

namespace vz {

Session::Session(ConsoleSurface& surface, UiPort& ui, platform::Services& services, platform::FileSystem& files)
    : screen(surface),
      plane(screen),
      channel(ui),
      interpreter(screen, plane, channel, services, files),
      keyboard(screen, channel, ui, interpreter.Attention()),
      ui_(ui),
      services_(services) {}

Session::~Session() { Stop(); }

void Session::Start() {
  interpreter.StartUp();
  Launch();
}

void Session::StartScript(std::u16string_view file) {
  interpreter.StartScript(file);
  Launch();
}

void Session::Launch() {
  thread_ = std::thread([this] {
    // The status is stored before finished_, so whoever sees Finished() true reads the final
    // status.
    exitStatus_.store(interpreter.DriverLoop());
    finished_.store(true);
    ui_.PostClose();
  });
}

int Session::RunHere() {
  channel.AnswerInline();
  exitStatus_.store(interpreter.DriverLoop());
  finished_.store(true);
  return exitStatus_.load();
}

void Session::Stop() {
  // Nothing to join when no thread was started or it was joined before; a thread joining itself
  // would never return.
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  RequestStop();
  thread_.join();
}

void Session::RequestStop() {
  interpreter.RequestQuit();
  channel.Release();
  services_.Cancel();
}

} // namespace vz
