#pragma once

#include <QString>

// The decimal number before the first "." (the whole text when there is none), white space
// around it allowed; 0 when that is not a 32-bit number.
int GetMajorVersionNumber(const QString& version);

// True when the server's major version is above the client's.
bool NeedNewTavloVersion(const QString& serverVersion, const QString& clientVersion);
