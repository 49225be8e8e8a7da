/*
 * Replaces in a copy, because QString::replace changes the string it is called on.
 */
#include "gui/client_version.h"

QString GetTavloReadyVersion(const QString& fileVersion) {
  return QString(fileVersion).replace(QLatin1Char(','), QLatin1Char('.'));
}
