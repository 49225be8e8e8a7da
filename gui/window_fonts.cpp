#include "gui/window_fonts.h"

#include <QString>

QFont microsoftSansSerif(qreal pointSize) {
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setPointSizeF(pointSize);
  return font;
}

QFont linkLabelFont() {
  QFont font = microsoftSansSerif(9.75);
  font.setUnderline(true);
  return font;
}
