/*
 * Paints the window's background and the panel behind the link list from gradients and paths. The
 * background starts with an opaque gradient and lays a glow, three sweeps and a bottom strip over
 * it, so the order of drawing matters. The panel stays translucent and lets what lies beneath show
 * through. Coordinates are tied to the fixed sizes below.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "gui/pictures/pictures.h"

namespace {

constexpr int kWindowWidth = 859;
constexpr int kWindowHeight = 515;
constexpr int kPanelWidth = 281;
constexpr int kPanelHeight = 467;

QPixmap transparentPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  // A new pixmap's content is undefined, and translucent paint would blend with whatever it held.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// One translucent band that sweeps across the window from left to right.
void paintSweep(QPainter& painter, qreal startY, qreal bend, qreal endY, qreal thickness,
                const QColor& colour) {
  QPainterPath band;
  // Both ends lie 20 pixels outside the picture, so the band's cut edges stay out of sight.
  band.moveTo(-20, startY);
  // A positive bend lifts the curve on the left and lowers it on the right: 330, 60, 250 puts the
  // control points at heights 270 and 310.
  band.cubicTo(kWindowWidth * 0.35, startY - bend, kWindowWidth * 0.65, endY + bend,
               kWindowWidth + 20, endY);
  band.lineTo(kWindowWidth + 20, endY + thickness);
  // The lower edge runs back from right to left. Its left control point drops by 1.6 times the
  // thickness, so the band swells there: 112 instead of 70 for the first sweep.
  band.cubicTo(kWindowWidth * 0.65, endY + bend + thickness, kWindowWidth * 0.35,
               startY - bend + thickness * 1.6, -20, startY + thickness);
  band.closeSubpath();
  painter.fillPath(band, colour);
}

}  // namespace

QPixmap windowBackgroundPicture() {
  QPixmap picture = transparentPixmap(kWindowWidth, kWindowHeight);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient depth(0, 0, 0, kWindowHeight);
  depth.setColorAt(0.0, QColor(5, 104, 142));
  depth.setColorAt(0.55, QColor(2, 81, 114));
  depth.setColorAt(1.0, QColor(1, 50, 74));
  painter.fillRect(picture.rect(), depth);

  // The centre sits above the top edge, so only the lower part of the glow shows. Past the radius
  // the gradient keeps its last colour, which is fully transparent, so filling the whole picture
  // is harmless.
  QRadialGradient glow(QPointF(kWindowWidth * 0.78, -40), kWindowWidth * 0.6);
  glow.setColorAt(0.0, QColor(120, 210, 235, 90));
  glow.setColorAt(1.0, QColor(120, 210, 235, 0));
  painter.fillRect(picture.rect(), glow);

  paintSweep(painter, 330, 60, 250, 70, QColor(255, 255, 255, 14));
  paintSweep(painter, 380, 40, 330, 38, QColor(130, 220, 240, 22));
  // The negative bend reverses the curve: its control points are at 450 and 270, so it dips first
  // and then rises.
  paintSweep(painter, 420, -30, 300, 14, QColor(255, 255, 255, 26));

  // A darker strip seats the buttons along the bottom edge.
  QLinearGradient strip(0, kWindowHeight - 40, 0, kWindowHeight);
  strip.setColorAt(0.0, QColor(0, 20, 34, 0));
  strip.setColorAt(1.0, QColor(0, 20, 34, 110));
  painter.fillRect(QRect(0, kWindowHeight - 40, kWindowWidth, 40), strip);
  painter.setPen(QColor(255, 255, 255, 40));
  painter.drawLine(QPointF(12, kWindowHeight - 36.5),
                   QPointF(kWindowWidth - 12, kWindowHeight - 36.5));
  return picture;
}

QPixmap leftPanelPicture() {
  QPixmap picture = transparentPixmap(kPanelWidth, kPanelHeight);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, the one pixel border lies on whole pixels and is not clipped at the picture's
  // edge.
  const QRectF panel = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  QLinearGradient frost(0, 0, 0, kPanelHeight);
  frost.setColorAt(0.0, QColor(255, 255, 255, 46));
  frost.setColorAt(1.0, QColor(255, 255, 255, 14));
  painter.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
  painter.setBrush(frost);
  painter.drawRoundedRect(panel, 10, 10);

  // Rules above the link list and above the maker's link.
  painter.setPen(QPen(QColor(255, 255, 255, 55), 1.0));
  painter.drawLine(QPointF(13, 84.5), QPointF(kPanelWidth - 13, 84.5));
  painter.drawLine(QPointF(13, 412.5), QPointF(kPanelWidth - 13, 412.5));
  return picture;
}
