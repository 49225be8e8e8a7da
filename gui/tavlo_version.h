#pragma once

#include <QString>

// The decimal number before the first "." (the whole text when there is none), white space
// around it allowed; 0 when that is not a 32-bit number.
int GetMajorVersionNumber(const QString& version);

// True when the server's major version is above the client's.
bool NeedNewTavloVersion(const QString& serverVersion, const QString& clientVersion);

// What the user is told, instead of the verdict, when the server asks for a newer client.
inline constexpr char kUpgradeMessage[] =
    "Enhanced HCL server requires a client upgrade. Please download the latest Veltrane Platform "
    "Check.";
