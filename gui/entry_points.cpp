#include "gui/entry_points.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "gui/global.h"
#include "gui/ui_window.h"

namespace {

constexpr int kProgressStep = 1;

bool bProgressBarSetupDone = false;

// Text from the checker: narrow, in the system's code page, up to its first NUL.
QString fromNarrow(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// The checker has no Qt application of its own: the first window makes the one the process
// keeps. A host that made its own (a test) keeps using that.
void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char programName[] = "Rvb_Check";
  static char* argv[] = {programName, nullptr};
  static QApplication application(argc, argv);
}

}  // namespace

void ShowUiWindow(boost::function<void()>& func, const std::string& responseFile) {
  Global::responseFilePath = fromNarrow(responseFile);
  ensureApplication();
  UiWindow window(func, Global::responseFilePath);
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
