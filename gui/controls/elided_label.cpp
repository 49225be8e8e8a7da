/*
 * Keeps the whole text apart from the shown one and cuts it anew whenever the text, size, font or
 * contents area changes. The size hints measure the whole text, so cutting it does not shrink the
 * room the label asks for.
 */
#include "gui/controls/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

const QString kEllipsis = QStringLiteral("…");

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::setText(const QString& text) {
  wholeText_ = text;
  updateGeometry();
  showWhatFits();
}

QSize ElidedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  return fontMetrics().size(Qt::TextSingleLine, wholeText_) +
         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize whole = sizeHint();
  // A text narrower than the "…" asks only for its own width.
  return {std::min(whole.width(), fontMetrics().horizontalAdvance(kEllipsis)), whole.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showWhatFits();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
    updateGeometry();
    showWhatFits();
  }
}

void ElidedLabel::showWhatFits() {
  const QString shown =
      fontMetrics().elidedText(wholeText_, Qt::ElideRight, contentsRect().width());
  // The base version is named on purpose: this class's own setText would overwrite wholeText_ with
  // the cut text and call back here without end.
  QLabel::setText(shown);
  setToolTip(shown == wholeText_ ? QString() : wholeText_);
}
