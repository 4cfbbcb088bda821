#include "terminal/face.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "control/debug_keys.h"
#include "control/debugger.h"
#include "control/file_command.h"
#include "control/menu_command.h"
#include "control/paste_lines.h"
#include "control/replace_guard.h"
#include "control/session.h"
#include "control/unsaved_changes.h"
#include "platform/posix_file_system.h"
#include "platform/utf8.h"
#include "terminal/cell_grid.h"
#include "terminal/colour_depth.h"
#include "terminal/console_picture.h"
#include "terminal/debug_picture.h"
#include "terminal/frame_writer.h"
#include "terminal/input_decoder.h"
#include "terminal/overlay_picture.h"
#include "terminal/path_completion.h"
#include "terminal/prompt_line.h"
#include "terminal/sixel_image.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_port.h"
#include "terminal/terminal_services.h"
#include "terminal/terminfo.h"
#include "terminal/wake_signal.h"

namespace vz::terminal {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kBlinkPeriod{500};
constexpr milliseconds kFramePeriod{16};       // at most about 60 frames a second
constexpr milliseconds kEscapeWait{50};        // a lone ESC is the Esc key after this
constexpr milliseconds kSizeCheckPeriod{1000}; // the longest wait before the size is looked at again
// Past this many keys typed ahead the face decodes no more of its input: the
// bytes are held undecoded (scanned for the keys that act at once), and past
// kHeldInputBytes of those it reads no more, so the kernel holds the rest.
constexpr std::size_t kTypedAheadKeys = 256;
constexpr std::size_t kHeldInputBytes = kPasteLimit;
constexpr std::size_t kDecodePiece = 64; // bytes decoded at a time, so a full queue stops soon
constexpr auto kTypeAheadGrace = std::chrono::milliseconds(250);
constexpr milliseconds kPasteSilence{500}; // a paste whose end marker never came ends after this
constexpr milliseconds kImagePeriod{100};  // the plane's image is drawn at most this often
constexpr int kLargestCell = 64;           // pixels of a terminal cell, either way
constexpr long kLargestImage = 1L << 20;   // pixels of the plane's image
constexpr int kMaxTerminalColumns = 1024;
constexpr int kMaxTerminalRows = 512;
constexpr char16_t kAboutCaption[] = u"バージョン情報 voroveZE";
constexpr char16_t kAboutVersion[] = u"voroveZE Version " VOROVEZE_PACKAGE_VERSION;
constexpr char16_t kAboutNotice[] = u"A small BASIC with a screen editor.";

// The signals the loop answers, raised by their handler. A handler reaches its
// data only through static storage: the bits are lock-free atomics, and the
// wake signal is set while the face runs.
std::atomic<unsigned> pendingSignals{0};
std::atomic<const WakeSignal*> signalWake{nullptr};
constexpr std::array<int, 6> kLoopSignals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGCONT, SIGTSTP};

constexpr unsigned kQuitSignals = (1u << SIGTERM) | (1u << SIGHUP) | (1u << SIGINT);

// Whether a signal asked the face to end: a write to a terminal that reads
// nothing is then given up.
bool QuitAsked() { return (pendingSignals.load() & kQuitSignals) != 0; }

extern "C" void OnLoopSignal(int signal) {
  pendingSignals.fetch_or(1u << signal);
  if (const WakeSignal* wake = signalWake.load()) wake->Signal();
}

