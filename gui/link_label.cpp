/*
 * Makes a label act as a link that can be hovered, focused and activated. The link colour lives in
 * the palette's WindowText role, so it needs no field and a change shows in the text directly.
 * Mouse and keyboard both end in LinkClicked with the stored address; acting on it is left to the
 * receiver.
 */
#include "gui/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget* parent) : ElidedLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  SetLinkColor(palette().color(QPalette::Link));
}

QColor LinkLabel::LinkColor() const { return palette().color(QPalette::WindowText); }

void LinkLabel::SetLinkColor(const QColor& color) {
  QPalette linkPalette = palette();
  linkPalette.setColor(QPalette::WindowText, color);
  setPalette(linkPalette);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  ElidedLabel::enterEvent(event);
  emit MouseHover();
}

void LinkLabel::leaveEvent(QEvent* event) {
  ElidedLabel::leaveEvent(event);
  emit MouseLeave();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A widget keeps receiving the mouse while a button is held, so dragging off before release
  // cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit LinkClicked(linkAddress_);
    return;
  }
  ElidedLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    emit LinkClicked(linkAddress_);
    return;
  }
  ElidedLabel::keyPressEvent(event);
}
