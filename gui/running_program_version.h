#pragma once

#include <QString>
#include <string>

// The "FileVersion" text of the version block of the program file `fileName`, as written there
// ("3, 0, 0, 0"), from the string table of its first translation; empty when the file carries
// no version block or the block has no such text.
QString programFileVersion(const std::wstring& fileName);

// The same of the running program's own block.
QString runningProgramFileVersion();
