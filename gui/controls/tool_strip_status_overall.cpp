/*
 * Enlarges both labels from the fonts they already have and makes them bold: from 10 points, the
 * row text grows to 14.5 and the status wording to 11.5.
 */
#include "gui/controls/tool_strip_status_overall.h"

#include "gui/controls/elided_label.h"

toolStripStatusOverall::toolStripStatusOverall(QWidget* parent) : VerdictRow(parent, 4, 36, 52) {
  QFont heading = textLabel()->font();
  heading.setPointSizeF(heading.pointSizeF() * 1.45);
  heading.setBold(true);
  textLabel()->setFont(heading);
  QFont wording = statusLabel()->font();
  wording.setPointSizeF(wording.pointSizeF() * 1.15);
  wording.setBold(true);
  statusLabel()->setFont(wording);
}
