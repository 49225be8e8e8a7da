#pragma once

#include <QString>
#include <QWidget>

#include "gui/controls/tavlo_compatible.h"

class ElidedLabel;
class QToolButton;

// One verdict row: a coloured marker, the verdict icon, the row's own text and, where given,
// the verdict wording. The row's text is cut with a "…" (and shown whole in its tooltip) when
// the row is too narrow for it; the wording keeps its room.
class VerdictRow : public QWidget {
  Q_OBJECT

 public:
  // Shows `code` without wording; returns the verdict button of the row.
  QToolButton* SetStatusMode(eTavloCompatible code);
  // Shows `code` with the verdict wording `text` beside the row's text.
  void SetStatusMode(eTavloCompatible code, const QString& text);

  eTavloCompatible StatusMode() const { return code_; }
  const QString& StatusText() const { return statusText_; }

 protected:
  // How a row reads the "&" in its text.
  enum class Ampersands {
    MnemonicMarkers,  // "&&" shows one "&", a single "&" marks the next character
    Literal,          // every "&" shows as it is
  };

  // `indent` moves the icon right of the marker; `iconSize` and `height` size the row.
  VerdictRow(QWidget* parent, int indent, int iconSize, int height,
             Ampersands ampersands = Ampersands::MnemonicMarkers);

  const QString& rowText() const { return rowText_; }
  void setRowText(const QString& text);
  ElidedLabel* textLabel() const { return textLabel_; }
  ElidedLabel* statusLabel() const { return statusLabel_; }

  void paintEvent(QPaintEvent* event) override;

 private:
  eTavloCompatible code_ = eTavloCompatible::Compatible;
  QString statusText_;
  QString rowText_;
  int iconSize_;
  Ampersands ampersands_;
  QToolButton* verdictButton_;
  ElidedLabel* textLabel_;
  ElidedLabel* statusLabel_;
};
