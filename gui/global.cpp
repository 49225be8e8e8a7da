#include "gui/global.h"

#include <QLabel>
#include <QProgressBar>

QPointer<QLabel> Global::statusLabel;
QPointer<QProgressBar> Global::statusProgressBar;
QString Global::responseFilePath;
