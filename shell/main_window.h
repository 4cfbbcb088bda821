// The main window: the console view with the soft-key bar below it, one
// Session of the core behind them, the MENU popup, the file dialogs and the
// About dialog. Routes the core's posted messages (input requests, the cancel
// character, close) to the keyboard logic in the order they were posted, runs
// the blink timer, repaints what the surface recorded, types pasted and
// scripted input, and stops the interpreter thread cleanly when it closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QBasicTimer>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "control/debugger.h"
#include "control/key_stream.h"
#include "control/paste_lines.h"
#include "control/replace_guard.h"
#include "control/session.h"
#include "control/unsaved_changes.h"
#include "platform/posix_file_system.h"
#include "shell/commands.h"
#include "shell/console_font.h"
#include "shell/console_view.h"
#include "shell/debug_panel.h"
#include "shell/single_instance.h"
#include "shell/window_memory.h"
#include "shell/window_port.h"
#include "shell/window_services.h"
#include "shell/window_surface.h"

namespace vz::shell {

inline constexpr char16_t kWindowTitle[] = u"voroveZE";
inline constexpr char16_t kBreakCaption[] = u"BREAK";
inline constexpr char16_t kMenuCaption[] = u"MENU";

// The largest size not above `wanted` whose window, with a frame of `frame`
// around it, fits an available screen area of `available`.
QSize FitIntoScreen(QSize wanted, QSize available, QSize frame);

class MainWindow final : public QWidget {
  Q_OBJECT
public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The console: banner and OK. With a file, `run "FILE"` is typed at the first
  // prompt, as if the user had typed it.
  void Start(std::optional<std::u16string> file = std::nullopt);

  // Scripted input: the stream answers every request; when a request finds it
  // exhausted (or the interpreter ends), `finished` runs once, on the UI thread.
  void SetKeyStream(std::unique_ptr<KeyStream> stream, std::function<void()> finished);

  // The menu and soft-key commands, as the user chooses them.
  void RunCommand(Command command);
  // Types text as a paste does: a line per line request.
  void Paste(std::u16string_view text);
  // Turns the console between portrait (false) and landscape (true): at once,
  // or at the end of the frame when the window turned within it (the last
  // orientation asked for is the one shown).
  void Turn(bool landscape);
  // Enlarges the console by a whole factor (1: the handheld's layout), sizing
  // the window to it; a factor the screen cannot hold is refused with a beep.
  void SetZoom(int factor);
  // Copies the text selected in the console to the clipboard.
  void CopySelection();
  // Closes without asking about a changed program (the scripted and the
  // program's own ends of the session).
  void CloseWithoutAsking();
  // Whether the program differs from what was last loaded or saved (as of the
  // interpreter's last request for input). The commands that would replace
  // such a program (New, Open, Run..., a drop, a hand-over, Exit and closing)
  // ask first: Save, Discard or Cancel.
  bool ProgramChanged() const { return changes_.Changed(); }
  // Keeps the window's place, its console's size, the zoom and the recent files
  // in `memory`, which outlives the window: restores them now, before the
  // window is first shown, notes each file loaded or saved, and saves the
  // placement when the window closes.
  void Remember(WindowMemory& memory);
  // Comes to the front (a second start asked for it).
  void Activate();
  // Answers later starts: they bring this window to the front, and a file they
  // hand over is run as the menu's Run runs it.
  void ListenTo(SingleInstance& instance);

  Session& GetSession() { return session_; }
  ConsoleView* View() const { return view_; }
  WindowSurface& Surface() { return surface_; }
  const WindowServices& Services() const { return services_; }
  QMenu* Menu() const { return menu_; }
  QMenu* RecentMenu() const { return recentMenu_; }
  QPushButton* BreakButton() const { return breakButton_; }
  QPushButton* MenuButton() const { return menuButton_; }
  bool BlinkTimerActive() const { return blink_.isActive(); }
  Debugger& GetDebugger() { return debugger_; }
  DebugPanel* Panel() const { return debugPanel_; }
  // Opens the debug panel right of the console (the window grows by its width,
  // as far as the screen holds it), or closes it (a paused program goes on).
  void ToggleDebugPanel();

signals:
  // The interpreter has asked for input and the UI side is now waiting for it.
  void InputRequested(vz::InputKind kind);
  // A command was not carried out; a message box tells the user why.
  void CommandRefused(const QString& why);

protected:
  bool event(QEvent* event) override;
  // The debug keys, before the console sees them: F12 always opens or closes the
  // panel; while it is open F5, F8 (with Shift, Ctrl), F9 and, while paused, c s o u b.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void HandlePortEvent(const PortEvent& event);
  bool HandleDebugKey(const QKeyEvent& key);
  // The line F9 marks: the listed line under the cursor at a console line
  // request, else the line the panel shows (0: none).
  std::uint16_t BreakpointLine();
  void TurnNow();
  void HandleInputRequest(InputKind kind);
  void Flush(DirtySet dirty);
  // Each types a command for the interpreter; false when it was refused.
  bool Inject(std::u16string_view text);
  bool InjectFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst);
  void Refuse(std::u16string_view why);
  void PromptOpenFile(FileVerb verb);
  bool PromptSaveFile();
  // A command that replaces the program runs through the guard's question.
  void ReplaceProgram(FileVerb verb, std::u16string_view path);
  void AskAboutChanges();
  void ShowAbout();
  void PasteClipboard(bool selection);
  void BuildMenu();
  void NoteRecentFile();
  void FillRecentMenu();
  void SavePlacement();
  // The file dialogs open in the folder of the latest recent file.
  void StartInRecentFolder(QFileDialog& dialog) const;
  QSize FrameAllowance() const;
  void StopSession();
  void NoteProgramState();
  void FinishStream();

  ConsoleFont font_;
  WindowServices services_;
  WindowSurface surface_;
  WindowPort port_;
  platform::PosixFileSystem files_;
  Session session_;
  Debugger debugger_{session_.interpreter}; // before the interpreter thread starts
  ConsoleView* view_ = nullptr;
  DebugPanel* debugPanel_ = nullptr;
  QPushButton* breakButton_ = nullptr;
  QPushButton* menuButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QWidget* bar_ = nullptr;
  WindowMemory* memory_ = nullptr;
  QString notedFile_;      // the file name last noted among the recent files
  bool landscape_ = false; // the orientation the program turned the console to
  QBasicTimer blink_;
  QBasicTimer turnFrame_;    // runs for a frame after each turn
  bool turnWaiting_ = false; // a turn was asked for within that frame
  bool wantedLandscape_ = false;
  PasteLines paste_;
  std::unique_ptr<KeyStream> stream_;
  std::function<void()> streamFinished_;
  bool stopped_ = false;
  bool fitted_ = false; // the first show has fitted the window into its screen
  bool closeConfirmed_ = false;
  UnsavedChanges changes_; // as of the interpreter's last request for input
  ReplaceGuard guard_{changes_, [this] { AskAboutChanges(); }};

  // Types the menu's commands; a file command is checked against the console when typed.
  CommandInjector injector_{session_.keyboard}; // after session_, whose keyboard it types into
};

} // namespace vz::shell
