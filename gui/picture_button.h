#pragma once

#include <QLabel>
#include <QPixmap>

// A picture that acts as a button: clicked when the left mouse button is released over it, or
// with Space or Return while it has the keyboard focus. Like a picture box it takes no focus
// unless its window gives it a tab stop; then it shows a focus frame.
class PictureButton : public QLabel {
  Q_OBJECT

 public:
  explicit PictureButton(const QPixmap& picture, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
