/*
 * Builds a small dialog with an icon, two lines of text and an OK button, and positions them by
 * hand instead of with a Qt layout. The constructor and each resize run ApplyLayout, which picks
 * one of two templates by the dialog's shape and converts its places to pixels through the current
 * font.
 */
#include "shell/about_dialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QIcon>

#include "shell/app_icon.h"

namespace vz::shell {

namespace {

struct ItemPlace {
  int x, y, width, height;
};

// Where icon, version and notice stand in each layout, in dialog units.
struct Template {
  ItemPlace icon, version, notice;
};
constexpr Template kTall{{12, 12, 21, 20}, {12, 36, 70, 8}, {12, 48, 66, 8}};
constexpr Template kWide{{12, 12, 21, 20}, {48, 12, 66, 8}, {48, 24, 66, 8}};

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent),
      icon_(new QLabel(this)),
      version_(new QLabel(QString::fromUtf16(kAboutVersion), this)),
      notice_(new QLabel(QString::fromUtf16(kAboutNotice), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QString::fromUtf16(kAboutCaption));
  QFont font;
  // The default family is read before setFamilies replaces the list, so it stays as the last
  // fallback.
  font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"), font.family()});
  font.setPointSize(9);
  setFont(font);
  icon_->setPixmap(AppIcon().pixmap(32, 32));
  // The pixmap stretches to the label's rectangle, whose size follows the font.
  icon_->setScaledContents(true);
  version_->setTextFormat(Qt::PlainText);
  notice_->setTextFormat(Qt::PlainText);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  ApplyLayout();
}

// A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
// font height. With a width of 6 and a height of 12, the icon's 12, 12, 21, 20 becomes 18, 18, 31,
// 30, fractions being dropped.
QRect AboutDialog::FromDialogUnits(int x, int y, int width, int height) const {
  const QFontMetrics metrics(font());
  const int baseX = std::max(1, metrics.averageCharWidth());
  const int baseY = std::max(1, metrics.height());
  return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

void AboutDialog::ApplyLayout() {
  // A square dialog counts as wide.
  layout_ = height() > width() ? Layout::Tall : Layout::Wide;
  const Template& places = layout_ == Layout::Tall ? kTall : kWide;
  const auto place = [this](QWidget* widget, const ItemPlace& item, bool fitText) {
    QRect rect = FromDialogUnits(item.x, item.y, item.width, item.height);
    // A text is never cut: its label grows to the text where the place is small.
    if (fitText) rect.setSize(rect.size().expandedTo(widget->sizeHint()));
    widget->setGeometry(rect);
  };
  place(icon_, places.icon, false);
  place(version_, places.version, true);
  place(notice_, places.notice, true);
  const QSize okSize = ok_->sizeHint();
  // Only the size of this rectangle is used: the gap between the button and the right and bottom
  // edges.
  const QRect margin = FromDialogUnits(0, 0, 12, 12);
  ok_->setGeometry(width() - okSize.width() - margin.width(), height() - okSize.height() - margin.height(),
                   okSize.width(), okSize.height());
}

void AboutDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyLayout();
}

} // namespace vz::shell
