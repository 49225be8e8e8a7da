#include "gui/entry_points.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "checker/window_library.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

// The checker calls the exports through these types; the library must define exactly them.
static_assert(std::is_same_v<decltype(ShowUiWindow), ShowUiWindowFunction>);
static_assert(std::is_same_v<decltype(SetStatusLabel), SetStatusLabelFunction>);
static_assert(std::is_same_v<decltype(SetStatusProgressBar), SetStatusProgressBarFunction>);
static_assert(std::is_same_v<decltype(ShowInformationMessage), ShowMessageFunction>);
static_assert(std::is_same_v<decltype(ShowWarningMessage), ShowMessageFunction>);

namespace {

// The test program carries no version block, so the client's major version is 0: a server
// version with major 0 is shown.
const char kResponse[] =
    "<TavloReadyReport version=\"0.9\"><Overall><TavloCompatibility status=\"yes\">Ready"
    "</TavloCompatibility></Overall></TavloReadyReport>";

QWidget* mainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == "UiWindow") return window;
  }
  return nullptr;
}

template <typename Control>
Control* windowControl(const char* name) {
  QWidget* window = mainWindow();
  return window == nullptr ? nullptr : window->findChild<Control*>(QString::fromLatin1(name));
}

// A message box as the user saw it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QString ownerName;  // empty without an owner
};

std::string describe(const QList<SeenBox>& boxes) {
  QStringList lines;
  for (const SeenBox& box : boxes) lines.append(box.title + ": " + box.text);
  return lines.join("; ").toStdString();
}

// Closes the main window once it shows its close button, in the given way; counts the closes
// so the test can tell that ShowUiWindow returned only afterwards. Dismisses and keeps any
// message box, which would otherwise wait for a user.
class WindowCloser {
 public:
  enum class Way { CloseButton, FrameCloseBox };

  explicit WindowCloser(Way way) {
    poll_.callOnTimeout([this, way] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        QWidget* owner = box->parentWidget();
        messageBoxes_.append({box->windowTitle(), box->text(), box->icon(),
                              owner == nullptr ? QString() : owner->objectName()});
        box->done(QMessageBox::Ok);
        return;
      }
      auto* closeButton = windowControl<QWidget>("pictureBoxClose");
      if (closeButton == nullptr || !closeButton->isVisible()) return;
      ++closes_;
      if (way == Way::CloseButton) {
        QTest::mouseClick(closeButton, Qt::LeftButton);
      } else {
        mainWindow()->close();
      }
    });
    poll_.start(10);
  }

  int closes() const { return closes_; }
  const QList<SeenBox>& messageBoxes() const { return messageBoxes_; }

 private:
  QTimer poll_;
  int closes_ = 0;
  QList<SeenBox> messageBoxes_;
};

class EntryPointsTest : public testing::Test {
 protected:
  TemporaryDirectory work_;
  ScopedWorkingDirectory inWork_{work_.path()};
};

// The only test of this program that touches the progress bar: its set-up happens once per
// process.
TEST_F(EntryPointsTest, AssessmentUpdatesStatusAndProgressLiveAndRunsOnce) {
  struct Step {
    int value, minimum, maximum;
    QString status;
  };
  std::vector<Step> steps;
  int runs = 0;
  boost::function<void()> assess = [&] {
    ++runs;
    // Twelve tasks, then three calls too many; only the first call's total counts.
    const std::int32_t totals[] = {12, 12, 7, 0, 12, 12, 12, 12, 12, 12, 12, 12, 99, 12, 12};
    int task = 0;
    for (const std::int32_t& total : totals) {
      SetStatusLabel("[OK] Task" + std::to_string(++task));
      SetStatusProgressBar(total);
      const auto* bar = windowControl<QProgressBar>("statusBar");
      const auto* label = windowControl<QLabel>("statusLabel");
      ASSERT_TRUE(bar != nullptr && label != nullptr);
      steps.push_back({bar->value(), bar->minimum(), bar->maximum(), label->text()});
    }
    SetStatusLabel(std::string("cut\0after the NUL", 17));
    EXPECT_EQ(windowControl<QLabel>("statusLabel")->text(), "cut");
    SetStatusLabel("");
    EXPECT_EQ(windowControl<QLabel>("statusLabel")->text(), "");
    work_.writeFile("response.xml", kResponse);
  };
  WindowCloser closer(WindowCloser::Way::CloseButton);

  ShowUiWindow(assess, "NA");

  EXPECT_EQ(runs, 1);
  EXPECT_EQ(closer.closes(), 1);
  EXPECT_TRUE(closer.messageBoxes().isEmpty()) << describe(closer.messageBoxes());
  ASSERT_EQ(steps.size(), 15u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].value, std::min<int>(static_cast<int>(i) + 1, 12));
    EXPECT_EQ(steps[i].minimum, 0);
    EXPECT_EQ(steps[i].maximum, 12);
    EXPECT_EQ(steps[i].status, QString("[OK] Task%1").arg(i + 1));
  }
}

