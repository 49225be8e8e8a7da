/*
 * Compares versions by their leading number alone: "4.0" is above "3.9", "3.9" isn't above "3.0",
 * and unreadable text counts as 0.
 */
#include "gui/tavlo_version.h"

int GetMajorVersionNumber(const QString& version) {
  const qsizetype point = version.indexOf('.');
  bool ok = false;
  const int number = (point < 0 ? version : version.left(point)).trimmed().toInt(&ok, 10);
  return ok ? number : 0;
}

bool NeedNewTavloVersion(const QString& serverVersion, const QString& clientVersion) {
  return GetMajorVersionNumber(serverVersion) > GetMajorVersionNumber(clientVersion);
}
