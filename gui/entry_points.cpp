#include "gui/entry_points.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>
#include <optional>

#include "gui/global.h"
#include "gui/pictures/pictures.h"
#include "gui/ui_window.h"
#include "gui/window_services.h"

namespace {

constexpr int kProgressStep = 1;

bool bProgressBarSetupDone = false;

// Text from the checker: narrow, in the system's code page, up to its first NUL.
QString fromNarrow(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// The checker has no Qt application of its own, so a call that shows something brings one that
// lives exactly as long as the call: none of the toolkit is left for the exit handlers to tear
// down. A host that made its own (a test, or the window around a message box) keeps using that.
class ApplicationForTheCall {
 public:
  ApplicationForTheCall() {
    if (QApplication::instance() != nullptr) return;
    application_.emplace(argc_, argv_);
    // A message box shown without the window carries the window's icon all the same.
    QApplication::setWindowIcon(windowIconImages());
  }
  ApplicationForTheCall(const ApplicationForTheCall&) = delete;
  ApplicationForTheCall& operator=(const ApplicationForTheCall&) = delete;

 private:
  // The desktop ties windows of this class name to the checker's menu entry.
  char programName_[10] = "Rvb_Check";
  char* argv_[2] = {programName_, nullptr};
  int argc_ = 1;
  std::optional<QApplication> application_;
};

void showMessageBox(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
  const ApplicationForTheCall application;
  desktopServices().showMessage(Global::mainWindow, icon, fromNarrow(text), fromNarrow(title));
}

}  // namespace

void ShowUiWindow(boost::function<void()>& func, const std::string& responseFile) {
  Global::responseFilePath = fromNarrow(responseFile);
  const ApplicationForTheCall application;

  UiWindow window(func, Global::responseFilePath);
  Global::mainWindow = &window;
  Global::statusLabel = window.getStatusLabel();
  Global::statusProgressBar = window.getStatusProgressBar();

  QEventLoop messageLoop;
  QObject::connect(&window, &UiWindow::closed, &messageLoop, &QEventLoop::quit);
  window.show();
  messageLoop.exec();
}

void SetStatusLabel(const std::string& msg) {
  QLabel* label = Global::statusLabel;
  if (label == nullptr) return;
  const QRect before = label->geometry();
  label->setText(fromNarrow(msg));
  label->adjustSize();
  // Painted at once: the assessment holds the thread, so no event loop would paint it.
  label->parentWidget()->repaint(before.united(label->geometry()));
}

void SetStatusProgressBar(const std::int32_t& iNumTotal) {
  QProgressBar* bar = Global::statusProgressBar;
  if (bar == nullptr) return;
  if (!bProgressBarSetupDone) {
    bar->setRange(0, iNumTotal);
    bar->setValue(1);
    bProgressBarSetupDone = true;
  } else {
    bar->setValue(std::min(bar->value() + kProgressStep, bar->maximum()));
  }
  bar->repaint();
}

void ShowInformationMessage(const std::string& title, const std::string& text) {
  showMessageBox(QMessageBox::Information, title, text);
}

void ShowWarningMessage(const std::string& title, const std::string& text) {
  showMessageBox(QMessageBox::Warning, title, text);
}
