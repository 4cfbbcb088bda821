// The About dialog: the application icon, the version line and one line of
// notice, laid out tall when the dialog is taller than wide and wide otherwise
// (a square counts as wide), laid out again at every resize, closed by OK.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace vz::shell {

inline constexpr char16_t kAboutCaption[] = u"バージョン情報 voroveZE";
// The package's version, from the build's project version.
inline constexpr char16_t kAboutVersion[] = u"voroveZE Version " VOROVEZE_PACKAGE_VERSION;
inline constexpr char16_t kAboutNotice[] = u"A small BASIC with a screen editor.";

class AboutDialog final : public QDialog {
  Q_OBJECT
public:
  enum class Layout { Tall, Wide };

  explicit AboutDialog(QWidget* parent = nullptr);
  Layout CurrentLayout() const { return layout_; }

  QLabel* IconLabel() const { return icon_; }
  QLabel* VersionLabel() const { return version_; }
  QLabel* NoticeLabel() const { return notice_; }
  QPushButton* OkButton() const { return ok_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ApplyLayout();
  // Dialog units (a quarter of the average character width, an eighth of the
  // character height) to pixels, for this dialog's font.
  QRect FromDialogUnits(int x, int y, int width, int height) const;

  QLabel* icon_;
  QLabel* version_;
  QLabel* notice_;
  QPushButton* ok_;
  Layout layout_ = Layout::Tall;
};

} // namespace vz::shell