// Installs the loop's signal handlers for the life of the object.
class LoopSignals {
public:
  explicit LoopSignals(const WakeSignal& wake) {
    signalWake.store(&wake);
    for (std::size_t i = 0; i < kLoopSignals.size(); ++i) {
      struct sigaction action {};
      action.sa_handler = OnLoopSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(kLoopSignals[i], &action, &previous_[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previousPipe_);
  }
  ~LoopSignals() {
    for (std::size_t i = 0; i < kLoopSignals.size(); ++i) ::sigaction(kLoopSignals[i], &previous_[i], nullptr);
    ::sigaction(SIGPIPE, &previousPipe_, nullptr);
    signalWake.store(nullptr);
  }
  LoopSignals(const LoopSignals&) = delete;
  LoopSignals& operator=(const LoopSignals&) = delete;

  // Blocks the loop's signals in the calling thread (threads started afterwards
  // inherit the mask), so that they land on the face's own thread.
  static sigset_t Block() {
    sigset_t block, previous;
    sigemptyset(&block);
    for (const int signal : kLoopSignals) sigaddset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    return previous;
  }

private:
  std::array<struct sigaction, kLoopSignals.size()> previous_{};
  struct sigaction previousPipe_ {};
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

class Face {
public:
  Face(const FaceOptions& options, TerminalMode& mode)
      : options_(options),
        mode_(mode),
        surface_(wake_),
        port_(wake_),
        services_(wake_),
        session_(surface_, port_, services_, files_),
        writer_(DetectColourDepth(options.colours, Environment("COLORTERM"), Environment("TERM"),
                                  TerminfoColours(Environment("TERM"), TerminfoPlacesFromEnvironment()))),
        glyphs_(DetectGlyphForm(options.glyphs, Environment("TERM"))) {
    // Told on the interpreter thread; the loop draws the panel anew.
    debugger_.OnPauseChange([this](bool) {
      debugChanged_.store(true);
      wake_.Signal();
    });
  }

  int Run();
  const WakeSignal& Wake() const { return wake_; }

private:
  enum class Overlay { None, Menu, Prompt, Confirm, Message, About, SetValue };
  // Overwrite: Save As names a file that exists (y/n). Changed: a command
  // would replace a changed program (Save, Discard or Cancel).
  enum class Confirmation { Overwrite, Changed };

  // Takes the terminal's size; whether it differs from the one in use.
  bool ReadTerminalSize();
  void HandleSignals();
  void HandlePortEvents();
  void HandleInputRequest(InputKind kind);
  void HandleTimers(Clock::time_point now);
  void ReadInput(Clock::time_point now);
  void DecodeInput(Clock::time_point now);
  bool HoldingInput() const { return unreadStart_ < unread_.size(); }
  bool TypedAheadFull() const { return overlay_ == Overlay::None && typedAhead_.size() >= kTypedAheadKeys; }
  void ScanHeldInput(Clock::time_point now);
  void HandleEvent(const InputEvent& event, Clock::time_point now);
  void ConsoleKey(const InputEvent& event, Clock::time_point now);
  void DeliverKey(const InputEvent& event);
  void OverlayKey(const InputEvent& event);
  void MenuKey(const InputEvent& event);
  void PromptKey(const InputEvent& event);
  // The keys that move in or delete from the prompt line; true when it was one.
  bool EditPrompt(int virtualKey);
  // The debug keys while the panel is open (F12 always); true when the key was one.
  bool DebugKey(const InputEvent& event);
  void SetValueKey(const InputEvent& event);
  void ToggleDebugPanel();
  // Whether the panel stands beside the console (else over it).
  bool PanelBeside() const;
  void Render(Clock::time_point now);
  // The terminal is drawn anew at the next frame, the image of the plane too.
  void RedrawAll();
  bool SixelActive() const { return options_.sixel != "off" && terminalSixel_ && cellWidth_ > 0 && !panelOpen_; }
  // The bytes that show the plane as a sixel image where it changed (or was
  // wiped), at most every kImagePeriod.
  std::string PlaneImage(const ConsolePlacement& at, Clock::time_point now);
  int PollTimeout(Clock::time_point now) const;

  void RunCommand(MenuCommand command);
  void Break();
  void AskForFile(FileVerb verb);
  void SubmitPrompt();
  void CarryOutFileCommand(const std::u16string& path);
  bool Inject(std::u16string_view text);
  bool InjectFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst);
  void AskAboutChanges();
  void ChangedKey(const InputEvent& event);
  void FinishSaveForGuard(bool saving);
  void ShowMessage(std::u16string_view text);
  void RequestExit();
  bool LineUnderCursorEmpty() const;
  void Paste(std::u16string_view text);
  void SetOverlay(Overlay overlay) {
    overlay_ = overlay;
    overlayChanged_ = true;
  }

  const FaceOptions& options_;
  TerminalMode& mode_;
  WakeSignal wake_;
  TerminalSurface surface_;
  TerminalPort port_;
  TerminalServices services_;
  platform::PosixFileSystem files_;
  Session session_;
  Debugger debugger_{session_.interpreter}; // before the interpreter thread starts
  std::atomic<bool> debugChanged_{false};   // a pause began or ended
  bool panelOpen_ = false;
  FrameWriter writer_;
  GlyphForm glyphs_;
  CellGrid grid_;
  CellGrid consoleGrid_; // the console's part of the terminal beside the debug panel
  InputDecoder decoder_;
  PasteLines paste_;
  // Keys typed ahead of the next request: those typed before the first request,
  // and those that came in the same read as the key that answered the last
  // request or within kTypeAheadGrace of it (a terminal hands fast typing and
  // sent text over in pieces). They are typed at the following requests. Any
  // other key that finds no request is lost, as keys typed while a program runs
  // are in the window. None is ever dropped: while kTypedAheadKeys wait, the
  // input is held in unread_ instead, and every key decoded from it is typed ahead.
  std::deque<InputEvent> typedAhead_;
  std::string unread_; // bytes read and not yet decoded, from unreadStart_ on
  std::size_t unreadStart_ = 0;
  bool heldTypedAhead_ = false; // the held bytes came while keys were typed ahead
  // The held bytes are scanned ahead of decoding for Ctrl-C, Pause and F10 by
  // a copy of the decoder: it has decoded the first scanned_ of them.
  InputDecoder scanner_;
  std::size_t scanned_ = 0;
  bool answeredInThisRead_ = false;
  bool asked_ = false; // keys typed before the first request are kept for it
  Clock::time_point lastAnswer_{};

  int width_ = 80;
  int height_ = 24;
  // The plane as a sixel image, where the terminal says it draws them and how
  // large its cells are.
  bool terminalSixel_ = false;
  int cellWidth_ = 0, cellHeight_ = 0;
  bool imageShown_ = false; // an image of the plane is on the terminal
  bool imageValid_ = false; // and nothing has drawn over it since
  std::uint64_t imageKey_ = 0;
  Clock::time_point lastImage_{};
  bool quit_ = false;
  int status_ = 0;
  bool protocolQueried_ = false;
  bool overlayChanged_ = true;
  Clock::time_point lastFrame_{};
  Clock::time_point nextBlink_{};
  Clock::time_point lastInput_{};
  std::optional<Clock::time_point> nextRelease_;

  Overlay overlay_ = Overlay::None;
  int selected_ = 0;
  FileVerb promptVerb_ = FileVerb::Load;
  PromptLine prompt_;
  std::u16string message_;
  std::vector<std::u16string> choices_; // the names Tab found, shown over the console
  Confirmation confirmation_ = Confirmation::Overwrite;
  std::u16string confirmedPath_;
  CommandInjector injector_{session_.keyboard}; // after session_, whose keyboard it types into

  UnsavedChanges changes_; // as of the interpreter's last request for input
  ReplaceGuard guard_{changes_, [this] { AskAboutChanges(); }};
  bool consolePrompt_ = false;  // the request is the console's own (OK) line request
  bool savingForGuard_ = false; // the Save As prompt answers the guard's question
};

bool Face::ReadTerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  // The size is the terminal's word: a larger one than any screen holds is
  // drawn in its top left part only, so that it cannot make the face take
  // memory without bound.
  const int width = std::min<int>(size.ws_col, kMaxTerminalColumns);
  const int height = std::min<int>(size.ws_row, kMaxTerminalRows);
  const bool changed = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  return changed;
}

int Face::Run() {
  ReadTerminalSize();
  session_.screen.Clear();
  if (options_.keyboard != "legacy") {
    // The progressive keyboard protocol reports releases; a terminal without
    // it answers only the device attributes query that follows. The cell
    // size and the device attributes also say whether the plane can be an image.
    WriteAll(mode_.OutputFd(), "\x1b[?u\x1b[16t\x1b[c", QuitAsked);
    protocolQueried_ = true;
  } else if (options_.sixel != "off") {
    WriteAll(mode_.OutputFd(), "\x1b[16t\x1b[c", QuitAsked);
  }
  {
    const sigset_t mask = LoopSignals::Block();
    session_.Start();
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  }
  if (!options_.file.empty()) InjectFileCommand(FileVerb::Run, options_.file, false);

  while (!quit_) {
    Clock::time_point now = Clock::now();
    HandleSignals();
    HandlePortEvents();
    HandleTimers(now);
    if (debugChanged_.exchange(false)) {
      overlayChanged_ = true;
      // A breakpoint stops the program with the panel closed too: it opens to show where.
      if (!panelOpen_ && debugger_.Paused()) ToggleDebugPanel();
    }
    if (quit_) break;
    const bool frameDue = surface_.Changed() || overlayChanged_ || port_.TakeRepaint();
    if (frameDue) {
      if (now - lastFrame_ >= kFramePeriod) {
        Render(now);
      } else {
        overlayChanged_ = true; // shown at the next frame
      }
    }
    if (quit_) break;
    if (HoldingInput() && !TypedAheadFull()) DecodeInput(now); // the queue has room again
    // Input is read while there is room to hold it.
    const int input = unread_.size() - unreadStart_ < kHeldInputBytes ? STDIN_FILENO : -1;
    std::array<pollfd, 2> fds{{{input, POLLIN, 0}, {wake_.Fd(), POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), PollTimeout(Clock::now()));
    if (ready < 0 && errno != EINTR) break;
    now = Clock::now();
    if (fds[1].revents & POLLIN) wake_.Drain();
    // Besides SIGWINCH, the size is looked at on every wake-up (at least once
    // a second), so a resize whose signal went astray is still seen.
    if (ReadTerminalSize()) { RedrawAll(); }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // A request posted while the keys came is taken first, so that they answer it.
      HandlePortEvents();
      if (quit_) break;
      ReadInput(now);
    }
  }
  session_.Stop(); // stops the interpreter wherever it is and joins its thread
  return status_;
}

int Face::PollTimeout(Clock::time_point now) const {
  std::optional<Clock::time_point> next;
  const auto consider = [&next](Clock::time_point at) {
    if (!next || at < *next) next = at;
  };
  if (surface_.Changed() || overlayChanged_) consider(lastFrame_ + kFramePeriod);
  if (port_.BlinkRunning() && options_.blink.empty()) consider(nextBlink_);
  if (nextRelease_) consider(*nextRelease_);
  if (decoder_.Waiting()) consider(lastInput_ + kEscapeWait);
  if (decoder_.InPaste() && !HoldingInput()) consider(lastInput_ + kPasteSilence);
  if (!next) return static_cast<int>(kSizeCheckPeriod.count());
  const auto wait = std::chrono::duration_cast<milliseconds>(*next - now).count();
  return static_cast<int>(std::clamp<long long>(wait + 1, 0, kSizeCheckPeriod.count()));
}

void Face::HandleSignals() {
  const unsigned signals = pendingSignals.exchange(0);
  if (signals == 0) return;
  if (signals & kQuitSignals) {
    quit_ = true;
    status_ = 1;
    return;
  }
  if (signals & (1u << SIGTSTP)) {
    // A stop asked for from outside: the terminal is given back while stopped.
    mode_.Suspend();
    ::kill(::getpid(), SIGSTOP);
    mode_.Resume();
    RedrawAll();
  }
  if (signals & ((1u << SIGWINCH) | (1u << SIGCONT))) {
    ReadTerminalSize();
    RedrawAll();
  }
}

void Face::HandlePortEvents() {
  if (services_.TakeOrientation()) overlayChanged_ = true; // the outline turns at the next frame
  while (const std::optional<PortEvent> event = port_.Take()) {
    switch (event->type) {
    case PortEvent::Type::InputRequest: HandleInputRequest(event->kind); break;
    case PortEvent::Type::Char: session_.keyboard.OnChar(event->ch); break;
    case PortEvent::Type::Close:
      quit_ = true;
      status_ = session_.ExitStatus();
      return;
    }
  }
}

void Face::HandleInputRequest(InputKind kind) {
  Keyboard& keyboard = session_.keyboard;
  if (const std::optional<std::u16string> why = injector_.CheckBeforeTyping(session_.screen)) ShowMessage(*why);
  asked_ = true;
  // The interpreter waits: its state holds still.
  changes_.Note(session_.interpreter);
  consolePrompt_ = kind == InputKind::Line && session_.interpreter.AtConsolePrompt();
  keyboard.OnInputRequest(kind); // types the type-ahead, if there is any
  guard_.OnInputRequest();
  if (port_.TakeBlinkRestart()) nextBlink_ = Clock::now() + kBlinkPeriod;
  while (keyboard.InputActive() && !typedAhead_.empty()) {
    const InputEvent event = typedAhead_.front();
    typedAhead_.pop_front();
    DeliverKey(event);
  }
  paste_.TypeLine(keyboard);
}

void Face::HandleTimers(Clock::time_point now) {
  if (port_.TakeBlinkRestart()) nextBlink_ = now + kBlinkPeriod;
  Keyboard& keyboard = session_.keyboard;
  if (port_.BlinkRunning() && keyboard.InputActive()) {
    if (options_.blink == "steady") {
      // The cursor always shown: a tick whenever it is not shown where it stands.
      const Screen& screen = session_.screen;
      if (!screen.blinkOn || screen.blinkColumn != screen.cursorColumn || screen.blinkRow != screen.cursorRow) {
        keyboard.BlinkTick();
        overlayChanged_ = true;
      }
    } else if (options_.blink.empty() && now >= nextBlink_) {
      keyboard.BlinkTick();
      nextBlink_ = now + kBlinkPeriod;
      overlayChanged_ = true;
    }
  }
  nextRelease_ = services_.ReleaseExpired(now);
  // Held bytes are more input: the decoder waits for them.
  if (!HoldingInput() && decoder_.Waiting() && now - lastInput_ >= kEscapeWait) {
    std::vector<InputEvent> events;
    decoder_.Timeout(events);
    for (const InputEvent& event : events) HandleEvent(event, now);
  }
  if (!HoldingInput() && decoder_.InPaste() && now - lastInput_ >= kPasteSilence) {
    std::vector<InputEvent> events;
    decoder_.EndPaste(events);
    for (const InputEvent& event : events) HandleEvent(event, now);
  }
}

void Face::ReadInput(Clock::time_point now) {
  std::array<char, 4096> bytes;
  const std::size_t room = kHeldInputBytes - std::min(kHeldInputBytes, unread_.size() - unreadStart_);
  if (room == 0) return;
  const ssize_t n = ::read(STDIN_FILENO, bytes.data(), std::min(bytes.size(), room));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal is gone (hung up): nobody can answer any more.
    quit_ = true;
    status_ = 1;
    return;
  }
  lastInput_ = now;
  answeredInThisRead_ = false;
  unread_.append(bytes.data(), static_cast<std::size_t>(n));
  DecodeInput(now);
}

