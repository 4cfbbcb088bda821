// What the console looks like: the painter on a screen model of its own,
// painted into an image of the window's default client size.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "console/glyph.h"
#include "console/graphics_plane.h"
#include "console/screen.h"
#include "shell/console_font.h"
#include "shell/console_painter.h"

using namespace vz;
using namespace vz::shell;

namespace {

constexpr QSize kClient{480, 536};
constexpr QRgb kGray = 0x808080;
constexpr QRgb kWhiteRgb = 0xFFFFFF;
constexpr QRgb kBlackRgb = 0x000000;

struct Rig {
  NullSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  ConsoleFont font = LoadConsoleFont();
  ConsolePainter painter{font, screen, plane};

  Rig() {
    screen.SetSize(20, 20);
    screen.Clear();
  }

  QImage Paint() {
    QImage image(kClient, QImage::Format_RGB32);
    image.fill(Qt::magenta); // anything left unpainted shows up
    QPainter p(&image);
    painter.Paint(p, kClient, QRect(QPoint(0, 0), kClient));
    return image;
  }
  QRect Cell(int column, int row) const { return painter.CellRect(kClient, column, row); }
};

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The glyph drawn alone, as the painter is expected to draw it into a cell.
QImage ReferenceCell(const ConsoleFont& font, char16_t glyph, QRgb fg, QRgb bg) {
  QImage image(font.cellWidth, font.cellHeight, QImage::Format_RGB32);
  image.fill(bg);
  QPainter p(&image);
  p.setFont(font.font);
  p.setPen(QColor(fg));
  QStaticText text{QString(QChar(glyph))};
  text.setTextFormat(Qt::PlainText);
  p.drawStaticText(QPointF(0, 0), text);
  return image;
}

int CountOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += At(image, x, y) == colour;
  }
  return count;
}

bool Uniform(const QImage& image, const QRect& rect, QRgb colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (At(image, x, y) != colour) return false;
    }
  }
  return true;
}

} // namespace

class WindowRenderTest : public QObject {
  Q_OBJECT
private slots:
  void fontIsAJapaneseMonospace() {
    const ConsoleFont font = LoadConsoleFont();
    QCOMPARE(font.font.pixelSize(), kConsoleFontPixelSize);
    QVERIFY(font.cellWidth >= 8);
    QVERIFY(font.cellHeight >= 16);
    // A full-width glyph fits its cell: the text area is a grid, not a run of text.
    const QFontMetrics metrics(font.font);
    QVERIFY(metrics.horizontalAdvance(QChar(0xFF21)) <= font.cellWidth);
    QVERIFY(metrics.inFont(QChar(0xFF21)));
    QVERIFY(metrics.inFont(QChar(0x3042)));
  }

  void textAreaIsCentredInGrayBands() {
    Rig rig;
    const QImage image = rig.Paint();
    QCOMPARE(CountOf(image, QColor(Qt::magenta).rgb() & 0xFFFFFF), 0);
    const Rect area = rig.painter.TextArea(kClient);
    QCOMPARE(area.left, 240 - 10 * rig.font.cellWidth);
    QCOMPARE(area.top, 268 - 10 * rig.font.cellHeight);
    QCOMPARE(area.Width(), 20 * rig.font.cellWidth);
    QVERIFY(Uniform(image, QRect(0, 0, area.left, kClient.height()), kGray));
    QVERIFY(Uniform(image, QRect(area.right, 0, kClient.width() - area.right, kClient.height()), kGray));
    QVERIFY(Uniform(image, QRect(area.left, 0, area.Width(), area.top), kGray));
    QVERIFY(Uniform(image, QRect(area.left, area.bottom, area.Width(), kClient.height() - area.bottom), kGray));
    QVERIFY(Uniform(image, ToQRect(area), kWhiteRgb)); // a cleared screen: blank white cells
  }

