/*
 * Draws the product mark as vector shapes in a given rectangle and renders it as an icon image.
 * Positions are fractions of the tile, so the same drawing serves a large logo and a tiny icon.
 */
#include "gui/pictures/product_mark.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

void paintProductMark(QPainter& painter, const QRectF& tile) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shorter side sets the corner radius and stroke width, so a tile that is not square keeps
  // them in proportion.
  const qreal side = std::min(tile.width(), tile.height());
  const qreal radius = side * 0.22;

  QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
  tileFill.setColorAt(0.0, QColor(32, 170, 205));
  tileFill.setColorAt(1.0, QColor(2, 66, 96));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tileFill);
  painter.drawRoundedRect(tile, radius, radius);

  // A soft sheen over the upper half keeps small sizes from looking flat.
  QLinearGradient sheen(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
  sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
  sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
  painter.setBrush(sheen);
  // The sheen fades to nothing at the tile's middle, exactly where this shape ends, so its lower
  // edge leaves no visible seam.
  painter.drawRoundedRect(QRectF(tile.topLeft(), QSizeF(tile.width(), tile.height() / 2)), radius,
                          radius);

  const auto at = [&tile](qreal x, qreal y) {
    return QPointF(tile.left() + tile.width() * x, tile.top() + tile.height() * y);
  };
  QPainterPath check;
  check.moveTo(at(0.22, 0.36));
  check.lineTo(at(0.45, 0.74));
  check.lineTo(at(0.80, 0.24));
  // The minimum of 1.6 applies only to tiles under about 12.3 pixels: a 16 pixel icon has a tile
  // of 15 and a stroke of 1.95.
  QPen stroke(Qt::white, std::max<qreal>(1.6, side * 0.13), Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);
  painter.restore();
}

QImage productIconImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Half a pixel in, so that the tile's antialiased edge stays inside the image.
  paintProductMark(painter, QRectF(0.5, 0.5, side - 1.0, side - 1.0));
  return image;
}
