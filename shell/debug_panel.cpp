/*
 * Shows a paused program's lines, variables, stack and a stretch of its array, and passes values
 * typed into the tables on to the debugger. Refresh takes one snapshot and fills every part from
 * it, or empties them when there is none. An edit goes to the debugger first and is followed by
 * Refresh, so the tables show the program's state and not the typed text. Pause changes arrive
 * through a callback that only posts; the widgets are updated in the posted handler. While the
 * panel writes into its tables, filling_ is set so that its own writes are not taken for edits.
 */
#include "shell/debug_panel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QVBoxLayout>
#include <utility>

#include "control/debug_texts.h"
#include "shell/qt_text.h"

namespace vz::shell {

namespace {

constexpr int kLinesBefore = 4;
constexpr int kLinesAfter = 6;
constexpr int kElementsShown = 8;

// Program text goes into HTML, where the < of a comparison would otherwise be read as the start of
// a tag.
QString Escaped(const std::u16string& text) { return ToQString(text).toHtmlEscaped(); }

QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

} // namespace

DebugPanel::DebugPanel(Debugger& debugger, QWidget* parent) : QWidget(parent), debugger_(debugger) {
  setObjectName(QStringLiteral("debugPanel"));
  setFixedWidth(kDebugPanelWidth);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  state_ = new QLabel(this);
  state_->setWordWrap(true); // the longest heading is wider than the panel
  lines_ = new QTextEdit(this);
  lines_->setReadOnly(true);
  lines_->setFont(fixed);
  lines_->setLineWrapMode(QTextEdit::NoWrap);
  lines_->setFocusPolicy(Qt::NoFocus);
  variables_ = new QTableWidget(kVariableCount, 4, this);
  variables_->setHorizontalHeaderLabels(
      {QStringLiteral(""), QStringLiteral("global"), QStringLiteral(""), QStringLiteral("local")});
  variables_->verticalHeader()->hide();
  variables_->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
  variables_->setFont(fixed);
  // CellEdited works out a variable's name from its row and column, so this order must match the
  // one there.
  for (int row = 0; row < kVariableCount; ++row) {
    variables_->setItem(row, 0, FixedItem(QString(QChar(u'A' + row))));
    variables_->setItem(row, 1, new QTableWidgetItem);
    variables_->setItem(row, 2, FixedItem(QString(QChar(u'a' + row))));
    variables_->setItem(row, 3, new QTableWidgetItem);
  }
  variables_->resizeColumnToContents(0);
  variables_->resizeColumnToContents(2);
  variables_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  variables_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  stack_ = new QLabel(this);
  stack_->setFont(fixed);
  stack_->setWordWrap(true);
  elementIndex_ = new QSpinBox(this);
  elementIndex_->setPrefix(QStringLiteral("@ around "));
  elementIndex_->setRange(0, kProgramAreaSize / 2);
  elements_ = new QTableWidget(kElementsShown, 2, this);
  elements_->setHorizontalHeaderLabels({QStringLiteral("index"), QStringLiteral("value")});
  elements_->verticalHeader()->hide();
  elements_->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
  elements_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  elements_->setFont(fixed);
  for (int row = 0; row < kElementsShown; ++row) {
    elements_->setItem(row, 0, FixedItem(QString()));
    elements_->setItem(row, 1, new QTableWidgetItem);
  }
  auto* keys =
      new QLabel(QStringLiteral("F5/c continue  F8/s step  Shift+F8/o over\nCtrl+F8/u out  F9/b breakpoint"), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(state_);
  // Room for 4 + 6 + 1 = 11 lines, the current one included, and 12 pixels more.
  lines_->setFixedHeight((kLinesBefore + kLinesAfter + 1) * QFontMetrics(fixed).lineSpacing() + 12);
  layout->addWidget(lines_);
  layout->addWidget(variables_, 4);
  layout->addWidget(stack_);
  layout->addWidget(elementIndex_);
  layout->addWidget(elements_, 2);
  layout->addWidget(keys);
  connect(variables_, &QTableWidget::itemChanged, this, &DebugPanel::CellEdited);
  connect(elements_, &QTableWidget::itemChanged, this, &DebugPanel::CellEdited);
  connect(elementIndex_, &QSpinBox::valueChanged, this, [this] { Refresh(); });
  // Taking the flag with exchange lets one pause emit Paused at most once, however often the
  // handler runs. The debugger is asked again because the program may have gone on since the post.
  // Refresh comes first, so receivers of Paused find the panel up to date.
  pauseChanged_.Connect(this, [this] {
    const bool paused = pausePending_.exchange(false);
    Refresh();
    if (paused && debugger_.Paused()) emit Paused();
  });
  debugger_.OnPauseChange([this](bool paused) {
    // The flag is stored before the post; the other way round the handler could run without seeing
    // it. A resume posts too, but only for the refresh.
    if (paused) pausePending_.store(true);
    pauseChanged_.Post();
  });
  Refresh();
}

void DebugPanel::Refresh() {
  if (const std::optional<DebugSnapshot> shot =
          debugger_.Snapshot(kLinesBefore, kLinesAfter, elementIndex_->value(), kElementsShown)) {
    ShowSnapshot(*shot);
    return;
  }
  // 0 stands for no paused line on show; SetAtConsolePrompt relies on it.
  shownLine_ = 0;
  state_->setText(ToQString(DebugHeading(std::nullopt, atConsolePrompt_)));
  // Each setText on an item emits itemChanged, which would otherwise reach CellEdited and call
  // Refresh again from within.
  filling_ = true;
  for (int row = 0; row < kVariableCount; ++row) {
    variables_->item(row, 1)->setText({});
    variables_->item(row, 3)->setText({});
  }
  for (int row = 0; row < kElementsShown; ++row) {
    elements_->item(row, 0)->setText({});
    elements_->item(row, 1)->setText({});
  }
  filling_ = false;
  stack_->clear();
  lines_->setHtml(QStringLiteral("<i>Paused programs show here.</i>"));
}

void DebugPanel::ShowSnapshot(const DebugSnapshot& shot) {
  shownLine_ = shot.line;
  state_->setText(ToQString(DebugHeading(shot.line, atConsolePrompt_)));
  QString html = QStringLiteral("<pre style=\"margin:0\">");
  for (int i = 0; i < static_cast<int>(shot.lines.size()); ++i) {
    const DebugLine& line = shot.lines[i];
    const QString mark = line.breakpoint ? QStringLiteral("\u25CF") : QStringLiteral(" ");
    const QString hits = QStringLiteral("%1").arg(line.hits, 5);
    QString text;
    if (i == shot.currentLine) {
      // The statement is the half-open range from statementBegin to statementEnd: in A=1:B=2 the
      // values 4 and 7 mark B=2. Both must lie within lineText, since substr throws when it starts
      // past the end. The pieces are cut before escaping, because escaping shifts the positions.
      const std::u16string& t = shot.lineText;
      text = QStringLiteral("<b>") + Escaped(t.substr(0, shot.statementBegin)) +
             QStringLiteral("<span style=\"background:#ffe066\">") +
             Escaped(t.substr(shot.statementBegin, shot.statementEnd - shot.statementBegin)) +
             QStringLiteral("</span>") + Escaped(t.substr(shot.statementEnd)) + QStringLiteral("</b>");
    } else {
      text = Escaped(line.text);
    }
    // All four texts are filled in by a single arg call, so a %1 inside the program's own line
    // stays as written.
    html += QStringLiteral("<span style=\"color:#c00000\">%1</span>%2 %3 %4\n")
                .arg(mark, hits, i == shot.currentLine ? QStringLiteral("&gt;") : QStringLiteral(" "), text);
  }
  html += QStringLiteral("</pre>");
  lines_->setHtml(html);

  filling_ = true;
  // Weight and colour are set for unchanged values too, which clears the marks left by the
  // previous snapshot.
  const auto fill = [](QTableWidgetItem* item, int value, bool changed) {
    item->setText(QString::number(value));
    QFont font = item->font();
    font.setBold(changed);
    item->setFont(font);
    item->setForeground(changed ? QColor(0xc0, 0, 0) : QApplication::palette().text().color());
  };
  int firstChanged = -1;
  for (int row = 0; row < kVariableCount; ++row) {
    fill(variables_->item(row, 1), shot.globals[row], shot.globalChanged[row]);
    fill(variables_->item(row, 3), shot.locals[row], shot.localChanged[row]);
    if (firstChanged < 0 && (shot.globalChanged[row] || shot.localChanged[row])) firstChanged = row;
  }
  // The first variable that changed comes into view.
  if (firstChanged >= 0) variables_->scrollToItem(variables_->item(firstChanged, 1), QAbstractItemView::PositionAtTop);
  for (int row = 0; row < kElementsShown; ++row) {
    // The snapshot may hold fewer elements than there are rows. The rest get an empty index, which
    // CellEdited cannot read as a number, so a value typed there is refused.
    const bool shown = row < static_cast<int>(shot.array.size());
    elements_->item(row, 0)->setText(shown ? QString::number(shot.arrayFirst + row) : QString());
    elements_->item(row, 1)->setText(shown ? QString::number(shot.array[row]) : QString());
  }
  filling_ = false;

  QStringList frames;
  for (const DebugFrame& frame : shot.stack) frames << ToQString(DebugFrameText(frame));
  stack_->setText(frames.isEmpty() ? QStringLiteral("stack: empty")
                                   : QStringLiteral("stack, innermost last:\n") + frames.join(u'\n'));
}

void DebugPanel::SetAtConsolePrompt(bool atConsolePrompt) {
  // The new state is stored even when the heading stays: while a paused line is shown the heading
  // belongs to the snapshot, and the next Refresh uses the stored value.
  if (std::exchange(atConsolePrompt_, atConsolePrompt) == atConsolePrompt || shownLine_ != 0) return;
  state_->setText(ToQString(DebugHeading(std::nullopt, atConsolePrompt_)));
}

void DebugPanel::CellEdited(QTableWidgetItem* item) {
  if (filling_) return;
  const std::optional<int> value = Debugger::ParseValue(ToU16(item->text()));
  bool set = false;
  if (value) {
    if (item->tableWidget() == variables_) {
      // Column 1 holds the capitals and column 3 the small letters: row 2 of column 3 is 'c'.
      const char name = static_cast<char>((item->column() == 1 ? 'A' : 'a') + item->row());
      set = debugger_.SetVariable(name, *value);
    } else {
      bool ok = false;
      // The index is read from the row as displayed, so the value goes to the element the user
      // sees beside it.
      const int index = elements_->item(item->row(), 0)->text().toInt(&ok);
      set = ok && debugger_.SetElement(index, *value);
    }
  }
  // Text that is no number, an unreadable index and a refusal by the debugger all end here.
  if (!set) QApplication::beep();
  Refresh(); // shows what the program holds, the value set or not
}

} // namespace vz::shell