void Face::DecodeInput(Clock::time_point now) {
  std::vector<InputEvent> events;
  while (HoldingInput() && !quit_) {
    if (TypedAheadFull()) {
      heldTypedAhead_ = true;
      ScanHeldInput(now); // a key that acts at once makes room
      if (TypedAheadFull()) break;
      continue;
    }
    const std::size_t piece = std::min(kDecodePiece, unread_.size() - unreadStart_);
    events.clear();
    decoder_.Feed(std::string_view(unread_).substr(unreadStart_, piece), events);
    unreadStart_ += piece;
    scanned_ = scanned_ > piece ? scanned_ - piece : 0;
    for (const InputEvent& event : events) {
      if (quit_) break;
      HandleEvent(event, now);
    }
  }
  if (!HoldingInput()) {
    unread_.clear();
    unreadStart_ = 0;
    heldTypedAhead_ = false;
  } else if (2 * unreadStart_ >= unread_.size()) {
    unread_.erase(0, unreadStart_); // what was decoded gives its room back
    unreadStart_ = 0;
  }
}

void Face::ScanHeldInput(Clock::time_point now) {
  if (scanned_ == 0) scanner_ = decoder_;
  std::vector<InputEvent> events;
  while (unreadStart_ + scanned_ < unread_.size()) {
    events.clear();
    scanner_.Feed(std::string_view(unread_).substr(unreadStart_ + scanned_, 1), events);
    ++scanned_;
    for (const InputEvent& event : events) {
      const bool breaks = event.virtualKey == vk::kPause || event.text == u"\x03";
      const bool menu = event.virtualKey == vk::kF10 && !event.control && !event.alt;
      if (event.type != InputEvent::Type::Key || !(breaks || menu)) continue;
      // The key ends what is waiting, as a break ends a paste (and every
      // menu command stops the program): the keys before it are dropped, and
      // the input goes on after it.
      typedAhead_.clear();
      paste_.Clear();
      unreadStart_ += scanned_;
      scanned_ = 0;
      decoder_ = scanner_;
      heldTypedAhead_ = false;
      HandleEvent(event, now);
      return;
    }
  }
}

