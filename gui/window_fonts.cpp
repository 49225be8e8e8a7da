#include "gui/window_fonts.h"

#include <QString>
#include <QStringList>

QFont microsoftSansSerif(qreal pointSize) {
  QFont font;
  font.setFamilies(
      QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(pointSize);
  return font;
}

QFont linkLabelFont() {
  QFont font = microsoftSansSerif(9.75);
  font.setUnderline(true);
  return font;
}
