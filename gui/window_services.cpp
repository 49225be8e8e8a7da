#include "gui/window_services.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "gui/running_program_version.h"

namespace {

void showMessageBox(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  box.exec();
}

void openInBrowser(const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace

WindowServices desktopServices() {
  return WindowServices{&showMessageBox, &openInBrowser, &runningProgramFileVersion};
}
