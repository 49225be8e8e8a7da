#include "gui/entry_points.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <optional>

#include "gui/global.h"
#include "gui/ui_window.h"

namespace {

constexpr int kProgressStep = 1;

bool bProgressBarSetupDone = false;

// Text from the checker: narrow, in the system's code page, up to its first NUL.
QString fromNarrow(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

void ShowUiWindow(boost::function<void()>& func, const std::string& responseFile) {
  Global::responseFilePath = fromNarrow(responseFile);
  // The checker has no Qt application of its own, so the window brings one that lives exactly
  // as long as the window: none of the toolkit is left for the exit handlers to tear down. A
  // host that made its own (a test) keeps using that.
  int argc = 1;
  char programName[] = "Rvb_Check";
  char* argv[] = {programName, nullptr};
  std::optional<QApplication> application;
  if (QApplication::instance() == nullptr) application.emplace(argc, argv);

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
