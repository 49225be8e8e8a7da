#pragma once

#include <QString>

// The client version shown to the user and compared with the server's: the running
// program's file version with every "," made "." ("3, 0, 0, 0" reads "3. 0. 0. 0").
QString GetTavloReadyVersion(const QString& fileVersion);
