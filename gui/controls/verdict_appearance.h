#pragma once

#include <QColor>
#include <QPixmap>

#include "gui/controls/tavlo_compatible.h"

// Colour that stands for a verdict code in every row.
QColor VerdictColor(eTavloCompatible code);

// The verdict's icon, `size` pixels square: a tick, a cross, a question mark or an "i" on a
// disc of the verdict's colour.
QPixmap VerdictIcon(eTavloCompatible code, int size);
