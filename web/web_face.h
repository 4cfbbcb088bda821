// The web face: one session of voroveZE in a browser page. The browser's main
// thread is the UI thread (keyboard logic, painting, the menu's commands); the
// interpreter runs on the session's thread, a Worker over shared memory. What
// the interpreter posts waits in the UI queue until the page's event loop
// drains it (DrainEvents), never inside the call that posted it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "control/debugger.h"
#include "control/menu_command.h"
#include "control/paste_lines.h"
#include "control/replace_guard.h"
#include "control/session.h"
#include "control/unsaved_changes.h"
#include "web/browser_file_system.h"
#include "web/debug_buttons.h"
#include "web/frame.h"
#include "web/ui_queue.h"
#include "web/web_port.h"
#include "web/web_services.h"
#include "web/web_surface.h"

namespace vz::web {

// What the page shows as the session's state (window.voroveze.state()).
enum class FaceState { WaitingLine, WaitingChar, WaitingKey, Running, Ended };

// What the page does for the face: each is called on the UI thread.
struct PageCalls {
  std::function<void()> wake;                      // drain soon, from the event loop; any thread
  std::function<void(bool)> blinkTimer;            // start or stop the 500 ms blink
  std::function<void(std::u16string_view)> refuse; // show why a command was not carried out
  std::function<void()> askAboutChanges;           // Save, Discard or Cancel? answered by AnswerChanges
  std::function<void()> ended;                     // the session has ended
  std::function<void()> debugChanged;              // the debug panel is to be shown anew
};

class WebFace {
public:
  WebFace(PageCalls page, BrowserFileSystem& files);
  ~WebFace();
  WebFace(const WebFace&) = delete;
  WebFace& operator=(const WebFace&) = delete;

  void Start() { session_.Start(); }

  // The page's event loop: handles what was posted, in order.
  void DrainEvents();

  // The page's keyboard, as the window's: the held-key table, a key-down for
  // the keyboard logic, and a typed character.
  void SetKeyHeld(int virtualKey, bool down) { services_.Press(virtualKey, down); }
  void ReleaseAllKeys() { services_.ReleaseAll(); }
  void KeyDown(int virtualKey) { session_.keyboard.OnKeyDown(virtualKey); }
  void Char(char16_t unit) { session_.keyboard.OnChar(unit); }
  // Ctrl+C: the cancel code while input is requested, BREAK while a program runs.
  void ControlC();
  void BlinkTick() { session_.keyboard.BlinkTick(); }
  // A click or tap at a point of the client: at a line request the cursor goes
  // to the cell there.
  void PointAt(int x, int y) {
    int column = 0, row = 0;
    if (frames_.CellAt(x, y, column, row)) session_.keyboard.PointAt(column, row);
  }
  // A drag over the console from one point of the client to another selects
  // the cells between, in reading order; a drag that ends on its first cell
  // selects nothing. Whether anything is selected.
  bool Select(int fromX, int fromY, int toX, int toY);
  void ClearSelection() { Select(-1, -1, -1, -1); }
  // The selected text as the window copies it (console/screen_text.h).
  std::u16string SelectedText() const;

  // The soft keys and the menu's commands.
  void Break();
  // New, and Open and Run of a stored program, replace the program: a changed
  // one is asked about first (ReplaceGuard).
  void New();
  // Whether the command was taken (a save is typed at once, the others may
  // wait for the question).
  bool InjectFile(FileVerb verb, std::u16string_view name);
  bool Inject(std::u16string_view text);
  // The answer to the question about a changed program.
  enum class ChangesAnswer { Save, Discard, Cancel, SavedAs };
  void AnswerChanges(ChangesAnswer answer);
  // Whether the program differs from what was last loaded or saved, and the
  // name a plain save writes to (empty without one).
  bool Changed() const { return changes_.Changed(); }
  bool HasFileName() const { return !changes_.FileName().empty(); }
  void Paste(std::u16string_view text);
  // The program as listed, for a link that shares it; only while the
  // interpreter waits for a line (its program holds still), else nothing.
  std::optional<std::u16string> Listing();
  // A shared program: its numbered lines are typed after `new`, then `list`;
  // any other line is left out, so that a link can store lines and nothing
  // else. How many lines were left out.
  int OpenShared(std::u16string_view text);
  // Exit: stops the interpreter and joins its thread, after the question
  // about a changed program.
  void Exit();

  // The debug panel. A key-down is first offered to it: F12 always opens or
  // closes it; while it is open the other keys follow every face's rule
  // (control/debug_keys.h). True when the key was the panel's: the page then
  // keeps it from the browser and the console. A button (web/debug_buttons.h)
  // does what its key does, whatever the state. While the program is paused a
  // variable (A-Z, a-z) or an element of @ is set to a value as typed. A stop
  // opens the panel; every change of what it shows calls the page's
  // debugChanged, the heading's too (the console's own line asked for or not).
  bool DebugKeyDown(const DebugKeyPress& key);
  void Press(const DebugButton& button);
  void TogglePanel();
  void Debug(DebugCommand command);
  bool SetDebugVariable(char16_t name, std::u16string_view value);
  bool SetDebugElement(int index, std::u16string_view value);
  // The stretch of @ shown is centred on `index`.
  void ShowElementsAround(int index);
  bool DebugPanelOpen() const { return panelOpen_; }
  // What the panel shows (web/debug_json.h).
  std::u16string DebugJson();

  FaceState State() const;
  const FrameRecord& Frame() { return frames_.Build(); }
  void RepaintAll() { frames_.RepaintAll(); }
  // The console as `--batch --screen` writes it, in UTF-16.
  std::u16string ScreenText() const;
  // The plane's pixel as 0x00BBGGRR, or the invalid colour outside it.
  Colour Pixel(int x, int y);

private:
  void HandleInputRequest(InputKind kind);
  void HandleDebugPause(bool paused);
  void NoteConsolePrompt();
  std::uint16_t BreakpointLine();
  bool InjectFileNow(FileVerb verb, std::u16string_view name);
  void ExitNow();
  void End();

  PageCalls page_;
  UiQueue queue_;
  WebPort port_;
  WebSurface surface_;
  WebServices services_;
  BrowserFileSystem& files_;
  Session session_;
  CommandInjector injector_;
  PasteLines paste_;
  UnsavedChanges changes_;
  ReplaceGuard guard_;
  FrameBuilder frames_;
  // Watches the interpreter from before its thread starts; the session's
  // thread is joined (by Exit, or by ~WebFace) before it goes.
  Debugger debugger_{session_.interpreter};
  bool panelOpen_ = false;
  bool atConsolePrompt_ = false; // as the panel last heard of it
  int elementsAround_ = 0;
  bool ended_ = false;
  int selectionFirst_ = 0;
  int selectionLast_ = -1;
};

} // namespace vz::web
