#pragma once

#include <QString>

// The "FileVersion" text of the running program's version block, as written there
// ("3, 0, 0, 0"); empty when the program carries no version block.
QString runningProgramFileVersion();
