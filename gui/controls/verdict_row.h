#pragma once

#include <QString>
#include <QWidget>

#include "gui/controls/tavlo_compatible.h"

class QLabel;
class QToolButton;

// One verdict row: a coloured marker, the verdict icon, the row's own text and, where given,
// the verdict wording. The row's text is taken with keyboard-mnemonic markers ("&&" shows "&").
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
  // `indent` moves the icon right of the marker; `iconSize` and `height` size the row.
  VerdictRow(QWidget* parent, int indent, int iconSize, int height);

  const QString& rowText() const { return rowText_; }
  void setRowText(const QString& text);
  QLabel* textLabel() const { return textLabel_; }
  QLabel* statusLabel() const { return statusLabel_; }

  void paintEvent(QPaintEvent* event) override;

 private:
  eTavloCompatible code_ = eTavloCompatible::Compatible;
  QString statusText_;
  QString rowText_;
  int iconSize_;
  QToolButton* verdictButton_;
  QLabel* textLabel_;
  QLabel* statusLabel_;
};
