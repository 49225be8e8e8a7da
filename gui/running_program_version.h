#pragma once

#include <QString>

// The "FileVersion" text of the running program's version block, as written there
// ("3, 0, 0, 0"), from the string table of its first translation; empty when the program
// carries no version block or the block has no such text.
QString runningProgramFileVersion();
