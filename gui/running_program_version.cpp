#include "gui/running_program_version.h"

QString runningProgramFileVersion() { return QString(); }
