#pragma once

#include <QLabel>
#include <QString>

// A one-line plain-text label that never asks for more room than a "…": it shows as much of its
// text as fits, cut with a "…", and then carries the whole text as its tooltip.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The whole text; text() is what is shown.
  void setText(const QString& text);
  const QString& wholeText() const { return wholeText_; }
  bool isElided() const { return text() != wholeText_; }

  // Room for the whole text.
  QSize sizeHint() const override;
  // Room for a "…".
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void showWhatFits();

  QString wholeText_;
};
