/*
 * Hands three fixed numbers to VerdictRow and leaves the label fonts unchanged.
 */
#include "gui/controls/tool_strip_status_detail.h"

toolStripStatusDetail::toolStripStatusDetail(QWidget* parent) : VerdictRow(parent, 44, 16, 26) {}
