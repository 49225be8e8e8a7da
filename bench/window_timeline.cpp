// Loaded into the checker (LD_PRELOAD) by bench/window: notes when the window is first painted
// and when the first verdict row is, as wall-clock nanoseconds in the file named by
// RVB_TIMELINE_FILE, then closes the window so that the run ends.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

long long wallClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void note(const char* what) {
  const char* path = std::getenv("RVB_TIMELINE_FILE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %lld\n", what, wallClockNanoseconds());
    std::fclose(file);
  }
}

class PaintWatcher : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (!windowPainted_ && widget->isWindow()) {
      windowPainted_ = true;
      note("window-painted");
    }
    // The verdict rows are the window library's own widgets, known here by their class name.
    if (!verdictPainted_ && watched->inherits("VerdictRow")) {
      verdictPainted_ = true;
      // Noted once this paint is done, which the next turn of the event loop follows.
      QTimer::singleShot(0, [] {
        note("verdict-painted");
        QApplication::closeAllWindows();
      });
    }
    return false;
  }

 private:
  bool windowPainted_ = false;
  bool verdictPainted_ = false;
};

void watchPaints() { qApp->installEventFilter(new PaintWatcher); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