void Face::HandleEvent(const InputEvent& event, Clock::time_point now) {
  switch (event.type) {
  case InputEvent::Type::FocusOut: services_.ReleaseAll(); return;
  case InputEvent::Type::DeviceAttributes:
    protocolQueried_ = false;
    if (event.sixel && !terminalSixel_) {
      terminalSixel_ = true;
      RedrawAll();
    }
    return;
  case InputEvent::Type::CellSize:
    // A size no terminal's cell has is no answer.
    if (event.cellWidth > 0 && event.cellWidth <= kLargestCell && event.cellHeight > 0 &&
        event.cellHeight <= kLargestCell) {
      cellWidth_ = event.cellWidth;
      cellHeight_ = event.cellHeight;
      RedrawAll();
    }
    return;
  case InputEvent::Type::KeyboardProtocol:
    if (protocolQueried_) {
      protocolQueried_ = false;
      // Disambiguated keys, event types, every key as a report, with its text.
      WriteAll(mode_.OutputFd(), "\x1b[>27u", QuitAsked);
      mode_.KeyboardProtocolPushed();
      services_.SetExactReleases(true);
    }
    return;
  case InputEvent::Type::Release: services_.Release(event.virtualKey); return;
  case InputEvent::Type::Paste:
    if (overlay_ == Overlay::Prompt) {
      const std::u16string& text = event.text;
      prompt_.Insert(std::u16string_view(text).substr(0, text.find_first_of(u"\r\n")));
      overlayChanged_ = true;
    } else if (overlay_ == Overlay::None) {
      Paste(glyphs_ == GlyphForm::FullWidth ? ConsoleTextOfPaste(event.text) : event.text);
    }
    return;
  case InputEvent::Type::Key:
    if (event.text == u"\x0c" && !event.alt) {
      // Ctrl-L draws the whole terminal anew (after another program wrote on
      // it); into a line it types nothing, a character or key request still gets it.
      RedrawAll();
      const Keyboard& keyboard = session_.keyboard;
      if (overlay_ != Overlay::None || !keyboard.InputActive() || keyboard.ActiveKind() == InputKind::Line) return;
    }
    if (overlay_ != Overlay::None) {
      OverlayKey(event);
    } else {
      ConsoleKey(event, now);
    }
    return;
  }
}

