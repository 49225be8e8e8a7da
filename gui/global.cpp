/*
 * Defines the shared pointers; QPointer turns null when its widget is destroyed.
 */
#include "gui/global.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

QPointer<QWidget> Global::mainWindow;
QPointer<QLabel> Global::statusLabel;
QPointer<QProgressBar> Global::statusProgressBar;
QString Global::responseFilePath;
