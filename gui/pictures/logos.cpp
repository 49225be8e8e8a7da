/*
 * Composes two logos of equal size and the window icon. Each logo sets a mark on the left and two
 * lines of text beside it; the product's mark comes from paintProductMark, the maker's from
 * paintMakerMark here. The icon is assembled from images that productIconImage draws.
 */
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "gui/pictures/pictures.h"
#include "gui/pictures/product_mark.h"

namespace {

constexpr int kLogoWidth = 250;
constexpr int kLogoHeight = 65;
const QColor kDeepBlue(2, 81, 114);
const QColor kSlate(84, 110, 122);

QFont logoFont(int pixelSize, QFont::Weight weight) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

void paintMakerMark(QPainter& painter, const QRectF& box) {
  // Saved and restored so that the caller's pen and render hints survive the mark.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ink(box.topLeft(), box.bottomRight());
  ink.setColorAt(0.0, QColor(226, 120, 40));
  ink.setColorAt(1.0, QColor(180, 62, 24));
  const qreal width = box.width() * 0.16;
  painter.setPen(QPen(QBrush(ink), width, Qt::SolidLine, Qt::RoundCap));
  // Insetting by the full stroke width leaves room for the half that lies outside the ring's line:
  // in a box of 49 the stroke is 7.84 and its outer edge stays 3.92 inside.
  const QRectF ring = box.adjusted(width, width, -width, -width);
  // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
  // starts at 60 degrees and runs 300, which leaves the gap at the upper right.
  painter.drawArc(ring, 60 * 16, 300 * 16);
  // The quill's tail: a stroke leaving the ring towards the lower right.
  painter.drawLine(ring.center() + QPointF(ring.width() * 0.12, ring.height() * 0.12),
                   box.bottomRight() - QPointF(width * 0.4, width * 0.4));
  painter.restore();
}

}  // namespace

QPixmap logoPicture() {
  QPixmap picture(kLogoWidth, kLogoHeight);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintProductMark(painter, QRectF(8, 8, 49, 49));

  painter.setPen(kDeepBlue);
  painter.setFont(logoFont(27, QFont::Bold));
  // The name is aligned to the bottom of a box ending at 38, and the line below to the top of one
  // starting there, so the two stay together whatever the font's height.
  painter.drawText(QRectF(66, 4, 180, 34), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Veltrane"));
  painter.setPen(kSlate);
  painter.setFont(logoFont(13, QFont::Normal));
  painter.drawText(QRectF(68, 38, 180, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Platform Check"));
  return picture;
}

QPixmap makerLogoPicture() {
  QPixmap picture(kLogoWidth, kLogoHeight);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintMakerMark(painter, QRectF(6, 8, 49, 49));

  painter.setPen(QColor(44, 52, 60));
  painter.setFont(logoFont(26, QFont::Bold));
  painter.drawText(QRectF(64, 4, 184, 34), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Quillon"));
  painter.setPen(kSlate);
  painter.setFont(logoFont(12, QFont::Normal));
  painter.drawText(QRectF(66, 38, 184, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("System, Incorporated"));
  return picture;
}

QIcon windowIconImages() {
  QIcon icon;
  // Each size is drawn afresh, so the icon can offer a sharp image at these sizes instead of
  // scaling one.
  for (const int side : {48, 32, 24, 16})
    icon.addPixmap(QPixmap::fromImage(productIconImage(side)));
  return icon;
}