void Face::ConsoleKey(const InputEvent& event, Clock::time_point now) {
  if (event.virtualKey != 0) {
    services_.Press(event.virtualKey, now);
    nextRelease_ = services_.ReleaseExpired(now);
  }
  const std::u16string& text = event.text;
  // The window's own keys: the console sees neither key nor character.
  if (event.virtualKey == vk::kPause || text == u"\x03") {
    Break();
    return;
  }
  if (event.virtualKey == vk::kF10 && !event.control && !event.alt) {
    selected_ = 0;
    SetOverlay(Overlay::Menu);
    return;
  }
  if (DebugKey(event)) return;
  if (text == u"\x01") { // Ctrl+A
    RunCommand(MenuCommand::About);
    return;
  }
  if (text == u"\x11") { // Ctrl+Q
    RunCommand(MenuCommand::Exit);
    return;
  }
  if (text == u"\x16") return; // Ctrl+V pastes in the window; here the terminal's own paste does

  // Ctrl-D at the console's own empty line; at a program's `input` it is a key.
  if (text == u"\x04" && consolePrompt_ && LineUnderCursorEmpty()) {
    RequestExit();
    return;
  }
  if (!session_.keyboard.InputActive()) {
    const bool typedAhead = !asked_ || answeredInThisRead_ || heldTypedAhead_ || now - lastAnswer_ <= kTypeAheadGrace;
    if (typedAhead) typedAhead_.push_back(event);
    return;
  }
  DeliverKey(event);
}

void Face::DeliverKey(const InputEvent& event) {
  Keyboard& keyboard = session_.keyboard;
  if (event.virtualKey != 0) keyboard.OnKeyDown(event.virtualKey);
  for (const char16_t unit : event.text) {
    // Into a line Esc types nothing (it would be an invisible character), nor
    // does a line feed; a character or key request still gets them.
    const bool line = keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line;
    if (line && (unit == 0x1B || unit == u'\n')) continue;
    keyboard.OnChar(unit);
  }
  if (!keyboard.InputActive()) { // the key answered the request
    answeredInThisRead_ = true;
    lastAnswer_ = Clock::now();
  }
}

bool Face::LineUnderCursorEmpty() const {
  const Keyboard& keyboard = session_.keyboard;
  if (!keyboard.InputActive() || keyboard.ActiveKind() != InputKind::Line) return false;
  // Gathered on a copy, which shows nothing.
  NullSurface nowhere;
  Screen copy = session_.screen;
  copy.SetSurface(nowhere);
  LineEditor editor(copy);
  std::array<char16_t, kLineCapacity> line{};
  editor.CollectLine(line);
  return std::all_of(line.begin(), line.end(), [](char16_t unit) { return unit == 0 || Screen::IsBlank(unit); });
}

void Face::OverlayKey(const InputEvent& event) {
  overlayChanged_ = true;
  switch (overlay_) {
  case Overlay::Menu: MenuKey(event); break;
  case Overlay::Prompt: PromptKey(event); break;
  case Overlay::Confirm:
    if (confirmation_ == Confirmation::Changed) {
      ChangedKey(event);
    } else if (event.text == u"y" || event.text == u"Y") {
      SetOverlay(Overlay::None);
      FinishSaveForGuard(InjectFileCommand(FileVerb::Save, confirmedPath_, true));
    } else if (event.text == u"n" || event.text == u"N" || event.virtualKey == vk::kEscape || event.text == u"\x03") {
      SetOverlay(Overlay::None);
      FinishSaveForGuard(false);
    }
    break;
  case Overlay::SetValue: SetValueKey(event); break;
  case Overlay::Message:
  case Overlay::About:
    if (event.virtualKey == vk::kReturn || event.virtualKey == vk::kEscape || event.virtualKey == vk::kSpace ||
        event.text == u"\x03") {
      SetOverlay(Overlay::None);
    }
    break;
  case Overlay::None: break;
  }
}

bool Face::DebugKey(const InputEvent& event) {
  if (event.virtualKey == vk::kF1 + 11 && !event.alt) {
    ToggleDebugPanel();
    return true;
  }
  if (!panelOpen_) return false;
  const Keyboard& keyboard = session_.keyboard;
  const bool lineAsked = keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line;
  const DebugCommand command =
      DebugCommandOf(DebugKeyPress{event.virtualKey, event.shift, event.control, event.alt, event.text}, debugger_,
                     session_.AtConsolePrompt());
  if (command == DebugCommand::kNone) return false;
  if (command == DebugCommand::kBreakpoint) {
    if (const std::uint16_t line = BreakpointLineOf(session_.screen, lineAsked, debugger_); line != 0) {
      debugger_.ToggleBreakpoint(line);
    }
  } else if (command == DebugCommand::kSetValue) {
    prompt_.Reset();
    SetOverlay(Overlay::SetValue);
  } else {
    PerformDebugCommand(debugger_, command);
  }
  overlayChanged_ = true;
  return true;
}

