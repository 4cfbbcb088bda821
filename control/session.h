// One running voroveZE: the screen, the graphics plane, the input channel, the
// interpreter and the UI side's keyboard logic, wired together, and the
// interpreter thread. A face creates one Session with its surface, its UI port, its
// device services and its file system, starts it, feeds its UI-thread events to keyboard, and
// stops it when it closes. Destroying a running session stops and joins the
// interpreter thread first. A face with nothing else to do while the program
// runs (the headless one) may instead run the interpreter on its own thread and
// answer each input request inline (RunHere).
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "control/keyboard.h"
#include "control/ui_port.h"
#include "interp/interpreter.h"
#include "platform/file_system.h"
#include "platform/services.h"

namespace vz {

class Session {
public:
  Session(ConsoleSurface& surface, UiPort& ui, platform::Services& services, platform::FileSystem& files);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The console: banner, then the interpreter thread asks for the first line.
  void Start();
  // A script: the interpreter thread loads and runs `file`, no banner, no OK, and
  // ends where it would return to the console.
  void StartScript(std::u16string_view file);
  // Instead of Start or StartScript: after interpreter.StartUp() or
  // interpreter.StartScript(file), runs the driver loop on the calling thread
  // until it ends and returns its exit status. The UI port must answer each
  // input request, or call RequestStop, before its PostInputRequest returns;
  // nothing is posted to it when the loop ends.
  int RunHere();
  // Any thread but the interpreter's: stops the interpreter at its next statement
  // or pending request and joins its thread. Safe to call more than once.
  void Stop();
  // Asks the interpreter to stop at its next statement or pending request and
  // returns at once: from any thread, or from the UI port within a request when
  // the session runs here. Not for a signal handler.
  void RequestStop();

  // The driver loop has ended (exit, end of a script, or Stop).
  bool Finished() const { return finished_.load(); }
  int ExitStatus() const { return exitStatus_.load(); }
  // UI thread: the console's own line is asked for, so no program runs. While
  // the request is active the interpreter waits for it and its state holds still.
  bool AtConsolePrompt() const {
    return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line && interpreter.AtConsolePrompt();
  }

  Screen screen;
  GraphicsPlane plane;
  InputChannel channel;
  Interpreter interpreter;
  Keyboard keyboard;

private:
  void Launch();

  UiPort& ui_;
  platform::Services& services_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::atomic<int> exitStatus_{0};
};

} // namespace vz
