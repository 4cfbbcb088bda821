// The window's debug panel, docked right of the console: where a paused program
// stands (its line with the statement about to run marked, the lines around it
// with their breakpoints and hit counts), the variables (those changed since the
// stop before marked), the control stack and a stretch of @. A value typed into
// a variable's or an element's cell while the program is paused is set.
//
// It shows what the debugger model gives; every command goes to the model. The
// model tells it of each stop on the interpreter thread; it refreshes on its own
// (the UI) thread.
#pragma once

#include <atomic>

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

#include "control/debugger.h"
#include "shell/posted_call.h"

namespace vz::shell {

inline constexpr int kDebugPanelWidth = 300;

class DebugPanel final : public QWidget {
  Q_OBJECT
public:
  DebugPanel(Debugger& debugger, QWidget* parent);

  // The line the panel shows (the paused one), 0 when none.
  std::uint16_t ShownLine() const { return shownLine_; }
  // Reads the model again: the snapshot while paused, else only the state.
  void Refresh();
  // Whether the console's own line is asked for: not paused, the heading says
  // the program runs or not. Only a change is shown, so it may be told often.
  void SetAtConsolePrompt(bool atConsolePrompt);

  QTextEdit* Lines() const { return lines_; }
  QTableWidget* Variables() const { return variables_; }
  QTableWidget* Elements() const { return elements_; }
  QLabel* Stack() const { return stack_; }
  QLabel* State() const { return state_; }
  QSpinBox* ElementIndex() const { return elementIndex_; }

signals:
  // The program paused (a breakpoint stops it with the panel closed too).
  void Paused();

private:
  void ShowSnapshot(const DebugSnapshot& shot);
  void CellEdited(QTableWidgetItem* item);

  Debugger& debugger_;
  QLabel* state_ = nullptr;
  QTextEdit* lines_ = nullptr;
  QTableWidget* variables_ = nullptr; // A-Z and a-z side by side
  QLabel* stack_ = nullptr;
  QSpinBox* elementIndex_ = nullptr;
  QTableWidget* elements_ = nullptr;
  std::uint16_t shownLine_ = 0;
  bool atConsolePrompt_ = false;
  bool filling_ = false; // the cells are being filled, not edited
  // The model's word of a stop or a resume, handed to the UI thread; a stop
  // reported since the last refresh is remembered until it runs.
  PostedCallHandle pauseChanged_;
  std::atomic<bool> pausePending_{false};
};

} // namespace vz::shell