void Face::SetValueKey(const InputEvent& event) {
  if (EditPrompt(event.virtualKey)) return;
  switch (event.virtualKey) {
  case vk::kEscape: SetOverlay(Overlay::None); return;
  case vk::kReturn:
    if (!debugger_.SetFromText(prompt_.Text())) surface_.Beep();
    SetOverlay(Overlay::None);
    return;
  default: break;
  }
  if (event.text == u"\x03") {
    SetOverlay(Overlay::None);
    return;
  }
  if (!event.control) prompt_.Insert(event.text);
}

bool Face::PanelBeside() const {
  const Screen& screen = session_.screen;
  return PlaceConsole(width_ - kDebugPanelColumns, height_, Screen::LoadShared(screen.columns),
                      Screen::LoadShared(screen.rows))
      .fits;
}

void Face::ToggleDebugPanel() {
  panelOpen_ = !panelOpen_;
  debugger_.Watch(panelOpen_);
  if (!panelOpen_ && overlay_ == Overlay::SetValue) SetOverlay(Overlay::None);
  RedrawAll();
}

void Face::MenuKey(const InputEvent& event) {
  const int count = static_cast<int>(kMenuEntries.size());
  switch (event.virtualKey) {
  case vk::kUp: selected_ = (selected_ + count - 1) % count; return;
  case vk::kDown: selected_ = (selected_ + 1) % count; return;
  case vk::kHome: selected_ = 0; return;
  case vk::kEnd: selected_ = count - 1; return;
  case vk::kReturn:
    SetOverlay(Overlay::None);
    RunCommand(kMenuEntries[static_cast<std::size_t>(selected_)].command);
    return;
  case vk::kEscape:
  case vk::kF10: SetOverlay(Overlay::None); return;
  default: break;
  }
  if (event.text == u"\x03") {
    SetOverlay(Overlay::None);
    Break();
    return;
  }
  if (event.text.size() == 1 && !event.control) {
    bool only = false;
    const int entry = EntryForLetter(event.text[0], selected_, only);
    if (entry < 0) return;
    selected_ = entry;
    if (only) {
      SetOverlay(Overlay::None);
      RunCommand(kMenuEntries[static_cast<std::size_t>(entry)].command);
    }
  }
}

bool Face::EditPrompt(int virtualKey) {
  switch (virtualKey) {
  case vk::kLeft: prompt_.Left(); return true;
  case vk::kRight: prompt_.Right(); return true;
  case vk::kHome: prompt_.Home(); return true;
  case vk::kEnd: prompt_.End(); return true;
  case vk::kDelete: prompt_.Delete(); return true;
  case vk::kBack: prompt_.Backspace(); return true;
  default: return false;
  }
}

void Face::PromptKey(const InputEvent& event) {
  if (event.virtualKey != vk::kTab) choices_.clear();
  if (EditPrompt(event.virtualKey)) return;
  switch (event.virtualKey) {
  case vk::kEscape:
    SetOverlay(Overlay::None);
    FinishSaveForGuard(false);
    return;
  case vk::kReturn: SubmitPrompt(); return;
  case vk::kTab: {
    const Completion completion = CompletePath(EncodeUtf8(prompt_.Text()), Environment("HOME"));
    choices_.clear();
    if (completion.candidates.size() != 1 && completion.text == EncodeUtf8(prompt_.Text())) {
      surface_.Beep(); // nothing more to add: the choices are shown
      for (const std::string& name : completion.candidates) choices_.push_back(DecodeUtf8Name(name));
    }
    prompt_.Reset(DecodeUtf8Name(completion.text));
    return;
  }
  default: break;
  }
  if (event.text == u"\x03") {
    SetOverlay(Overlay::None);
    FinishSaveForGuard(false);
    return;
  }
  if (!event.control) prompt_.Insert(event.text);
}

void Face::AskForFile(FileVerb verb) {
  promptVerb_ = verb;
  prompt_.Reset();
  choices_.clear();
  SetOverlay(Overlay::Prompt);
}

void Face::SubmitPrompt() {
  const std::string typed = EncodeUtf8(prompt_.Text());
  if (typed.empty()) {
    SetOverlay(Overlay::None);
    FinishSaveForGuard(false);
    return;
  }
  std::string path = ExpandHome(typed, Environment("HOME"));
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (promptVerb_ != FileVerb::Save) {
    // Open and Run take existing files only, as the window's dialog does.
    if (!exists || !S_ISREG(status.st_mode)) {
      ShowMessage(u"No such file: " + DecodeUtf8Name(typed));
      return;
    }
    SetOverlay(Overlay::None);
    const FileVerb verb = promptVerb_;
    guard_.Request([this, verb, path = DecodeUtf8Name(path)] { return InjectFileCommand(verb, path, true); });
    return;
  }
  // A name without an extension is a program file, as the window's dialog names it.
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!last.empty() && last.find('.') == std::string::npos) { path += ".qm"; }
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      ShowMessage(u"This is a folder: " + DecodeUtf8Name(path));
      FinishSaveForGuard(false);
      return;
    }
    confirmation_ = Confirmation::Overwrite;
    confirmedPath_ = DecodeUtf8Name(path);
    SetOverlay(Overlay::Confirm);
    return;
  }
  SetOverlay(Overlay::None);
  FinishSaveForGuard(InjectFileCommand(FileVerb::Save, DecodeUtf8Name(path), true));
}

