#include "headless/batch.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <optional>

#include "control/session.h"
#include "headless/diagnostics.h"
#include "headless/event_queue.h"
#include "headless/key_stream.h"
#include "headless/output_flusher.h"
#include "headless/output_writer.h"
#include "headless/snapshot.h"
#include "headless/terminal_interrupt.h"
#include "headless/transcript_surface.h"
#include "platform/services.h"

namespace vz::headless {
namespace {

// The host's clock and sleep; what has been printed goes out before a pause, so
// a program that waits shows its output as it goes.
class HeadlessServices final : public platform::SystemServices {
public:
  explicit HeadlessServices(TranscriptSurface& surface) : surface_(surface) {}
  void Sleep(int milliseconds) override {
    surface_.Flush(false);
    SystemServices::Sleep(milliseconds);
  }

private:
  TranscriptSurface& surface_;
};

// Pops UI events until the session ends; returns the exit status.
// Output that cannot be written ends the session with status 1.
int EventLoop(Session& session, EventQueue& queue, KeyStream& keys, TranscriptSurface& surface, const OutputWriter& out,
              bool terminal) {
  for (;;) {
    const UiEvent event = queue.Pop();
    switch (event.type) {
    case UiEvent::Type::Close: session.Stop(); return out.Failed() ? 1 : session.ExitStatus();
    case UiEvent::Type::Char: session.keyboard.OnChar(event.ch); break;
    case UiEvent::Type::InputRequest:
      surface.Flush(false);
      session.keyboard.OnInputRequest(event.kind);
      while (session.keyboard.InputActive()) {
        const auto press = out.Failed() ? std::nullopt : keys.Next();
        if (!press) {
          session.Stop();
          return out.Failed() ? 1 : 0;
        }
        surface.SetWriteTyped(!terminal || press->scripted);
        DeliverKey(session.keyboard, *press);
      }
      break;
    }
  }
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

} // namespace

std::string OutputFailureMessage(int error) {
  return std::string("voroveze: cannot write standard output: ") + std::strerror(error);
}

int RunBatch(const BatchOptions& options) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  EventQueue queue; // outlives the writer, whose failure handler posts to it
  OutputWriter out(options.outputClosed ? -1 : STDOUT_FILENO);
  // Before any other thread starts: the flusher alone takes SIGTERM and SIGHUP.
  OutputFlusher flusher(out);
  TranscriptSurface surface(options.screen ? nullptr : &out);
  surface.SetWriteTyped(!terminal);
  out.OnFailure([&queue] { queue.PostClose(); });
  HeadlessServices services(surface);
  FdSource input(STDIN_FILENO);
  KeyStream keys(input, options.mode == BatchOptions::Mode::Console ? options.typedFirst : u"",
                 [&surface] { surface.Flush(false); });

  Session session(surface, queue, services);
  // On a terminal Ctrl-C breaks instead of ending the session; the interpreter
  // thread never takes the signal.
  const sigset_t mask = TerminalInterrupt::BlockInCurrentThread();
  if (options.mode == BatchOptions::Mode::Script) {
    // What went before reaches standard output first, so that the two streams
    // read in order on a terminal.
    session.interpreter.ReportFileLinesTo([&surface](std::u16string_view file, int position, std::u16string_view text) {
      surface.Flush(false);
      WriteErrorLine(FileLineMessage(file, position, text));
    });
    session.StartScript(options.script);
  } else {
    session.Start();
  }
  TerminalInterrupt::RestoreMask(mask);
  std::optional<TerminalInterrupt> interrupt;
  if (terminal) {
    interrupt.emplace(session.interpreter.BreakRequest());
    input.SetInterruptIsCancel(true);
  }
  int status = EventLoop(session, queue, keys, surface, out, terminal);
  interrupt.reset();

  surface.Flush(true);
  if (options.screen) out.Write(ScreenText(session.screen));
  if (!out.Flush()) {
    WriteErrorLine(OutputFailureMessage(out.FailureError()));
    status = 1;
  }
  if (!options.pixelsPath.empty()) {
    const std::string ppm = PlanePpm(session.plane);
    if (!ppm.empty() && !WriteFile(options.pixelsPath, ppm)) {
      std::fprintf(stderr, "voroveze: cannot write %s\n", options.pixelsPath.c_str());
      status = 2;
    }
  }
  return status;
}

} // namespace vz::headless
