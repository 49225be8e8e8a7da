/*
 * Draws the captioned button pictures through one shared routine. buttonPicture layers a gradient
 * body, a gloss and a shadowed caption; the public functions choose only width and text. The
 * caption is not shrunk to fit, so a longer one needs a wider picture.
 */
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "gui/pictures/pictures.h"

namespace {

constexpr int kButtonHeight = 29;

// A glossy blue pill with a white caption, at home on the window's dark ground and on the
// light About box alike.
QPixmap buttonPicture(int width, const QString& caption) {
  QPixmap picture(width, kButtonHeight);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF body = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0.0, QColor(52, 168, 206));
  fill.setColorAt(0.5, QColor(14, 118, 156));
  fill.setColorAt(1.0, QColor(4, 78, 110));
  painter.setPen(QPen(QColor(0, 42, 62), 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(body, 6, 6);

  QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
  gloss.setColorAt(0.0, QColor(255, 255, 255, 110));
  gloss.setColorAt(1.0, QColor(255, 255, 255, 12));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gloss);
  // The gloss covers the upper half only: the body runs from 0.5 to 28.5, so the gloss runs from 2
  // to 14.5, where its gradient ends too.
  painter.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -body.height() / 2), 5, 5);

  QFont font(QStringLiteral("DejaVu Sans"));
  // Sized in pixels, not points, so the caption keeps its fit in the fixed picture at any screen
  // resolution.
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0, 30, 45, 120));
  // The dark copy, one pixel lower, must come first so that the white caption covers all but its
  // shadow.
  painter.drawText(body.translated(0, 1), Qt::AlignCenter, caption);
  painter.setPen(Qt::white);
  painter.drawText(body, Qt::AlignCenter, caption);
  return picture;
}

}  // namespace

QPixmap closePicture() { return buttonPicture(50, QStringLiteral("Close")); }

QPixmap aboutPicture() { return buttonPicture(50, QStringLiteral("About")); }

QPixmap checkAgainPicture() { return buttonPicture(90, QStringLiteral("Check Again")); }
