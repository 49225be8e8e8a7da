#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QUrl;
class QWidget;

// What the window asks of the desktop, gathered so that tests can stand in for it.
struct WindowServices {
  // Shows a modal message box with `icon` and an OK button; returns once the user has dismissed
  // it. `owner` may be null.
  std::function<void(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                     const QString& title)>
      showMessage;
  // Opens a web address with the user's default browser.
  std::function<void(const QUrl& address)> openUrl;
  // The file version of the running program as its version block states it ("3, 0, 0, 0");
  // empty when the program has none.
  std::function<QString()> fileVersion;
};

// The real desktop: Qt message boxes, the default browser, the running program's version block.
WindowServices desktopServices();
