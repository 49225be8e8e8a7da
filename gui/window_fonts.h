#pragma once

#include <QFont>

// "Microsoft Sans Serif" at `pointSize`, regular; where that face is missing the system's
// nearest one stands in.
QFont microsoftSansSerif(qreal pointSize);

// The font of every link in the window: "Microsoft Sans Serif" 9.75 point, underlined. A font
// set on a link replaces the underline the link gave itself, so this one carries it.
QFont linkLabelFont();
