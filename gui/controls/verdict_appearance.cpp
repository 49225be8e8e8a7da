/*
 * Maps a verdict code to a colour and draws its round icon with QPainter. VerdictIcon paints a
 * disc in the colour from VerdictColor, then drawGlyph strokes a white sign over it. A new code
 * needs a case in both switches: without one it gets a plain grey disc.
 */
#include "gui/controls/verdict_appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

QColor VerdictColor(eTavloCompatible code) {
  switch (code) {
    case eTavloCompatible::Compatible:
      return QColor(34, 139, 58);
    case eTavloCompatible::NotCompatible:
      return QColor(200, 38, 38);
    case eTavloCompatible::Undetermined:
      return QColor(226, 140, 0);
    case eTavloCompatible::Information:
      return QColor(32, 104, 196);
  }
  return QColor(120, 120, 120);
}

namespace {

// Coordinates are fractions of `size`, so the sign scales with the icon: at 16 pixels the pen is
// 2.08 wide and the tick starts at (4.48, 8.32). The painter's pen and brush are left changed, so
// this must be the last step.
void drawGlyph(QPainter& painter, eTavloCompatible code, qreal size) {
  QPen pen(Qt::white, size * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (code) {
    case eTavloCompatible::Compatible: {
      QPainterPath tick;
      tick.moveTo(size * 0.28, size * 0.52);
      tick.lineTo(size * 0.44, size * 0.68);
      tick.lineTo(size * 0.73, size * 0.35);
      painter.drawPath(tick);
      break;
    }
    case eTavloCompatible::NotCompatible:
      painter.drawLine(QPointF(size * 0.33, size * 0.33), QPointF(size * 0.67, size * 0.67));
      painter.drawLine(QPointF(size * 0.67, size * 0.33), QPointF(size * 0.33, size * 0.67));
      break;
    case eTavloCompatible::Undetermined: {
      QPainterPath hook;
      hook.moveTo(size * 0.36, size * 0.38);
      hook.cubicTo(size * 0.36, size * 0.18, size * 0.66, size * 0.18, size * 0.64, size * 0.38);
      hook.cubicTo(size * 0.62, size * 0.50, size * 0.50, size * 0.50, size * 0.50, size * 0.60);
      painter.drawPath(hook);
      // The dot is filled without an outline; the wide pen would add half its width and grow the
      // radius from 0.075 to 0.14 of the size.
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawEllipse(QPointF(size * 0.50, size * 0.76), size * 0.075, size * 0.075);
      break;
    }
    case eTavloCompatible::Information:
      painter.drawLine(QPointF(size * 0.50, size * 0.46), QPointF(size * 0.50, size * 0.74));
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawEllipse(QPointF(size * 0.50, size * 0.28), size * 0.08, size * 0.08);
      break;
  }
}

}  // namespace

QPixmap VerdictIcon(eTavloCompatible code, int size) {
  QPixmap icon(size, size);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = VerdictColor(code);
  painter.setPen(QPen(color.darker(130), size / 16.0));
  painter.setBrush(color);
  // The outline straddles the disc's edge, so the inset must exceed half its width. At 32 pixels
  // the pen and the inset are both 2, which leaves 1 clear pixel.
  const qreal inset = size / 16.0;
  painter.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
  drawGlyph(painter, code, size);
  return icon;
}
