#pragma once

#include <QString>

#include "gui/controls/verdict_row.h"

// The row of one device or one device note.
class toolStripStatusDetail : public VerdictRow {
  Q_OBJECT

 public:
  explicit toolStripStatusDetail(QWidget* parent = nullptr);

  const QString& DetailText() const { return rowText(); }
  void SetDetailText(const QString& text) { setRowText(text); }
};
