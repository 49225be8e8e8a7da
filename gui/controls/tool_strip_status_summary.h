#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "gui/controls/verdict_row.h"

// The row of one hardware category. It shows and hides the rows handed to AddShowHideControl
// together; a click (or Space/Return while focused) opens or closes them.
class toolStripStatusSummary : public VerdictRow {
  Q_OBJECT

 public:
  explicit toolStripStatusSummary(QWidget* parent = nullptr);

  const QString& CategoryText() const { return rowText(); }
  void SetCategoryText(const QString& text) { setRowText(text); }

  void AddShowHideControl(QWidget* control);
  void HideDetails();
  void ShowDetails();
  // Opens the details when closed, closes them when open.
  void ToggleDetails();
  bool DetailsShown() const { return detailsShown_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setDetailsShown(bool shown);

  QList<QPointer<QWidget>> showHideControls_;
  bool detailsShown_ = true;
};
