#include "gui/controls/tool_strip_status_sub_category.h"

#include <QLabel>

toolStripStatusSubCategory::toolStripStatusSubCategory(QWidget* parent)
    : VerdictRow(parent, 22, 18, 28) {
  QFont font = textLabel()->font();
  font.setBold(true);
  textLabel()->setFont(font);
}
