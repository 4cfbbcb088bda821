#include "headless/batch.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "control/line_counts.h"
#include "control/session.h"
#include "headless/diagnostics.h"
#include "headless/inline_port.h"
#include "headless/key_stream.h"
#include "headless/output_flusher.h"
#include "headless/output_writer.h"
#include "headless/profile_table.h"
#include "headless/snapshot.h"
#include "headless/terminal_interrupt.h"
#include "headless/transcript_surface.h"
#include "platform/posix_file_system.h"
#include "platform/services.h"
#include "platform/system_services.h"
#include "platform/terminal_check.h"
#include "platform/utf8.h"

namespace vz::headless {
namespace {

// The host's clock and sleep; what has been printed goes out before a pause, so
// a program that waits shows its output as it goes, and the flusher rests
// meanwhile. Once standard output has failed the session is ending: a pause is
// not waited out.
class HeadlessServices final : public platform::SystemServices {
public:
  HeadlessServices(TranscriptSurface& surface, const OutputWriter& out, OutputFlusher& flusher)
      : surface_(surface), out_(out), flusher_(flusher) {}
  void Sleep(int milliseconds) override {
    surface_.Flush(false);
    if (milliseconds <= 0 || out_.Failed()) return;
    flusher_.Pause();
    SystemServices::Sleep(milliseconds);
    flusher_.Resume();
  }

private:
  TranscriptSurface& surface_;
  const OutputWriter& out_;
  OutputFlusher& flusher_;
};

// The writer's failure handler: a failed write stops the interpreter at its next
// statement or request. The writer outlives the session, and the handler may run
// inside the flusher's signal handler: hence an atomic pointer, set only while
// a Watching exists.
class StopOnFailure {
public:
  class Watching {
  public:
    Watching(StopOnFailure& stop, Interpreter& interpreter) : stop_(stop) { stop_.interpreter_.store(&interpreter); }
    ~Watching() { stop_.interpreter_.store(nullptr); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

  private:
    StopOnFailure& stop_;
  };

  void operator()() const {
    if (Interpreter* interpreter = interpreter_.load()) interpreter->RequestQuit();
  }

private:
  std::atomic<Interpreter*> interpreter_{nullptr};
};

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
  const bool terminal = platform::IsTerminal(STDIN_FILENO);
  StopOnFailure stopOnFailure; // outlives the writer, whose failure handler calls it
  OutputWriter out(options.outputClosed ? -1 : STDOUT_FILENO);
  out.OnFailure([&stopOnFailure] { stopOnFailure(); });
  // The session runs on this thread alone, which the flusher interrupts.
  OutputFlusher flusher(out);
  TranscriptSurface surface(options.screen ? nullptr : &out);
  surface.SetWriteTyped(!terminal);
  HeadlessServices services(surface, out, flusher);
  FdSource input(STDIN_FILENO);
  KeyStream keys(input, options.mode == BatchOptions::Mode::Console ? options.typedFirst : u"",
                 [&surface] { surface.Flush(false); });
  InlinePort port(keys, surface, out, flusher, terminal);

  platform::PosixFileSystem files;
  Session session(surface, port, services, files);
  port.Attach(session);
  const StopOnFailure::Watching watching(stopOnFailure, session.interpreter);
  if (options.mode == BatchOptions::Mode::Script) {
    // What went before reaches standard output first, so that the two streams
    // read in order on a terminal.
    session.interpreter.ReportFileLinesTo([&surface](std::u16string_view file, int position, std::u16string_view text) {
      surface.Flush(false);
      WriteErrorLine(FileLineMessage(file, position, text));
    });
    session.interpreter.ReportFileFailuresTo([&surface](std::u16string_view file, std::string_view reason) {
      surface.Flush(false);
      WriteErrorLine(FileFailureMessage(file, reason));
    });
    session.interpreter.StartScript(options.script);
  } else {
    session.interpreter.StartUp();
  }
  std::optional<TerminalInterrupt> interrupt;
  if (terminal) {
    // On a terminal Ctrl-C breaks instead of ending the session.
    interrupt.emplace(session.interpreter.Attention());
    input.SetInterruptIsCancel(true);
  }
  // The trace and the profile count the lines as they run; standard output is
  // written out before each trace line, so that both streams read in order.
  std::optional<LineCounts> counts;
  if (options.mode == BatchOptions::Mode::Script && (options.trace || options.profile)) {
    counts.emplace(session.interpreter);
    if (options.trace) {
      counts->OnLineEntered([&](std::uint16_t line) {
        surface.Flush(false);
        out.Flush();
        const std::string number = std::to_string(line);
        WriteErrorLine(FileLineMessage(options.script, session.interpreter.ScriptLinePosition(line),
                                       std::u16string(number.begin(), number.end())));
      });
    }
    session.interpreter.Observe(&*counts);
  }
  int status = session.RunHere();
  interrupt.reset();
  if (counts) {
    counts->Finish();
    session.interpreter.Observe(nullptr);
  }
  // Standard input that ran out ends a console session with 0, whatever the
  // program was doing: the end of the script is the end of the session. A script
  // waiting for an answer ends with 1, as does a standard input that could not
  // be read, and standard output that failed.
  const bool inputEnded = port.StoppedAtRequest() && !out.Failed();
  const bool inputFailed = inputEnded && input.ReadError() != 0;
  const bool scriptStarved = inputEnded && options.mode == BatchOptions::Mode::Script;
  if (inputEnded) status = inputFailed || scriptStarved ? 1 : 0;
  if (out.Failed()) status = 1;

  surface.Flush(true);
  if (options.screen) out.Write(ScreenText(session.screen));
  if (!out.Flush()) {
    WriteErrorLine(OutputFailureMessage(out.FailureError()));
    status = 1;
  }
  if (inputFailed) {
    WriteErrorLine(std::string("voroveze: cannot read standard input: ") + std::strerror(input.ReadError()));
  } else if (scriptStarved) {
    WriteErrorLine(FileLineMessage(options.script, 0, u"input ended"));
  }
  if (counts && options.profile) {
    counts->AddProgramLines();
    const std::string table = ProfileTable(counts->Lines());
    if (!table.empty()) WriteErrorLine(std::string_view(table).substr(0, table.size() - 1));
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
