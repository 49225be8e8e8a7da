/*
 * Builds a row from a button, two labels and a card it paints itself, and keeps them in step with
 * the verdict. The constructor lays out the children and sets a first verdict. Later SetStatusMode
 * calls refresh the icon, wording and colour and ask for a repaint, in which paintEvent reads the
 * stored code for the marker.
 */
#include "gui/controls/verdict_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "gui/controls/elided_label.h"
#include "gui/controls/mnemonic_text.h"
#include "gui/controls/verdict_appearance.h"

namespace {

constexpr int kMarkerWidth = 5;
constexpr int kCornerRadius = 4;
// A wording longer than this may be cut too, so that no row grows wider than its panel.
constexpr int kWidestUncutWording = 260;

}  // namespace

VerdictRow::VerdictRow(QWidget* parent, int indent, int iconSize, int height, Ampersands ampersands)
    : QWidget(parent),
      iconSize_(iconSize),
      ampersands_(ampersands),
      verdictButton_(new QToolButton(this)),
      textLabel_(new ElidedLabel(this)),
      statusLabel_(new ElidedLabel(this)) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // The row handles the mouse itself; its parts only show.
  verdictButton_->setObjectName("verdictButton");
  verdictButton_->setAutoRaise(true);
  verdictButton_->setFocusPolicy(Qt::NoFocus);
  verdictButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
  verdictButton_->setIconSize(QSize(iconSize, iconSize));
  textLabel_->setObjectName("rowText");
  statusLabel_->setObjectName("statusText");
  statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* layout = new QHBoxLayout(this);
  // The left margin clears the painted marker, which the layout knows nothing of: with an indent
  // of 20 the icon starts at 5 + 4 + 20 = 29.
  layout->setContentsMargins(kMarkerWidth + 4 + indent, 0, 10, 0);
  layout->setSpacing(6);
  layout->addWidget(verdictButton_);
  layout->addWidget(textLabel_, 1);
  layout->addWidget(statusLabel_);

  // Comes last because it uses the child widgets and the icon size; it gives the row an icon
  // before any caller sets a verdict.
  SetStatusMode(eTavloCompatible::Compatible);
}

QToolButton* VerdictRow::SetStatusMode(eTavloCompatible code) {
  // The empty text also clears the wording of an earlier verdict.
  SetStatusMode(code, QString());
  return verdictButton_;
}

void VerdictRow::SetStatusMode(eTavloCompatible code, const QString& text) {
  code_ = code;
  statusText_ = text;
  verdictButton_->setIcon(VerdictIcon(code, iconSize_));
  // Set before the size hint is read below, so that the minimum width fits the new wording: a hint
  // of 180 gives 180, one of 400 gives 260.
  statusLabel_->setText(text);
  // The wording gives way only when it is too long to leave the row's text any room.
  statusLabel_->setMinimumWidth(std::min(statusLabel_->sizeHint().width(), kWidestUncutWording));
  QPalette palette = statusLabel_->palette();
  palette.setColor(QPalette::WindowText, VerdictColor(code).darker(115));
  statusLabel_->setPalette(palette);
  // The marker belongs to the row's own painting, so changing the children alone would not
  // recolour it.
  update();
}

void VerdictRow::setRowText(const QString& text) {
  // The text is kept as given, so rowText() still returns the ampersands that the label may not
  // show.
  rowText_ = text;
  textLabel_->setText(ampersands_ == Ampersands::Literal ? text : MnemonicDisplayText(text));
}

void VerdictRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half pixels put the thin outline on pixel centres; the extra pixel above and below keeps
  // stacked cards apart.
  const QRectF card = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
  painter.setPen(QColor(205, 214, 221));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(VerdictColor(code_));
  painter.drawRoundedRect(QRectF(card.left(), card.top(), kMarkerWidth, card.height()),
                          kCornerRadius / 2.0, kCornerRadius / 2.0);
}
