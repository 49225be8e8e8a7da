/*
 * Fills the window's service table with plain functions that keep no state between calls.
 */
#include "gui/window_services.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "gui/running_program_version.h"

namespace {

void showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                    const QString& title) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
  // Runs its own event loop, so the call blocks while windows still repaint.
  box.exec();
}

void openInBrowser(const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace

WindowServices desktopServices() {
  return WindowServices{&showMessageBox, &openInBrowser, &runningProgramFileVersion};
}