  // A text area wider than the client: its left cells are cut off, nothing is
  // shrunk, and the left band is empty.
  void textAreaWiderThanTheClient() {
    Rig rig;
    rig.screen.SetSize(40, 40);
    rig.screen.Clear();
    rig.screen.PutText(u"W");
    const QSize narrow(400, 800);
    QImage image(narrow, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    rig.painter.Paint(p, narrow, QRect(QPoint(0, 0), narrow));
    p.end();
    const Rect area = rig.painter.TextArea(narrow);
    QCOMPARE(area.Width(), 40 * rig.font.cellWidth);
    QVERIFY(area.left < 0);
    QCOMPARE(At(image, 0, area.top + 1), kWhiteRgb); // a cell, not the band
    QCOMPARE(At(image, 0, 0), area.top > 0 ? kGray : kWhiteRgb);
    QCOMPARE(CountOf(image, QColor(Qt::magenta).rgb() & 0xFFFFFF), 0);
  }

  // On a display of two device pixels per pixel, a client too small for the
  // text area (a 20 x 20 console on an 800 x 600 screen scaled twice) shows it
  // whole, made smaller, down to one device pixel per layout pixel; below that
  // the edges are cut off as at one device pixel per pixel.
  void smallClientOnAScaledDisplayShowsTheWholeConsole() {
    Rig rig;
    rig.screen.PutText(u"V");
    rig.screen.SetCursor(19, 18); // the last column of the row above the last: no scroll
    rig.screen.PutText(u"Z");
    rig.painter.SetDeviceRatio(2);
    const QSize text = rig.painter.TextSize();
    const QSize small(400, text.height() * 3 / 4);
    QVERIFY(rig.painter.Scale(small) < 1);
    QCOMPARE(rig.painter.Zoom(small), 1);
    const QRect client(QPoint(0, 0), small);
    QVERIFY(client.contains(rig.painter.CellRect(small, 0, 0)));
    QVERIFY(client.contains(rig.painter.CellRect(small, 19, 19)));
    int column = -1;
    int row = -1;
    QVERIFY(rig.painter.CellAt(small, rig.painter.CellRect(small, 19, 18).center(), column, row));
    QCOMPARE(QPoint(column, row), QPoint(19, 18));
    QImage image(small * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::magenta);
    {
      QPainter p(&image);
      rig.painter.Paint(p, small, client);
    }
    QCOMPARE(CountOf(image, QColor(Qt::magenta).rgb() & 0xFFFFFF), 0);
    for (const QPoint cell : {QPoint(0, 0), QPoint(19, 18)}) {
      const QRect shown = rig.painter.CellRect(small, cell.x(), cell.y());
      const QImage pixels = image.copy(QRect(shown.topLeft() * 2, shown.size() * 2));
      QVERIFY2(CountOf(pixels, kBlackRgb) > 0, qPrintable(QStringLiteral("cell %1,%2").arg(cell.x()).arg(cell.y())));
    }
    // Never below one device pixel per layout pixel: then the edges are cut off.
    const QSize tiny(text.width() / 4, text.height() / 4);
    QCOMPARE(rig.painter.Scale(tiny), 0.5);
    QVERIFY(rig.painter.CellRect(tiny, 0, 0).left() < 0);
    // At one device pixel per pixel nothing shrinks.
    rig.painter.SetDeviceRatio(1);
    QCOMPARE(rig.painter.Scale(small), 1.0);
    QVERIFY(rig.painter.CellRect(small, 0, 0).top() < 0);
  }

  // Each stored character is shown by its full-width glyph, drawn on the cell's
  // own background in its own colour.
  void glyphCells_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("letter") << int('A') << 0xFF21;
    QTest::newRow("digit") << int('7') << 0xFF17;
    QTest::newRow("quote") << int('"') << 0x201D;
    QTest::newRow("apostrophe") << int('\'') << 0x2019;
    QTest::newRow("backslash") << int('\\') << 0xFFE5;
    QTest::newRow("tilde") << int('~') << 0xFF5E;
    QTest::newRow("hiragana") << 0x3042 << 0x3042;
  }
  void glyphCells() {
    QFETCH(int, stored);
    QFETCH(int, shown);
    QCOMPARE(int(MapGlyph(char16_t(stored))), shown);
    Rig rig;
    rig.screen.Locate(3, 4);
    rig.screen.PutText(std::u16string(1, char16_t(stored)));
    const QImage cell = rig.Paint().copy(rig.Cell(3, 4));
    QCOMPARE(cell, ReferenceCell(rig.font, char16_t(shown), kBlackRgb, kWhiteRgb));
    QVERIFY(CountOf(cell, kWhiteRgb) < cell.width() * cell.height()); // something is drawn
  }

  void coloursOfTheCells() {
    Rig rig;
    rig.screen.SetForegroundColour(255, 0, 0);
    rig.screen.SetBackgroundColour(0, 0, 255);
    rig.screen.PutText(u"X");
    rig.screen.SetForegroundColour(0, 0, 0);
    rig.screen.SetBackgroundColour(255, 255, 255);
    rig.screen.PutText(u"X");
    const QImage image = rig.Paint();
    const QImage coloured = image.copy(rig.Cell(0, 0));
    QCOMPARE(coloured, ReferenceCell(rig.font, 0xFF38, 0xFF0000, 0x0000FF));
    QCOMPARE(At(coloured, 0, 0), QRgb(0x0000FF));
    QVERIFY(CountOf(coloured, 0xFF0000) > 0);
    QCOMPARE(image.copy(rig.Cell(1, 0)), ReferenceCell(rig.font, 0xFF38, kBlackRgb, kWhiteRgb));
  }

