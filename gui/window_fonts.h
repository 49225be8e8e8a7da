#pragma once

#include <QFont>

// "Microsoft Sans Serif" at `pointSize`, regular; where that face is missing, "DejaVu Sans", the
// face of the window's pictures, stands in, and where both are, the system's nearest one. (The
// nearest one Windows' fonts under Wine give is a serif face.)
QFont microsoftSansSerif(qreal pointSize);

// The font of every link in the window: "Microsoft Sans Serif" 9.75 point, underlined. A font
// set on a link replaces the underline the link gave itself, so this one carries it.
QFont linkLabelFont();
