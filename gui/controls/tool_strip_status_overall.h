#pragma once

#include <QString>

#include "gui/controls/verdict_row.h"

// The row with the overall verdict, drawn larger than the others.
class toolStripStatusOverall : public VerdictRow {
  Q_OBJECT

 public:
  explicit toolStripStatusOverall(QWidget* parent = nullptr);

  const QString& OverallText() const { return rowText(); }
  void SetOverallText(const QString& text) { setRowText(text); }

  QString ToolTipText() const { return toolTip(); }
  void SetToolTipText(const QString& text) { setToolTip(text); }
};
