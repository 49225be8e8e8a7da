#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// What the exported functions write to: the one window of the process and its controls.
class Global {
 public:
  // The owner of the message boxes shown through the exports; null while no window is open.
  static QPointer<QWidget> mainWindow;
  static QPointer<QLabel> statusLabel;
  static QPointer<QProgressBar> statusProgressBar;
  static QString responseFilePath;
};