  // A program that keeps changing colours, shown three times enlarged: the
  // pictures kept of its cells stay within their byte limit, and what is
  // painted after the collection started afresh is still right.
  void cellPicturesStayWithinTheirBytes() {
    Rig rig;
    const QSize large = rig.painter.TextSize() * 3;
    QCOMPARE(rig.painter.Zoom(large), 3);
    QImage image(large, QImage::Format_RGB32);
    std::size_t most = 0;
    for (int frame = 0; frame < 40; ++frame) {
      rig.screen.SetCursor(0, 0);
      for (int cell = 0; cell < 380; ++cell) {
        const int colour = frame * 380 + cell;
        rig.screen.SetForegroundColour(colour & 0xFF, (colour >> 8) & 0xFF, 0);
        rig.screen.PutText(u"W");
      }
      QPainter p(&image);
      rig.painter.Paint(p, large, QRect(QPoint(0, 0), large));
      most = std::max(most, rig.painter.CellPictureBytes());
    }
    const std::size_t onePicture = std::size_t(rig.font.cellWidth) * rig.font.cellHeight * 9 * 4;
    QVERIFY2(most <= ConsolePainter::kMaxCellPictureBytes + onePicture, qPrintable(QString::number(most)));
    QVERIFY(most > ConsolePainter::kMaxCellPictureBytes / 2); // the collection did fill up
    // The last cell painted shows its W in the last colour.
    const int colour = 39 * 380 + 379;
    const QRgb last = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, 0) & 0xFFFFFF;
    QVERIFY(CountOf(image.copy(rig.painter.CellRect(large, 379 % 20, 379 / 20)), last) > 0);
  }

  void blinkCellIsInvertedOnlyWhileOn() {
    Rig rig;
    rig.screen.PutText(u"AB");
    rig.screen.blinkColumn = 1;
    rig.screen.blinkRow = 0;
    const QImage normal = rig.Paint();
    rig.screen.blinkOn = true;
    const QImage blinking = rig.Paint();
    QCOMPARE(blinking.copy(rig.Cell(1, 0)), ReferenceCell(rig.font, 0xFF22, kWhiteRgb, kBlackRgb));
    QCOMPARE(blinking.copy(rig.Cell(0, 0)), normal.copy(rig.Cell(0, 0)));
    rig.screen.blinkRow = -1; // scrolled away: no cell is inverted
    QCOMPARE(rig.Paint(), normal);
  }

  void partialPaintTouchesOnlyItsRows() {
    Rig rig;
    QImage image = rig.Paint();
    rig.screen.PutText(u"top");
    rig.screen.Locate(0, 5);
    rig.screen.PutText(u"five");
    QPainter p(&image);
    rig.painter.Paint(p, kClient, rig.painter.RowsRect(kClient, 5, 5));
    p.end();
    QVERIFY(Uniform(image, rig.Cell(0, 0), kWhiteRgb)); // row 0 was not repainted
    QVERIFY(CountOf(image.copy(rig.Cell(0, 5)), kBlackRgb) > 0);
  }

  // A 5-row plane with a 100 x 50 picture on 20 rows: factors from the area,
  // centred, gray margins, each pixel a solid block, no text under the plane.
  void enlargedPlane() {
    Rig rig;
    rig.screen.Locate(0, 1);
    rig.screen.PutText(u"hidden");
    rig.plane.Open(5, 100, 50);
    rig.screen.SetForegroundColour(255, 0, 0);
    rig.plane.SetPixel(0, 0);
    rig.screen.SetForegroundColour(0, 128, 0);
    rig.plane.SetPixel(99, 49);
    const QImage image = rig.Paint();

    const Rect area = GraphicsArea(rig.painter.TextArea(kClient), 5, rig.font.cellHeight);
    const PictureFit fit = GraphicsFitRect(area, 100, 50);
    QCOMPARE(fit.scaleX, area.Width() / 100);
    QCOMPARE(fit.scaleY, area.Height() / 50);
    QVERIFY(fit.scaleX >= 1 && fit.scaleY >= 1);
    const QRect picture = ToQRect(fit.picture);
    QCOMPARE(picture.width(), 100 * fit.scaleX);
    const QRect first(picture.topLeft(), QSize(fit.scaleX, fit.scaleY));
    const QRect last(picture.left() + 99 * fit.scaleX, picture.top() + 49 * fit.scaleY, fit.scaleX, fit.scaleY);
    QVERIFY(Uniform(image, first, 0xFF0000));
    QVERIFY(Uniform(image, last, 0x008000));
    QVERIFY(Uniform(image, QRect(first.right() + 1, first.top(), fit.scaleX, fit.scaleY), kWhiteRgb));
    for (const Rect& band : MarginBands(fit.picture, area)) {
      if (band.Width() > 0 && band.Height() > 0) QVERIFY(Uniform(image, ToQRect(band), kGray));
    }
    // The text of row 1 is under the plane and not shown; row 5 is text again.
    QCOMPARE(CountOf(image.copy(ToQRect(area)), kBlackRgb), 0);
    QVERIFY(Uniform(image, rig.Cell(0, 5), kWhiteRgb));
    rig.plane.Close();
    QVERIFY(CountOf(rig.Paint().copy(rig.Cell(0, 1)), kBlackRgb) > 0);
  }

  void pictureLargerThanItsAreaIsAllMargin() {
    Rig rig;
    rig.plane.Open(5, 1024, 10);
    rig.plane.SetPixel(3, 3);
    const QImage image = rig.Paint();
    const Rect area = GraphicsArea(rig.painter.TextArea(kClient), 5, rig.font.cellHeight);
    QVERIFY(Uniform(image, ToQRect(area), kGray));
  }
};

QTEST_MAIN(WindowRenderTest)
#include "window_render_test.moc"