TEST_F(EntryPointsTest, NamedResponseFileIsShownWithoutRunningTheAssessment) {
  work_.writeFile("answer.xml", kResponse);
  int runs = 0;
  boost::function<void()> assess = [&] { ++runs; };
  WindowCloser closer(WindowCloser::Way::FrameCloseBox);

  ShowUiWindow(assess, (work_.path() / "answer.xml").string());

  EXPECT_EQ(runs, 0);
  EXPECT_EQ(closer.closes(), 1);
  EXPECT_TRUE(closer.messageBoxes().isEmpty()) << describe(closer.messageBoxes());
  EXPECT_EQ(mainWindow(), nullptr) << "the window is released when ShowUiWindow returns";
  // A late status call finds no window and does nothing.
  SetStatusLabel("[OK] late task");
  SetStatusProgressBar(12);
}

TEST_F(EntryPointsTest, InformationMessageOfTheRunShowsOverTheWindowBeforeTheErrorBox) {
  const std::string title = "Veltrane Platform Check ";
  const std::string text =
      "Veltrane Enterprise Check server can not be reached at this time, please contact your "
      "Quillon sales/support and forward results.xml (in same directory as Rvb_Check.exe)";
  // As after an unreachable server: the message, and an empty answer left behind.
  boost::function<void()> assess = [&] {
    ShowInformationMessage(title, text);
    work_.writeFile("response.xml", "");
  };
  WindowCloser closer(WindowCloser::Way::CloseButton);

  ShowUiWindow(assess, "NA");

  const QList<SeenBox>& boxes = closer.messageBoxes();
  ASSERT_EQ(boxes.size(), 2) << describe(boxes);
  EXPECT_EQ(boxes[0].title.toStdString(), title);
  EXPECT_EQ(boxes[0].text.toStdString(), text);
  EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
  EXPECT_EQ(boxes[0].ownerName, "UiWindow");
  EXPECT_EQ(boxes[1].title, "Error");
  EXPECT_TRUE(boxes[1].text.startsWith("XML format error on load of compatibility response. "))
      << boxes[1].text.toStdString();
  EXPECT_EQ(closer.closes(), 1);
}

TEST_F(EntryPointsTest, MessageBoxWithoutTheWindowStandsAlone) {
  const struct {
    const char* name;
    ShowMessageFunction* show;
    QMessageBox::Icon icon;
  } cases[] = {
      {"information", &ShowInformationMessage, QMessageBox::Information},
      {"warning", &ShowWarningMessage, QMessageBox::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowCloser closer(WindowCloser::Way::CloseButton);

    c.show("Veltrane Platform Check", "No salesforce record (sfdc.xml)\nKeep yours in the folder.");

    const QList<SeenBox>& boxes = closer.messageBoxes();
    ASSERT_EQ(boxes.size(), 1) << describe(boxes);
    EXPECT_EQ(boxes[0].title, "Veltrane Platform Check");
    EXPECT_EQ(boxes[0].text, "No salesforce record (sfdc.xml)\nKeep yours in the folder.");
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(boxes[0].ownerName, "");
    EXPECT_EQ(closer.closes(), 0);
  }
}

}  // namespace
