#include "shell/main_window.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QMessageBox>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/debug_keys.h"
#include "shell/about_dialog.h"
#include "shell/app_icon.h"
#include "shell/key_map.h"
#include "shell/qt_text.h"
#include "shell/thread_handoff.h"

namespace vz::shell {

namespace {

constexpr int kBlinkPeriodMs = 500;
constexpr int kFrameMs = 16; // the window turns at most once in this time

const QStringList& ProgramFilters() {
  static const QStringList filters{QStringLiteral("All (*)"), QStringLiteral("Quelmo (*.QM *.qm)")};
  return filters;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), font_(LoadConsoleFont()), session_(surface_, port_, services_, files_) {
  // The console is blank in its colours before the window first shows it.
  session_.screen.Clear();
  setWindowTitle(QString::fromUtf16(kWindowTitle));
  setWindowIcon(AppIcon());
  setAttribute(Qt::WA_DeleteOnClose, false);

  view_ = new ConsoleView(font_, session_, services_, this);
  auto* bar = new QWidget(this);
  bar_ = bar;
  bar->setObjectName(QStringLiteral("softKeyBar"));
  breakButton_ = new QPushButton(QString::fromUtf16(kBreakCaption), bar);
  menuButton_ = new QPushButton(QString::fromUtf16(kMenuCaption), bar);
  for (QPushButton* button : {breakButton_, menuButton_}) {
    button->setFocusPolicy(Qt::NoFocus); // the keys stay with the console
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  barLayout->addWidget(breakButton_);
  barLayout->addWidget(menuButton_);
  auto* console = new QVBoxLayout;
  console->setContentsMargins(0, 0, 0, 0);
  console->setSpacing(0);
  console->addWidget(view_, 1);
  console->addWidget(bar, 0);
  debugPanel_ = new DebugPanel(debugger_, this);
  debugPanel_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(console, 1);
  layout->addWidget(debugPanel_, 0);
  view_->installEventFilter(this);
  // A breakpoint stops the program with the panel closed too: it opens to show where.
  connect(debugPanel_, &DebugPanel::Paused, this, [this] {
    if (!debugPanel_->isVisible()) ToggleDebugPanel();
  });

  BuildMenu();
  menuButton_->setMenu(menu_);
  connect(breakButton_, &QPushButton::clicked, this, [this] { RunCommand(Command::Break); });
  connect(view_, &ConsoleView::AcceleratorPressed, this, [this](Accelerator accelerator) {
    switch (accelerator) {
    case Accelerator::About: RunCommand(Command::About); break;
    case Accelerator::Exit: RunCommand(Command::Exit); break;
    case Accelerator::Paste: PasteClipboard(false); break;
    case Accelerator::Break: RunCommand(Command::Break); break;
    case Accelerator::Menu: menuButton_->showMenu(); break;
    case Accelerator::ZoomIn: SetZoom(view_->Zoom() + 1); break;
    case Accelerator::ZoomOut: SetZoom(view_->Zoom() - 1); break;
    case Accelerator::ZoomReset: SetZoom(1); break;
    case Accelerator::Copy: CopySelection(); break;
    case Accelerator::New: RunCommand(Command::New); break;
    case Accelerator::Open: RunCommand(Command::Open); break;
    case Accelerator::Save: RunCommand(Command::Save); break;
    case Accelerator::None: break;
    }
  });
  connect(view_, &ConsoleView::SelectionPasteRequested, this, [this] { PasteClipboard(true); });
  connect(view_, &ConsoleView::TextSelected, this, [](const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
  });
  connect(view_, &ConsoleView::FileDropped, this,
          [this](const QString& path) { ReplaceProgram(FileVerb::Load, ToU16(path)); });

  surface_.Connect(this, [this](DirtySet dirty) { Flush(dirty); });
  port_.Connect(
      this, PortHandlers{
                [this] { blink_.start(kBlinkPeriodMs, this); },
                [this] { blink_.stop(); },
                [this](int column, int row) { view_->repaint(view_->Painter().CellRect(view_->size(), column, row)); },
            });
  services_.Connect(this, [this](bool rotated) { Turn(rotated); });

  view_->setFocus();
  // The console's own size with the bar below it, as far as the screen holds it.
  const QSize wanted(kClientWidth, kClientHeight + bar->sizeHint().height());
  const QScreen* shownOn = screen();
  resize(shownOn != nullptr ? FitIntoScreen(wanted, shownOn->availableGeometry().size(), FrameAllowance()) : wanted);
}

QSize MainWindow::FrameAllowance() const {
  // The window manager's frame is not known before the window is shown: the
  // style's title bar and frame stand in for it.
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  return QSize(2 * frame, title + 2 * frame);
}

// Fits the window to the screen at the first show only; later shows, such as those from Activate,
// leave the size and place the user has chosen.
void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (fitted_) return;
  fitted_ = true;
  // Now that the frame is known, the whole window, frame and all, goes inside
  // the screen's available area.
  const QScreen* shownOn = screen();
  if (shownOn == nullptr) return;
  const QRect available = shownOn->availableGeometry();
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize fitted = FitIntoScreen(size(), available.size(), frame);
  if (fitted != size()) resize(fitted);
  QRect outer = frameGeometry();
  outer.setSize(fitted + frame);
  if (!available.contains(outer)) {
    // QRect's right() is left + width - 1, hence the + 1. On an area from 0 to 1279, an outer
    // width of 500 may start at 1280 - 500 = 780 at most.
    const int left = std::clamp(outer.left(), available.left(), available.right() + 1 - outer.width());
    const int top = std::clamp(outer.top(), available.top(), available.bottom() + 1 - outer.height());
    move(left, top);
  }
}

// Cuts each dimension separately to what the frame leaves free. With 1280 by 720 available and a
// frame of 8 by 32, a wanted 800 by 900 becomes 800 by 688. The floor of 1 by 1 keeps the room
// positive when the frame is larger than the area.
QSize FitIntoScreen(QSize wanted, QSize available, QSize frame) {
  const QSize room = (available - frame).expandedTo(QSize(1, 1));
  return wanted.boundedTo(room);
}

MainWindow::~MainWindow() {
  StopSession();
  // The panel reads the debugger, a member that goes before the base class
  // would delete the panel.
  delete debugPanel_;
  debugPanel_ = nullptr;
  // The view uses the members below; it goes first, while they still exist
  // (the base class would delete it only after them, sending it focus events).
  delete view_;
  view_ = nullptr;
}

void MainWindow::BuildMenu() {
  menu_ = new QMenu(QString::fromUtf16(kMenuCaption), this);
  // The keys are shown beside the entries; the console view gives them their
  // meaning (AcceleratorFor), so they act only while the menu itself is open.
  const auto add = [this](QMenu* menu, const QString& text, Command command, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text, this, [this, command] { RunCommand(command); });
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
  };
  add(menu_, QStringLiteral("About..."), Command::About, QKeySequence(Qt::CTRL | Qt::Key_A));
  QMenu* file = menu_->addMenu(QStringLiteral("File"));
  add(file, QStringLiteral("New"), Command::New, QKeySequence(Qt::CTRL | Qt::Key_N));
  add(file, QStringLiteral("Open"), Command::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
  add(file, QStringLiteral("Save"), Command::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
  add(file, QStringLiteral("Save As..."), Command::SaveAs);
  recentMenu_ = file->addMenu(QStringLiteral("Open Recent"));
  recentMenu_->menuAction()->setVisible(false); // until there are files to offer
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  add(menu_, QStringLiteral("Run..."), Command::RunFile);
  add(menu_, QStringLiteral("Debug"), Command::Debug, QKeySequence(Qt::Key_F12));
  add(menu_, QStringLiteral("Exit"), Command::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainWindow::Remember(WindowMemory& memory) {
  memory_ = &memory;
  FillRecentMenu();
  const std::optional<WindowMemory::Placement> placement = memory.LoadPlacement();
  if (!placement) return;
  // The console as it was, at least as large as its zoom needs; the first show
  // fits it into the screen.
  const QSize client = placement->client.expandedTo(view_->Painter().TextSize() * placement->zoom);
  resize(client + QSize(0, bar_->sizeHint().height()));
  // Back where it stood, if that is on a screen there is now.
  for (const QScreen* candidate : QGuiApplication::screens()) {
    if (candidate->availableGeometry().contains(placement->position)) {
      move(placement->position);
      break;
    }
  }
}

void MainWindow::SavePlacement() {
  if (memory_ == nullptr || isMaximized() || isFullScreen() || isMinimized()) return;
  QSize client = view_->size();
  if (landscape_) client.transpose(); // the next session starts in portrait
  memory_->SavePlacement({pos(), client, view_->Zoom()});
}

void MainWindow::NoteRecentFile() {
  // The interpreter waits for this request: its file name holds still.
  const QString name = ToQString(session_.interpreter.CurrentFileName());
  if (memory_ == nullptr || name == notedFile_) return;
  notedFile_ = name;
  if (!name.isEmpty()) {
    memory_->NoteFile(name);
    FillRecentMenu();
  }
}

void MainWindow::FillRecentMenu() {
  recentMenu_->clear();
  const QStringList files = memory_ != nullptr ? memory_->RecentFiles() : QStringList();
  for (const QString& path : files) {
    // Opened as Open opens what its dialog chose: a load typed for the user.
    recentMenu_->addAction(QDir::toNativeSeparators(path), this,
                           [this, path] { ReplaceProgram(FileVerb::Load, ToU16(QDir::toNativeSeparators(path))); });
  }
  recentMenu_->menuAction()->setVisible(!files.isEmpty());
}

void MainWindow::Start(std::optional<std::u16string> file) {
  session_.Start();
  // Only here is clearFirst false: the session has just started and the user has typed nothing
  // yet.
  if (file) InjectFileCommand(FileVerb::Run, *file, false);
}

void MainWindow::ListenTo(SingleInstance& instance) {
  connect(&instance, &SingleInstance::ActivationRequested, this, &MainWindow::Activate);
  connect(&instance, &SingleInstance::FileHandedOver, this, [this](const QString& path) {
    Activate();
    ReplaceProgram(FileVerb::Run, ToU16(path)); // as the menu's Run types it
  });
}

// Has to come before Start, as a request that finds no stream is left to the user. While a stream
// is set, closing asks no question.
void MainWindow::SetKeyStream(std::unique_ptr<KeyStream> stream, std::function<void()> finished) {
  stream_ = std::move(stream);
  streamFinished_ = std::move(finished);
}

bool MainWindow::event(QEvent* event) {
  // Any event may be a message the interpreter thread posted through the port.
  handoff::Acquired(&port_);
  if (event->type() == PortEvent::EventType()) {
    HandlePortEvent(static_cast<const PortEvent&>(*event));
    return true;
  }
  return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress && HandleDebugKey(static_cast<const QKeyEvent&>(*event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::HandleDebugKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_F12) {
    ToggleDebugPanel();
    return true;
  }
  if (!debugPanel_->isVisible()) return false;
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  const std::u16string text = key.text().toStdU16String();
  const DebugKeyPress press{VirtualKey(key.key(), modifiers).value_or(0), (modifiers & Qt::ShiftModifier) != 0,
                            (modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::AltModifier) != 0, text};
  switch (const DebugCommand command = DebugCommandOf(press, debugger_, session_.AtConsolePrompt())) {
  case DebugCommand::kNone: return false;
  case DebugCommand::kBreakpoint:
    if (const std::uint16_t line = BreakpointLine(); line != 0) debugger_.ToggleBreakpoint(line);
    debugPanel_->Refresh();
    return true;
  default: PerformDebugCommand(debugger_, command); return true; // = and held typing: taken
  }
}

std::uint16_t MainWindow::BreakpointLine() {
  const Keyboard& keyboard = session_.keyboard;
  return BreakpointLineOf(session_.screen, keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line,
                          debugger_);
}

void MainWindow::ToggleDebugPanel() {
  const bool open = !debugPanel_->isVisible();
  debugger_.Watch(open);
  const int grow = open ? kDebugPanelWidth : -kDebugPanelWidth;
  debugPanel_->setVisible(open);
  debugPanel_->Refresh();
  if (isMaximized() || isFullScreen()) return;
  const QSize wanted(width() + grow, height());
  const QScreen* shownOn = screen();
  resize(shownOn != nullptr ? FitIntoScreen(wanted, shownOn->availableGeometry().size(), FrameAllowance()) : wanted);
}

void MainWindow::HandlePortEvent(const PortEvent& event) {
  if (stopped_) return; // the interpreter thread is gone; nothing is answered
  switch (event.PortKind()) {
  case PortEvent::Kind::InputRequest: HandleInputRequest(static_cast<InputKind>(event.Value())); break;
  case PortEvent::Kind::Char: session_.keyboard.OnChar(static_cast<char16_t>(event.Value())); break;
  case PortEvent::Kind::Close:
    // With a stream, a program that ends by itself also finishes the run, so the callback still
    // gets its turn before the window closes.
    if (stream_) {
      FinishStream();
    } else {
      CloseWithoutAsking(); // the program ended the session itself
    }
    break;
  }
}

void MainWindow::HandleInputRequest(InputKind kind) {
  Keyboard& keyboard = session_.keyboard;
  if (const std::optional<std::u16string> why = injector_.CheckBeforeTyping(session_.screen)) Refuse(*why);
  NoteProgramState();
  NoteRecentFile();
  keyboard.OnInputRequest(kind); // types the type-ahead, if there is any
  guard_.OnInputRequest();
  debugPanel_->SetAtConsolePrompt(session_.AtConsolePrompt());
  if (!keyboard.InputActive()) return;
  if (stream_) {
    if (!AnswerFromStream(*stream_, keyboard)) FinishStream();
    return;
  }
  if (paste_.TypeLine(keyboard)) return;
  emit InputRequested(kind);
}

void MainWindow::Paste(std::u16string_view text) {
  if (const std::optional<std::u16string> why = paste_.Add(text)) {
    Refuse(*why);
    return;
  }
  paste_.TypeLine(session_.keyboard);
}

void MainWindow::PasteClipboard(bool selection) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString text;
  if (selection && clipboard->supportsSelection()) text = clipboard->text(QClipboard::Selection);
  if (text.isEmpty()) text = clipboard->text(QClipboard::Clipboard);
  if (!text.isEmpty()) Paste(ToU16(text));
}

void MainWindow::Flush(DirtySet dirty) {
  // A console line answered shows on the console first: the run it starts is
  // seen here (the request's end has no event of its own).
  if (debugPanel_ != nullptr) debugPanel_->SetAtConsolePrompt(session_.AtConsolePrompt());
  if (dirty.Has(DirtySet::kBeep)) QApplication::beep();
  if (dirty.Has(DirtySet::kComposition) && view_->hasFocus()) {
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
  }
  if (dirty.Has(DirtySet::kAll)) {
    view_->update();
    return;
  }
  const QSize client = view_->size();
  QRegion region;
  const std::uint64_t rows = dirty.bits & DirtySet::kRowMask;
  for (int row = 0; row < kMaxScreenSize;) {
    if (!((rows >> row) & 1)) {
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < kMaxScreenSize && ((rows >> (last + 1)) & 1)) ++last;
    region += view_->Painter().RowsRect(client, row, last);
    row = last + 1;
  }
  if (dirty.Has(DirtySet::kGraphics)) region += view_->Painter().GraphicsRect(client);
  if (!region.isEmpty()) view_->update(region);
}

void MainWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() == turnFrame_.timerId()) {
    turnFrame_.stop();
    if (std::exchange(turnWaiting_, false)) TurnNow();
    return;
  }
  if (event->timerId() != blink_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  if (session_.keyboard.InputActive()) session_.keyboard.BlinkTick();
}

bool MainWindow::Inject(std::u16string_view text) {
  if (stopped_) return false; // the interpreter thread is gone; nothing would be typed
  const std::optional<std::u16string> why = injector_.Inject(text);
  if (why) Refuse(*why);
  return !why;
}

bool MainWindow::InjectFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst) {
  if (stopped_) return false;
  const std::optional<std::u16string> why = injector_.InjectFile(verb, path, clearFirst);
  if (why) Refuse(*why);
  return !why;
}

void MainWindow::ReplaceProgram(FileVerb verb, std::u16string_view path) {
  guard_.Request([this, verb, path = std::u16string(path)] { return InjectFileCommand(verb, path, true); });
}

void MainWindow::AskAboutChanges() {
  auto* box =
      new QMessageBox(QMessageBox::Question, QString::fromUtf16(kWindowTitle),
                      QStringLiteral("The program has been changed since it was last saved or loaded. Save it first?"),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box->setObjectName(QStringLiteral("changedProgram"));
  box->setDefaultButton(QMessageBox::Save);
  box->setEscapeButton(QMessageBox::Cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box] {
    switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Save: {
      // To the file last loaded or saved; without one, through Save As.
      const bool saving = changes_.FileName().empty() ? PromptSaveFile() : Inject(kSaveText);
      guard_.Respond(saving ? ReplaceGuard::Answer::Saved : ReplaceGuard::Answer::Cancel);
      break;
    }
    case QMessageBox::Discard: guard_.Respond(ReplaceGuard::Answer::Discard); break;
    default: guard_.Respond(ReplaceGuard::Answer::Cancel); break;
    }
  });
  box->open(); // the window goes on (the interpreter, hand-overs) while it asks
}

void MainWindow::Refuse(std::u16string_view why) {
  auto* box =
      new QMessageBox(QMessageBox::Warning, QString::fromUtf16(kWindowTitle), ToQString(why), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("refusal"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Unlike exec, open returns at once, so a refusal raised in HandleInputRequest does not hold up
  // the request.
  box->open();
  emit CommandRefused(ToQString(why));
}

void MainWindow::RunCommand(Command command) {
  switch (command) {
  case Command::New: guard_.Request([this] { return Inject(kNewText); }); break;
  case Command::Open: PromptOpenFile(FileVerb::Load); break;
  case Command::Save: Inject(kSaveText); break;
  case Command::SaveAs: PromptSaveFile(); break;
  case Command::RunFile: PromptOpenFile(FileVerb::Run); break;
  case Command::Break:
    paste_.Clear(); // a break also ends a paste that is still being typed
    Inject(kBreakText);
    break;
  case Command::About: ShowAbout(); break;
  case Command::Exit: close(); break;
  case Command::Debug: ToggleDebugPanel(); break;
  }
}

void MainWindow::StartInRecentFolder(QFileDialog& dialog) const {
  if (memory_ == nullptr) return;
  const QStringList files = memory_->RecentFiles();
  if (!files.isEmpty()) dialog.setDirectory(QFileInfo(files.first()).absolutePath());
}

void MainWindow::PromptOpenFile(FileVerb verb) {
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (verb == FileVerb::Run) {
    // Named as the menu entry is: the program chosen runs, it is not only opened.
    dialog.setWindowTitle(QStringLiteral("Run"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Run"));
  }
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(ProgramFilters());
  dialog.selectNameFilter(ProgramFilters().at(1));
  StartInRecentFolder(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ReplaceProgram(verb, ToU16(QDir::toNativeSeparators(dialog.selectedFiles().first())));
}

bool MainWindow::PromptSaveFile() {
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);      // asks before overwriting
  dialog.setDefaultSuffix(QStringLiteral("qm")); // a name without extension is a program file
  dialog.setNameFilters(ProgramFilters());
  dialog.selectNameFilter(ProgramFilters().at(1));
  StartInRecentFolder(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return InjectFileCommand(FileVerb::Save, ToU16(QDir::toNativeSeparators(dialog.selectedFiles().first())), true);
}

void MainWindow::ShowAbout() {
  AboutDialog dialog(this);
  // The handheld shows it over the whole screen: here over the whole window.
  dialog.resize(size());
  dialog.exec();
}

void MainWindow::CopySelection() {
  const QString text = view_->SelectedText();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Zooms by resizing the window; no factor is kept here, and the next step up or down starts from
// the view's own Zoom(). Factors below 1 count as 1, so Ctrl+Minus at 1 asks for the base size
// again.
void MainWindow::SetZoom(int factor) {
  factor = std::max(1, factor);
  // The client the console needs at this factor: the handheld's client area at
  // factor 1, in the present orientation, or the text area enlarged.
  const bool landscape = view_->width() > view_->height();
  const QSize base = landscape ? QSize(kClientHeight, kClientWidth) : QSize(kClientWidth, kClientHeight);
  const QSize wanted = base.expandedTo(view_->Painter().TextSize() * factor);
  if (isMaximized() || isFullScreen()) showNormal();
  const QSize around = size() - view_->size(); // the soft-key bar
  const QScreen* shownOn = screen();
  if (shownOn == nullptr) {
    resize(wanted + around);
    return;
  }
  const QSize available = shownOn->availableGeometry().size();
  const QSize room = available - FrameAllowance() - around;
  // Only a step up is turned down; a step down or a reset is cut to the screen below.
  if (factor > view_->Zoom() && (wanted.width() > room.width() || wanted.height() > room.height())) {
    QApplication::beep(); // no larger factor fits this screen
    return;
  }
  resize(FitIntoScreen(wanted + around, available, FrameAllowance()));
}

void MainWindow::Turn(bool landscape) {
  wantedLandscape_ = landscape;
  if (turnFrame_.isActive()) {
    turnWaiting_ = true; // made when the frame ends
    return;
  }
  TurnNow();
}

void MainWindow::TurnNow() {
  turnFrame_.start(kFrameMs, this);
  const bool landscape = wantedLandscape_;
  landscape_ = landscape;
  const QSize client = view_->size();
  if ((client.width() > client.height()) == landscape) return;
  const int dw = client.height() - client.width();
  resize(width() + dw, height() - dw);
}

void MainWindow::Activate() {
  // Clears only the minimized bit, so a maximized window comes back maximized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::changeEvent(QEvent* event) {
  // Key releases go to another window from now on, so this one would not see the keys held at this
  // moment go up.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) services_.ReleaseAll();
  QWidget::changeEvent(event);
}

void MainWindow::StopSession() {
  // closeEvent and the destructor both come here, and the second call does nothing. stopped_ is
  // set before the join, so port events delivered later are dropped.
  if (stopped_) return;
  stopped_ = true;
  blink_.stop();
  session_.Stop(); // stops the interpreter wherever it is and joins its thread
}

void MainWindow::FinishStream() {
  if (!streamFinished_) return;
  // The callback is taken out before it runs, so it runs at most once, although both a Close event
  // and a stream that ran out lead here and the callback itself may close the window.
  auto finished = std::move(streamFinished_);
  streamFinished_ = nullptr;
  finished();
}

void MainWindow::CloseWithoutAsking() {
  closeConfirmed_ = true;
  close();
}

void MainWindow::NoteProgramState() {
  // The interpreter waits for this request: its state holds still.
  changes_.Note(session_.interpreter);
  setWindowTitle(ToQString(ProgramTitle(changes_.FileName(), changes_.Changed())));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program's own end, a script's end and a second close need no question.
  const bool ask = !closeConfirmed_ && !stream_ && !stopped_ && !guard_.GoesAheadNow();
  if (ask) {
    event->ignore();
    guard_.Request([this] {
      CloseWithoutAsking();
      return true;
    });
    return;
  }
  SavePlacement();
  StopSession();
  event->accept();
}

} // namespace vz::shell