void Face::RunCommand(MenuCommand command) {
  switch (command) {
  case MenuCommand::About: SetOverlay(Overlay::About); break;
  case MenuCommand::New: guard_.Request([this] { return Inject(kNewText); }); break;
  case MenuCommand::Open: AskForFile(FileVerb::Load); break;
  case MenuCommand::Save: Inject(kSaveText); break;
  case MenuCommand::SaveAs: AskForFile(FileVerb::Save); break;
  case MenuCommand::Run: AskForFile(FileVerb::Run); break;
  case MenuCommand::Exit: RequestExit(); break;
  }
}

void Face::Break() {
  paste_.Clear(); // a break also ends a paste that is still being typed
  typedAhead_.clear();
  Inject(kBreakText);
}

void Face::RequestExit() {
  guard_.Request([this] {
    quit_ = true;
    status_ = 0;
    return true;
  });
}

void Face::AskAboutChanges() {
  confirmation_ = Confirmation::Changed;
  SetOverlay(Overlay::Confirm);
}

void Face::ChangedKey(const InputEvent& event) {
  const char16_t key = event.text.size() == 1 ? event.text[0] : 0;
  if (key == u's' || key == u'S') {
    SetOverlay(Overlay::None);
    // To the file last loaded or saved; without one, through Save As.
    if (changes_.FileName().empty()) {
      savingForGuard_ = true;
      AskForFile(FileVerb::Save);
      return;
    }
    guard_.Respond(Inject(kSaveText) ? ReplaceGuard::Answer::Saved : ReplaceGuard::Answer::Cancel);
  } else if (key == u'd' || key == u'D') {
    SetOverlay(Overlay::None);
    guard_.Respond(ReplaceGuard::Answer::Discard);
  } else if (key == u'c' || key == u'C' || key == u'n' || key == u'N' || key == 0x03 ||
             event.virtualKey == vk::kEscape) {
    SetOverlay(Overlay::None);
    guard_.Respond(ReplaceGuard::Answer::Cancel);
  }
}

void Face::FinishSaveForGuard(bool saving) {
  if (!savingForGuard_) return;
  savingForGuard_ = false;
  guard_.Respond(saving ? ReplaceGuard::Answer::Saved : ReplaceGuard::Answer::Cancel);
}

bool Face::Inject(std::u16string_view text) {
  const std::optional<std::u16string> why = injector_.Inject(text);
  if (why) ShowMessage(*why);
  return !why;
}

bool Face::InjectFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst) {
  const std::optional<std::u16string> why = injector_.InjectFile(verb, path, clearFirst);
  if (why) ShowMessage(*why);
  return !why;
}

void Face::ShowMessage(std::u16string_view text) {
  message_ = std::u16string(text);
  SetOverlay(Overlay::Message);
}

void Face::Paste(std::u16string_view text) {
  if (const std::optional<std::u16string> why = paste_.Add(text)) {
    ShowMessage(*why);
    return;
  }
  paste_.TypeLine(session_.keyboard);
}

void Face::RedrawAll() {
  writer_.Invalidate();
  imageValid_ = false;
  overlayChanged_ = true;
}

