/*
 * Joins one console session to the page. Calls from the page become typed input or debugger
 * commands on the UI thread, while what the interpreter thread reports is posted to queue_ and
 * handled when the page calls DrainEvents. Actions that replace the program or exit pass through
 * guard_, which can put a question to the page and gets its reply through AnswerChanges. Once End
 * has set ended_, queued events are dropped and typing is refused.
 */
#include "web/web_face.h"

#include <algorithm>
#include <utility>

#include "console/screen_text.h"
#include "console/virtual_keys.h"
#include "files/line_streams.h"
#include "web/debug_json.h"

namespace vz::web {

// The callbacks capture this, so the object must stay at one address. Members are constructed in
// the order the class declares them, whatever the order of this list.
WebFace::WebFace(PageCalls page, BrowserFileSystem& files)
    : page_(std::move(page)),
      queue_([this] { page_.wake(); }),
      port_(
          queue_, [this](bool on) { page_.blinkTimer(on); }, [this] { surface_.Changed(); }),
      files_(files),
      session_(surface_, port_, services_, files_),
      injector_(session_.keyboard),
      guard_(changes_, [this] { page_.askAboutChanges(); }),
      frames_(session_.screen, session_.plane, surface_, services_) {
  // The console is blank in its colours before the page first shows it.
  session_.screen.Clear();
  // On the interpreter thread, as it parks and goes on: only posted.
  debugger_.OnPauseChange([this](bool paused) {
    queue_.Post({UiEvent::Kind::DebugPause, static_cast<unsigned>(paused)});
  });
}

// The interpreter thread posts to queue_, so it is stopped before the members are destroyed.
WebFace::~WebFace() { session_.Stop(); }

void WebFace::DrainEvents() {
  queue_.Drain([this](const UiEvent& event) {
    // Tested for each event, since a Close may sit in the middle of a batch: a Char queued behind
    // it is dropped.
    if (ended_) return; // the interpreter thread is gone; nothing is answered
    switch (event.kind) {
    case UiEvent::Kind::InputRequest: HandleInputRequest(static_cast<InputKind>(event.value)); break;
    case UiEvent::Kind::Char: session_.keyboard.OnChar(static_cast<char16_t>(event.value)); break;
    case UiEvent::Kind::Close: End(); break;
    case UiEvent::Kind::DebugPause: HandleDebugPause(event.value != 0); break;
    }
  });
  NoteConsolePrompt();
}

void WebFace::NoteConsolePrompt() {
  // The page drains at every animation frame: a console line answered there
  // (a run begins) or asked for (it ended) shows in the heading by the next.
  if (ended_) return;
  const bool atConsolePrompt = session_.AtConsolePrompt();
  // The exchange stands first in the condition so that the new state is stored with the panel
  // closed too. Otherwise opening the panel later could be followed by a notice of an old change.
  if (std::exchange(atConsolePrompt_, atConsolePrompt) != atConsolePrompt && panelOpen_) page_.debugChanged();
}

void WebFace::HandleInputRequest(InputKind kind) {
  Keyboard& keyboard = session_.keyboard;
  // This check must precede OnInputRequest, which may type the text it is about. A refusal is only
  // reported: the request is still handled below.
  if (const std::optional<std::u16string> why = injector_.CheckBeforeTyping(session_.screen)) page_.refuse(*why);
  changes_.Note(session_.interpreter); // it waits for this request: its program holds still
  keyboard.OnInputRequest(kind);       // types the type-ahead, if there is any
  guard_.OnInputRequest();
  paste_.TypeLine(keyboard); // the next pasted line, at a line request
}

void WebFace::HandleDebugPause(bool paused) {
  // A breakpoint stops the program with the panel closed too: it opens.
  if (paused && !panelOpen_ && debugger_.Paused()) {
    // TogglePanel tells the page itself, hence the return before the notice below.
    TogglePanel();
    return;
  }
  page_.debugChanged();
}

bool WebFace::DebugKeyDown(const DebugKeyPress& key) {
  if (ended_) return false;
  // F12, tested before panelOpen_ because it must also open a closed panel. With Alt it is not
  // taken.
  if (key.virtualKey == vk::kF1 + 11 && !key.alt) {
    TogglePanel();
    return true;
  }
  if (!panelOpen_) return false;
  const DebugCommand command = DebugCommandOf(key, debugger_, session_.AtConsolePrompt());
  if (command == DebugCommand::kNone) return false;
  Debug(command);
  return true;
}

void WebFace::Press(const DebugButton& button) {
  if (button.panel) {
    TogglePanel();
  } else {
    // Unlike a key, a button's command is carried out with the panel closed too.
    Debug(button.command);
  }
}

void WebFace::TogglePanel() {
  if (ended_) return;
  panelOpen_ = !panelOpen_;
  debugger_.Watch(panelOpen_); // closed, it releases a paused program
  page_.debugChanged();
}

void WebFace::Debug(DebugCommand command) {
  if (ended_) return;
  if (command == DebugCommand::kBreakpoint) {
    if (const std::uint16_t line = BreakpointLine(); line != 0) debugger_.ToggleBreakpoint(line);
  } else {
    // = and typing held back while paused are taken and do nothing: the
    // panel's cells set values.
    PerformDebugCommand(debugger_, command);
  }
  page_.debugChanged();
}

std::uint16_t WebFace::BreakpointLine() {
  const Keyboard& keyboard = session_.keyboard;
  // ActiveKind is asked only while input is active. A line request and any other state are told
  // apart for BreakpointLineOf.
  return BreakpointLineOf(session_.screen, keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line,
                          debugger_);
}

bool WebFace::SetDebugVariable(char16_t name, std::u16string_view value) {
  const std::optional<int> parsed = Debugger::ParseValue(value);
  // The range test guards the cast: code 0x141 would be cut to 0x41 and set the variable A. Text
  // that does not parse stops before the debugger is called.
  const bool set = parsed && name < 0x80 && debugger_.SetVariable(static_cast<char>(name), *parsed);
  page_.debugChanged(); // shows what the program holds, the value set or not
  return set;
}

bool WebFace::SetDebugElement(int index, std::u16string_view value) {
  const std::optional<int> parsed = Debugger::ParseValue(value);
  const bool set = parsed && debugger_.SetElement(index, *parsed);
  page_.debugChanged();
  return set;
}

void WebFace::ShowElementsAround(int index) {
  // Only the position is kept here, with a negative index becoming 0. The next DebugJson passes it
  // to the snapshot.
  elementsAround_ = std::clamp(index, 0, kProgramAreaSize / 2);
  page_.debugChanged();
}

std::u16string WebFace::DebugJson() {
  constexpr int kLinesBefore = 4, kLinesAfter = 6, kElementsShown = 8;
  // The web:: is needed because inside the class the plain name finds this method, not the free
  // function.
  return web::DebugJson(panelOpen_, session_.AtConsolePrompt(),
                        debugger_.Snapshot(kLinesBefore, kLinesAfter, elementsAround_, kElementsShown));
}

void WebFace::Paste(std::u16string_view text) {
  if (ended_) return;
  if (const std::optional<std::u16string> why = paste_.Add(text)) {
    page_.refuse(*why);
    return;
  }
  // A line request may already be waiting, and no new event would come for it, so the first line
  // is tried at once.
  paste_.TypeLine(session_.keyboard);
}

void WebFace::ControlC() {
  // Waiting input gets the cancel code directly. With none active, the break is injected as text
  // and a pending paste is dropped.
  if (session_.keyboard.InputActive()) {
    session_.keyboard.OnChar(kCancelCode);
  } else {
    Break();
  }
}

void WebFace::Break() {
  paste_.Clear(); // a break also ends a paste that is still being typed
  Inject(kBreakText);
}

bool WebFace::Inject(std::u16string_view text) {
  if (ended_) return false;
  // An empty result means the text was accepted; otherwise it holds the reason shown to the user.
  const std::optional<std::u16string> why = injector_.Inject(text);
  if (why) page_.refuse(*why);
  return !why;
}

void WebFace::New() {
  // The action is passed as a function because it may have to wait for the user's answer about
  // unsaved changes.
  guard_.Request([this] { return Inject(kNewText); });
}

bool WebFace::InjectFile(FileVerb verb, std::u16string_view name) {
  // A save replaces nothing in memory, so it skips the guard and its result is known at once.
  if (verb == FileVerb::Save) return InjectFileNow(verb, name);
  // The name is copied because the caller's buffer may be gone when the action runs. The true
  // returned below means the request was taken; a later refusal reaches the page through refuse.
  guard_.Request([this, verb, name = std::u16string(name)] { return InjectFileNow(verb, name); });
  return true;
}

bool WebFace::InjectFileNow(FileVerb verb, std::u16string_view name) {
  // Tested here, not at the request, since the session can end while the question is open.
  if (ended_) return false;
  const std::optional<std::u16string> why = injector_.InjectFile(verb, name, true);
  if (why) page_.refuse(*why);
  return !why;
}

void WebFace::AnswerChanges(ChangesAnswer answer) {
  if (!guard_.Asking()) return;
  switch (answer) {
  case ChangesAnswer::Save:
    // Without a file name, or when the save is refused, the answer becomes Cancel, so the program
    // is not replaced unsaved. Saved means here that the save command was accepted.
    guard_.Respond(HasFileName() && Inject(kSaveText) ? ReplaceGuard::Answer::Saved : ReplaceGuard::Answer::Cancel);
    break;
  case ChangesAnswer::SavedAs: guard_.Respond(ReplaceGuard::Answer::Saved); break;
  case ChangesAnswer::Discard: guard_.Respond(ReplaceGuard::Answer::Discard); break;
  case ChangesAnswer::Cancel: guard_.Respond(ReplaceGuard::Answer::Cancel); break;
  }
}

namespace {

// Looks at the first character alone, so a line with a space before its number does not count.
bool NumberedLine(std::u16string_view line) { return !line.empty() && line.front() >= u'0' && line.front() <= u'9'; }

} // namespace

std::optional<std::u16string> WebFace::Listing() {
  const Keyboard& keyboard = session_.keyboard;
  // While a line is awaited the interpreter thread stands still, so its program can be read from
  // this thread.
  if (ended_ || !keyboard.InputActive() || keyboard.ActiveKind() != InputKind::Line) return std::nullopt;
  TextStream sink;
  if (!session_.interpreter.ListLines(&sink, 0, 0xFFFF)) return std::nullopt;
  // Without the move the text would be copied, because a member of a local is not moved on return
  // by itself.
  return std::move(sink.text);
}

int WebFace::OpenShared(std::u16string_view text) {
  if (ended_) return 0;
  std::u16string lines;
  int leftOut = 0;
  while (!text.empty()) {
    // Either character ends a line. With "10 A\r\n20 B" the cut at \r leaves an empty line before
    // \n, which is skipped and not counted.
    const std::size_t end = text.find_first_of(u"\r\n");
    std::u16string_view line = text.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0, nothing would be removed and the loop would
    // not end.
    text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (!NumberedLine(line)) {
      ++leftOut;
      continue;
    }
    lines.append(line);
    lines.push_back(u'\n');
  }
  lines.append(u"list\n");
  guard_.Request([this, lines = std::move(lines)] {
    paste_.Clear();
    // The lines are queued before the new command is typed, so a text too much for the paste
    // leaves the current program alone. They are then typed one at a time as HandleInputRequest
    // meets line requests.
    if (const std::optional<std::u16string> why = paste_.Add(lines)) {
      page_.refuse(*why);
      return false;
    }
    return Inject(kNewText);
  });
  // The count is returned whatever becomes of the request, even while the question is still open.
  return leftOut;
}

void WebFace::Exit() {
  guard_.Request([this] {
    ExitNow();
    return true;
  });
}

void WebFace::ExitNow() {
  if (ended_) return;
  // The order matters: Stop joins the interpreter thread, which could not finish while it waited
  // for a save.
  files_.Cancel(); // a save waiting for the page's store gives up
  session_.Stop(); // stops the interpreter wherever it is and joins its thread
  End();
}

void WebFace::End() {
  // Both a Close event and ExitNow lead here; the flag lets the page hear of the end once.
  if (ended_) return;
  ended_ = true;
  page_.blinkTimer(false);
  session_.screen.blinkOn = false;
  surface_.Changed();
  page_.ended();
}

bool WebFace::Select(int fromX, int fromY, int toX, int toY) {
  int fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
  selectionFirst_ = 0;
  // Last below first is the empty selection. It stays so when either point is outside the text or
  // both are in one cell, so a plain click clears an earlier selection.
  selectionLast_ = -1;
  if (frames_.CellAt(fromX, fromY, fromColumn, fromRow) && frames_.CellAt(toX, toY, toColumn, toRow)) {
    const int from = fromRow * kMaxScreenSize + fromColumn;
    const int to = toRow * kMaxScreenSize + toColumn;
    if (from != to) {
      // Ordering the two positions lets a drag run backwards, from bottom right to top left.
      selectionFirst_ = std::min(from, to);
      selectionLast_ = std::max(from, to);
    }
  }
  frames_.SetSelection(selectionFirst_, selectionLast_);
  return selectionLast_ >= selectionFirst_;
}

std::u16string WebFace::SelectedText() const {
  return vz::SelectedText(session_.screen, selectionFirst_, selectionLast_);
}

FaceState WebFace::State() const {
  // The session may have finished before its Close event is drained, so both are asked.
  if (ended_ || session_.Finished()) return FaceState::Ended;
  const Keyboard& keyboard = session_.keyboard;
  if (!keyboard.InputActive()) return FaceState::Running;
  switch (keyboard.ActiveKind()) {
  case InputKind::Line: return FaceState::WaitingLine;
  case InputKind::Char: return FaceState::WaitingChar;
  case InputKind::Key: return FaceState::WaitingKey;
  }
  return FaceState::Running;
}

std::u16string WebFace::ScreenText() const {
  const Screen& screen = session_.screen;
  std::u16string text;
  for (int row = 0; row < screen.rows; ++row) {
    const auto cell = [&screen, row](int column) {
      return Screen::LoadShared(screen.cellChar[static_cast<std::size_t>(Screen::CellIndex(column, row))]);
    };
    // Trailing empty cells and spaces are cut: H, I, 0, space gives width 2, and a blank row gives
    // just its line break. An empty cell further left becomes a space below, which keeps the
    // columns in place.
    int width = screen.columns;
    while (width > 0 && (cell(width - 1) == 0 || cell(width - 1) == u' ')) --width;
    for (int column = 0; column < width; ++column) text.push_back(cell(column) == 0 ? u' ' : cell(column));
    text.push_back(u'\n');
  }
  return text;
}

Colour WebFace::Pixel(int x, int y) {
  GraphicsPlane& plane = session_.plane;
  // Held over both the bounds test and the read, so the plane's size cannot change between them.
  const auto lock = plane.Lock();
  if (!plane.IsOpen() || x < 0 || y < 0 || x >= plane.Width() || y >= plane.Height()) return kInvalidColour;
  // Pixels lie row by row: at width 100, x 5 and y 2 give index 205.
  return plane.SharedPixel(static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.Width()) +
                           static_cast<std::size_t>(x));
}

} // namespace vz::web
