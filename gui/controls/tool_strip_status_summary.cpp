/*
 * Draws a row with an arrow and switches the visibility of a list of other widgets. A left click
 * or an accepted key leads to ToggleDetails(), which, like the explicit show and hide methods,
 * goes through setDetailsShown(), so the flag, the widgets and the arrow change together. The
 * widgets are held through guarded pointers, and painting derives the arrow from the flag.
 */
#include "gui/controls/tool_strip_status_summary.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "gui/controls/elided_label.h"

namespace {

constexpr int kArrowSize = 8;

}  // namespace

toolStripStatusSummary::toolStripStatusSummary(QWidget* parent) : VerdictRow(parent, 0, 24, 36) {
  setCursor(Qt::PointingHandCursor);
  // Lets the row take focus by Tab or click; key presses reach it only while it has focus.
  setFocusPolicy(Qt::StrongFocus);
  QFont font = textLabel()->font();
  font.setPointSizeF(font.pointSizeF() * 1.1);
  font.setBold(true);
  textLabel()->setFont(font);
  // Room for the open/closed arrow at the right edge.
  layout()->setContentsMargins(layout()->contentsMargins() + QMargins(0, 0, 2 * kArrowSize, 0));
}

void toolStripStatusSummary::AddShowHideControl(QWidget* control) {
  showHideControls_.append(control);
  // A widget added while the details are closed starts hidden, in step with the others.
  control->setVisible(detailsShown_);
}

void toolStripStatusSummary::HideDetails() { setDetailsShown(false); }

void toolStripStatusSummary::ShowDetails() { setDetailsShown(true); }

void toolStripStatusSummary::ToggleDetails() { setDetailsShown(!detailsShown_); }

void toolStripStatusSummary::setDetailsShown(bool shown) {
  detailsShown_ = shown;
  for (const QPointer<QWidget>& control : showHideControls_) {
    // A QPointer turns null when its widget is deleted, so rows that are gone are skipped.
    if (control) control->setVisible(shown);
  }
  // The arrow's direction depends on the flag, so the row must be repainted.
  update();
}

void toolStripStatusSummary::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button outside the row does not toggle it, so a press can be abandoned by
  // dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    ToggleDetails();
    event->accept();
    return;
  }
  VerdictRow::mouseReleaseEvent(event);
}

void toolStripStatusSummary::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    ToggleDetails();
    event->accept();
    return;
  }
  VerdictRow::keyPressEvent(event);
}

void toolStripStatusSummary::paintEvent(QPaintEvent* event) {
  // The base row is painted first so that the arrow and focus frame land on top.
  VerdictRow::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(70, 84, 96));
  // With a size of 8 the centre lies 12 pixels from the right edge, inside the 16 added to the
  // margin.
  const QPointF centre(width() - 1.5 * kArrowSize, height() / 2.0);
  const qreal half = kArrowSize / 2.0;
  QPainterPath arrow;
  // Points down while the details are open, right while they are closed.
  if (detailsShown_) {
    arrow.moveTo(centre + QPointF(-half, -half / 2));
    arrow.lineTo(centre + QPointF(half, -half / 2));
    arrow.lineTo(centre + QPointF(0, half / 1.2));
  } else {
    arrow.moveTo(centre + QPointF(-half / 2, -half));
    arrow.lineTo(centre + QPointF(-half / 2, half));
    arrow.lineTo(centre + QPointF(half / 1.2, 0));
  }
  arrow.closeSubpath();
  painter.drawPath(arrow);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // Without this the frame would be filled with the arrow's colour.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(2.5, 3.5, -2.5, -3.5));
  }
}
