#pragma once

#include <QColor>
#include <QString>

#include "gui/controls/elided_label.h"

class QEnterEvent;

// A label whose whole text is one link, drawn in its link colour with a pointing hand and cut
// with a "…" when it is given less room than its text needs. It keeps the address it stands
// for and reports the mouse resting on it, leaving it, and clicks (Space or Return when it has
// the keyboard focus).
class LinkLabel : public ElidedLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

  QColor LinkColor() const;
  void SetLinkColor(const QColor& color);

  QString LinkAddress() const { return linkAddress_; }
  void SetLinkAddress(const QString& address) { linkAddress_ = address; }

 signals:
  void MouseHover();
  void MouseLeave();
  void LinkClicked(const QString& address);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString linkAddress_;
};
