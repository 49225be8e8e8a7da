/*
 * Makes the row text bold at its existing size and asks the base row for literal ampersands.
 */
#include "gui/controls/tool_strip_status_sub_category.h"

#include "gui/controls/elided_label.h"

toolStripStatusSubCategory::toolStripStatusSubCategory(QWidget* parent)
    : VerdictRow(parent, 22, 18, 28, Ampersands::Literal) {
  QFont font = textLabel()->font();
  font.setBold(true);
  textLabel()->setFont(font);
}
