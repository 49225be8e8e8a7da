#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;

// What the exported status functions write to: the controls of the one window of the process.
class Global {
 public:
  static QPointer<QLabel> statusLabel;
  static QPointer<QProgressBar> statusProgressBar;
  static QString responseFilePath;
};