std::string Face::PlaneImage(const ConsolePlacement& at, Clock::time_point now) {
  // What the face draws over the console (a box, a question rising from the
  // bottom row) may cover part of the image: it is drawn again once that has
  // gone (its cells are written back as blanks, over the image).
  const bool box = overlay_ != Overlay::None;
  const Screen& screen = session_.screen;
  GraphicsPlane& plane = session_.plane;
  const int columns = std::clamp(Screen::LoadShared(screen.columns), 1, kMaxScreenSize);
  const int rows = std::clamp(Screen::LoadShared(screen.rows), 1, kMaxScreenSize);
  const auto lock = plane.Lock();
  const int graphicsRows = plane.IsOpen() ? std::clamp(screen.graphicsRows, 0, rows) : 0;
  const int across = 2 * columns * cellWidth_, down = graphicsRows * cellHeight_;
  if (graphicsRows == 0 || static_cast<long>(across) * down > kLargestImage) {
    // No image (or too large a one): an image still shown is wiped by a full redraw.
    if (imageShown_) {
      imageShown_ = false;
      RedrawAll();
    }
    return {};
  }
  if (box) {
    imageValid_ = false;
    return {};
  }
  // What the image shows, in one number: the pixels and where they stand.
  std::uint64_t key = 14695981039346656037u;
  const auto mix = [&key](std::uint64_t value) { key = (key ^ value) * 1099511628211u; };
  for (const long value : {long{plane.Width()}, long{plane.Height()}, long{graphicsRows}, long{columns}, long{at.left},
                           long{at.top}, long{cellWidth_}, long{cellHeight_}}) {
    mix(static_cast<std::uint64_t>(value));
  }
  const std::size_t count = static_cast<std::size_t>(plane.Width()) * static_cast<std::size_t>(plane.Height());
  for (std::size_t i = 0; i < count; ++i) mix(plane.SharedPixel(i));
  if (imageValid_ && imageShown_ && key == imageKey_) return {};
  if (imageShown_ && now - lastImage_ < kImagePeriod) {
    overlayChanged_ = true; // drawn at a later frame
    return {};
  }
  const PlaneSampler sampler(columns, graphicsRows, plane.Width(), plane.Height(), across, down);
  const PlanePicture picture(plane, sampler);
  std::vector<Colour> pixels(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
  for (int y = 0; y < down; ++y) {
    for (int x = 0; x < across; ++x) pixels[static_cast<std::size_t>(y) * across + x] = picture.ColourAt(x, y);
  }
  imageValid_ = imageShown_ = true;
  imageKey_ = key;
  lastImage_ = now;
  return "\x1b[" + std::to_string(at.top + 1) + ";" + std::to_string(at.left + 1) + "H" +
         SixelImage(pixels, across, down);
}

void Face::Render(Clock::time_point now) {
  lastFrame_ = now;
  overlayChanged_ = false;
  surface_.TakeChanged(); // before the picture is read: a later change makes a new frame
  if (grid_.Width() != width_ || grid_.Height() != height_) grid_ = CellGrid(width_, height_);
  // Beside an open debug panel the console takes the rest of the width.
  const bool beside = panelOpen_ && PanelBeside();
  const int consoleWidth = beside ? width_ - kDebugPanelColumns : width_;
  if (beside && (consoleGrid_.Width() != consoleWidth || consoleGrid_.Height() != height_))
    consoleGrid_ = CellGrid(consoleWidth, height_);
  CellGrid& grid = beside ? consoleGrid_ : grid_; // every cell is drawn anew below
  const Screen& screen = session_.screen;
  const ConsolePlacement placement =
      PlaceConsole(consoleWidth, height_, Screen::LoadShared(screen.columns), Screen::LoadShared(screen.rows));
  if (!placement.fits) {
    DrawTooSmall(grid, placement);
  } else {
    DrawConsole(grid, screen, session_.plane, services_.Landscape(), glyphs_, SixelActive());
    switch (overlay_) {
    case Overlay::None:
    case Overlay::SetValue: DrawSoftKeys(grid); break;
    case Overlay::Menu:
      DrawSoftKeys(grid);
      DrawMenu(grid, selected_);
      break;
    case Overlay::Prompt: {
      const std::u16string_view label = promptVerb_ == FileVerb::Save  ? u"Save as: "
                                        : promptVerb_ == FileVerb::Run ? u"Run: "
                                                                       : u"Open: ";
      DrawBottomLine(grid, label, prompt_.Text(), prompt_.Cursor());
      if (!choices_.empty()) {
        constexpr std::size_t kShown = 12;
        std::vector<std::u16string_view> lines{u" Tab "};
        for (std::size_t i = 0; i < choices_.size() && i < kShown; ++i) lines.push_back(choices_[i]);
        if (choices_.size() > kShown) lines.push_back(u"...");
        DrawBox(grid, lines);
      }
      break;
    }
    case Overlay::Confirm:
      DrawQuestion(grid,
                   confirmation_ == Confirmation::Changed ? std::u16string(u"Save changes?")
                                                          : u"Replace " + confirmedPath_ + u"?",
                   confirmation_ == Confirmation::Changed ? u"(s)ave (d)iscard (c)ancel" : u"(y/n)");
      break;
    case Overlay::Message: {
      // In a box over the console, cut into lines at blanks, as a message box shows it.
      DrawSoftKeys(grid);
      const std::vector<std::u16string> wrapped = WrapText(message_, std::max(16, std::min(width_ - 6, 60)));
      std::vector<std::u16string_view> lines{u" voroveZE "};
      lines.insert(lines.end(), wrapped.begin(), wrapped.end());
      lines.push_back(u"");
      lines.push_back(u"[ OK ]");
      DrawBox(grid, lines);
      break;
    }
    case Overlay::About: {
      DrawSoftKeys(grid);
      const std::array<std::u16string_view, 5> lines = {kAboutCaption, u"", kAboutVersion, kAboutNotice,
                                                        u"            [ OK ]"};
      DrawBox(grid, lines);
      break;
    }
    }
  }
  if (panelOpen_) {
    if (beside) {
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < consoleWidth; ++x) grid_.At(x, y) = consoleGrid_.At(x, y);
    }
    const int panelWidth = std::min(kDebugPanelColumns, width_);
    DrawDebugPanel(grid_, width_ - panelWidth, panelWidth, beside ? height_ : height_ - 1,
                   debugger_.Snapshot(kDebugLinesBefore, kDebugLinesAfter, 0, kDebugElements),
                   session_.AtConsolePrompt());
    if (overlay_ == Overlay::SetValue) DrawBottomLine(grid_, u"Set: ", prompt_.Text(), prompt_.Cursor());
  }
  std::string bytes(surface_.TakeBeep() ? "\a" : "");
  bytes += writer_.Update(grid_);
  // After the cells: the cells under the image are blanks the writer leaves alone.
  if (placement.fits && SixelActive()) {
    bytes += PlaneImage(placement, now);
  } else {
    imageValid_ = false; // the too-small line was drawn over it
  }
  if (!bytes.empty() && !WriteAll(mode_.OutputFd(), bytes, QuitAsked)) {
    quit_ = true; // the terminal cannot be written any more
    status_ = 1;
  }
}

} // namespace

FaceOptions OptionsFromEnvironment() {
  FaceOptions options;
  options.colours = Environment("VOROVEZE_TTY_COLOURS");
  options.blink = Environment("VOROVEZE_TTY_BLINK");
  options.keyboard = Environment("VOROVEZE_TTY_KEYBOARD");
  options.glyphs = Environment("VOROVEZE_TTY_GLYPHS");
  options.sixel = Environment("VOROVEZE_TTY_SIXEL");
  return options;
}

int RunTerminalFace(const FaceOptions& options) {
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) {
    std::fputs("voroveze: --tty needs a terminal on standard input and output\n", stderr);
    return 2;
  }
  TerminalMode mode(STDIN_FILENO, STDOUT_FILENO);
  if (!mode.Active()) {
    std::fputs("voroveze: cannot put the terminal into raw mode\n", stderr);
    return 2;
  }
  int status = 0;
  {
    auto face = std::make_unique<Face>(options, mode);
    LoopSignals signals(face->Wake());
    status = face->Run();
  }
  mode.Restore();
  return status;
}

} // namespace vz::terminal
