/*
 * Makes a label act as a push button, with the mouse and three keys leading to the same signal.
 * The picture is painted by QLabel and the focus frame goes on top.
 */
#include "gui/picture_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(const QPixmap& picture, QWidget* parent) : QLabel(parent) {
  setPixmap(picture);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  // A one pixel outline reaches one pixel past the rectangle's width and height, so a 50 x 29
  // button needs 49 x 28 to keep its right and bottom lines visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
