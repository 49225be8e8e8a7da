#pragma once

#include <QString>

#include "gui/controls/verdict_row.h"

// The row of one sub-category, under its category's row. Its text is shown as given: the window
// hands sub-category names over without doubling their "&".
class toolStripStatusSubCategory : public VerdictRow {
  Q_OBJECT

 public:
  explicit toolStripStatusSubCategory(QWidget* parent = nullptr);

  const QString& SubCategoryText() const { return rowText(); }
  void SetSubCategoryText(const QString& text) { setRowText(text); }
};
