#pragma once

#include <QLabel>
#include <QPixmap>

// A picture that acts as a button: clicked when the left mouse button is released over it.
// Like a picture box it never takes the keyboard focus.
class PictureButton : public QLabel {
  Q_OBJECT

 public:
  explicit PictureButton(const QPixmap& picture, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
