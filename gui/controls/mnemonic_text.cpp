/*
 * Scans left to right and consumes doubled markers in pairs: "&&&File" gives "&File", and a lone
 * "&" at the end is dropped.
 */
#include "gui/controls/mnemonic_text.h"

QString MnemonicDisplayText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      shown.append('&');
      ++i;
    }
  }
  return shown;
}
