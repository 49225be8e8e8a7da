#include "gui/ui_window.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/about_dialog.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/tool_strip_status_summary.h"
#include "gui/link_label.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

const QColor kAquamarine(127, 255, 212);
const char kUpgradeMessage[] =
    "Enhanced HCL server requires a client upgrade. Please download the latest Veltrane Platform "
    "Check.";

std::string response(const std::string& version, const std::string& linkText) {
  return "<TavloReadyReport version=\"" + version +
         "\"><Overall><TavloCompatibility status=\"yes\">Ready</TavloCompatibility></Overall>"
         "<Links><Link><Url>https://veltrane.example/hcl</Url><Text>" +
         linkText + "</Text></Link></Links></TavloReadyReport>";
}

struct ShownMessage {
  QWidget* owner;
  QMessageBox::Icon icon;
  QString text;
  QString title;
};

class UiWindowTest : public testing::Test {
 protected:
  std::unique_ptr<UiWindow> makeWindow(const QString& responseFilePath,
                                       const boost::function<void()>& assess = {}) {
    WindowServices services{
        [this](QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& title) {
          messages_.push_back({owner, icon, text, title});
        },
        [this](const QUrl& address) { opened_.push_back(address); },
        [] { return QStringLiteral("3, 0, 0, 0"); }};
    return std::make_unique<UiWindow>(assess, responseFilePath, services);
  }

  // Shows the window and waits for the end of its first-shown work, which always ends by
  // showing the close button.
  static void showAndSettle(UiWindow& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control(window, "pictureBoxClose")->isVisible(); }));
  }

  template <typename Control = QWidget>
  static Control* control(const QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // What is left on screen once the window has settled.
  static void expectEndState(const UiWindow& window, bool responseShown) {
    EXPECT_EQ(control(window, "splitContainerLinksAndResponse")->isVisible(), responseShown);
    EXPECT_TRUE(control(window, "pictureBoxClose")->isVisible());
    EXPECT_TRUE(control(window, "pictureBoxAbout")->isVisible());
    EXPECT_FALSE(control(window, "pictureBoxCheckAgain")->isVisible());
    for (const char* progress : {"statusLabel", "statusBar", "pictureBoxLogoProgress"}) {
      EXPECT_FALSE(control(window, progress)->isVisible()) << progress;
    }
  }

  TemporaryDirectory work_;
  ScopedWorkingDirectory inWork_{work_.path()};
  std::vector<ShownMessage> messages_;
  std::vector<QUrl> opened_;
};

TEST_F(UiWindowTest, ResponseArgumentDecidesWhetherTheAssessmentRuns) {
  struct Case {
    const char* name;
    const char* responseArgument;
    int expectedRuns;
    const char* expectedLinkText;
  };
  const Case cases[] = {
      {"NA runs the assessment, then reads what it left", "NA", 1, "written by the assessment"},
      {"a named file is shown without running anything", "saved/answer.xml", 0, "saved answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boost::filesystem::remove(work_.path() / "response.xml");
    work_.writeFile("saved/answer.xml", response("3.9", "saved answer"));
    int runs = 0;
    auto window = makeWindow(QString::fromLatin1(c.responseArgument), [&] {
      ++runs;
      work_.writeFile("response.xml", response("3.0", "written by the assessment"));
    });
    showAndSettle(*window);

    EXPECT_EQ(runs, c.expectedRuns);
    EXPECT_TRUE(messages_.empty());
    expectEndState(*window, true);
    EXPECT_EQ(control<QLabel>(*window, "linkLabelDynamic0")->text(), c.expectedLinkText);
  }
}

TEST_F(UiWindowTest, ProgressAreaIsShownWhileTheAssessmentRuns) {
  std::vector<std::string> visibleDuringRun;
  QString statusText;
  QImage onScreenDuringRun;
  QImage logoDuringRun;
  std::unique_ptr<UiWindow> window;
  window = makeWindow(QStringLiteral("NA"), [&] {
    for (const char* name :
         {"statusLabel", "statusBar", "pictureBoxLogoProgress", "pictureBoxClose",
          "pictureBoxAbout", "pictureBoxCheckAgain", "splitContainerLinksAndResponse"}) {
      if (control(*window, name)->isVisible()) visibleDuringRun.push_back(name);
    }
    statusText = control<QLabel>(*window, "statusLabel")->text();
    // What the screen shows while the assessment holds the thread, not a fresh rendering.
    onScreenDuringRun = window->screen()->grabWindow(window->winId()).toImage();
    logoDuringRun = control(*window, "pictureBoxLogoProgress")->grab().toImage();
    work_.writeFile("response.xml", response("3.0", "link"));
  });
  showAndSettle(*window);

  const QRect logoPlace = control(*window, "pictureBoxLogoProgress")->geometry();
  ASSERT_EQ(onScreenDuringRun.size(), window->size());
  EXPECT_EQ(onScreenDuringRun.copy(logoPlace).convertToFormat(QImage::Format_RGB32),
            logoDuringRun.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(visibleDuringRun,
            (std::vector<std::string>{"statusLabel", "statusBar", "pictureBoxLogoProgress"}));
  EXPECT_EQ(statusText, "Running");
  expectEndState(*window, true);
}

TEST_F(UiWindowTest, UnreadableResponseShowsTheErrorBoxAndNoVerdict) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    const char* expectedStart;
  };
  const Case cases[] = {
      {"no response file", std::nullopt, "Unable to load compatibility response. "},
      {"empty file from a failed submission", "",
       "XML format error on load of compatibility response. "},
      {"cut-off document", "<TavloReadyReport version=\"3.0\"><Overall>",
       "XML format error on load of compatibility response. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    boost::filesystem::remove(work_.path() / "response.xml");
    if (c.content) work_.writeFile("response.xml", *c.content);
    auto window = makeWindow(QStringLiteral("NA"));
    showAndSettle(*window);

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.startsWith(QString::fromLatin1(c.expectedStart)))
        << messages_[0].text.toStdString();
    EXPECT_GT(messages_[0].text.size(), qsizetype(std::string(c.expectedStart).size()));
    EXPECT_EQ(messages_[0].title, "Error");
    EXPECT_EQ(messages_[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(messages_[0].owner, window.get());
    expectEndState(*window, false);
    EXPECT_TRUE(control(*window, "rowPanel")->findChildren<QWidget*>().isEmpty());
  }
}

TEST_F(UiWindowTest, NewerServerAsksForAnUpgradeInsteadOfShowingTheVerdict) {
  work_.writeFile("response.xml", response("4.1", "not to be shown"));
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, kUpgradeMessage);
  EXPECT_EQ(messages_[0].title, "Veltrane Platform Check");
  EXPECT_EQ(messages_[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(messages_[0].owner, window.get());
  expectEndState(*window, false);
  EXPECT_EQ(window->findChild<QWidget*>("linkLabelDynamic0"), nullptr);
  EXPECT_TRUE(control(*window, "rowPanel")->findChildren<QWidget*>().isEmpty());
}

TEST(DesktopServices, MessageBoxIsModalAndCentredOnItsOwner) {
  const struct {
    const char* name;
    QMessageBox::Icon icon;
    QString title;
  } cases[] = {
      {"the window's own box", QMessageBox::NoIcon, QStringLiteral("Error")},
      {"the checker's information message", QMessageBox::Information,
       QStringLiteral("Veltrane Platform Check ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setGeometry(200, 150, 859, 515);
    owner.show();
    QString seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen = box->windowTitle() + ": " + box->text();
      EXPECT_EQ(box->icon(), c.icon);
      EXPECT_EQ(box->parentWidget(), &owner);
      EXPECT_NE(box->windowModality(), Qt::NonModal);
      // Up to the room the toolkit leaves for a frame that no window manager reports.
      const QPoint offset = owner.frameGeometry().center() - box->frameGeometry().center();
      EXPECT_LE(std::abs(offset.x()), 11);
      EXPECT_LE(std::abs(offset.y()), 41);
      box->done(QMessageBox::Ok);
    });

    desktopServices().showMessage(&owner, c.icon, QStringLiteral("Unable to load"), c.title);

    EXPECT_EQ(seen, c.title + ": Unable to load");
  }
}

TEST_F(UiWindowTest, AboutButtonOpensOneMoreDialogEachTime) {
  work_.writeFile("response.xml", response("3.0", "link"));
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);

  for (int click = 1; click <= 2; ++click) {
    QTest::mouseClick(control(*window, "pictureBoxAbout"), Qt::LeftButton);
    const QList<AboutDialog*> dialogs = window->findChildren<AboutDialog*>();
    ASSERT_EQ(dialogs.size(), click);
    for (AboutDialog* dialog : dialogs) {
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(control<QLabel>(*dialog, "labelVersionNumber")->text(), "3. 0. 0. 0");
    }
  }
  EXPECT_TRUE(window->isVisible());
}

TEST_F(UiWindowTest, LongTextsAreCutWhileEveryVerdictStaysInView) {
  const std::string longName(90, 'N');
  const std::string longDescription = "Graphics adapter " + std::string(200, 'd');
  const std::string longLink = "Compatibility list " + std::string(80, 'l');
  work_.writeFile("response.xml",
                  "<TavloReadyReport version=\"3.0\"><Overall><DisplayName>" + longName +
                      "</DisplayName><TavloCompatibility status=\"no\">Not ready for Veltrane"
                      "</TavloCompatibility></Overall><Display><DisplayName>Graphics</DisplayName>"
                      "<TavloCompatibility status=\"no\">Not supported</TavloCompatibility>"
                      "<Video><Device><Description>" +
                      longDescription +
                      "</Description><TavloCompatibility status=\"no\">Not supported"
                      "</TavloCompatibility></Device></Video></Display><Links><Link><Url>"
                      "https://veltrane.example/hcl</Url><Text>" +
                      longLink + "</Text></Link></Links></TavloReadyReport>");
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);
  for (auto* summary : window->findChildren<toolStripStatusSummary*>()) {
    if (summary->CategoryText() == "Graphics") QTest::mouseClick(summary, Qt::LeftButton);
  }
  QApplication::processEvents();

  auto* panel = control<QScrollArea>(*window, "responsePanel");
  EXPECT_FALSE(panel->horizontalScrollBar()->isVisible());
  EXPECT_LE(panel->widget()->width(), panel->viewport()->width());
  QStringList cut;
  for (auto* row : panel->widget()->findChildren<VerdictRow*>()) {
    if (!row->isVisible()) continue;
    const auto* text = row->findChild<ElidedLabel*>("rowText");
    const auto* wording = row->findChild<ElidedLabel*>("statusText");
    SCOPED_TRACE(text->wholeText().toStdString());
    if (text->isElided()) {
      cut << text->wholeText();
      EXPECT_TRUE(text->text().endsWith(QStringLiteral("…"))) << text->text().toStdString();
      EXPECT_EQ(text->toolTip(), text->wholeText());
    }
    EXPECT_FALSE(wording->isElided()) << wording->text().toStdString();
    const QRect wordingPlace(wording->mapTo(panel->viewport(), QPoint()), wording->size());
    EXPECT_TRUE(panel->viewport()->rect().contains(wordingPlace));
    EXPECT_GE(wordingPlace.left(), text->mapTo(panel->viewport(), text->rect().topRight()).x());
  }
  cut.sort();
  EXPECT_EQ(cut, (QStringList{QString::fromStdString(longDescription),
                              QString::fromStdString(longName)}));

  auto* link = control<LinkLabel>(*window, "linkLabelDynamic0");
  EXPECT_TRUE(link->isElided());
  EXPECT_TRUE(link->text().endsWith(QStringLiteral("…")));
  EXPECT_EQ(link->toolTip(), QString::fromStdString(longLink));
  EXPECT_LE(link->geometry().right(), control(*window, "linkPanel")->contentsRect().right());
}

TEST_F(UiWindowTest, LinksTurnAquamarineOnHoverAndTakeTheLoadedColourOnLeave) {
  const QColor loadedColour(200, 220, 40);
  work_.writeFile("response.xml", response("3.0", "Compatibility list"));
  auto window = makeWindow(QStringLiteral("NA"));
  control<LinkLabel>(*window, "linkLabelLumacor")->SetLinkColor(loadedColour);
  showAndSettle(*window);

  for (const char* name : {"linkLabelLumacor", "linkLabelDynamic0"}) {
    SCOPED_TRACE(name);
    auto* link = control<LinkLabel>(*window, name);
    QTest::mouseMove(link, link->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->LinkColor() == kAquamarine; }));
    QTest::mouseMove(window.get(), QPoint(600, 500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->LinkColor() == loadedColour; }));
  }
}

TEST_F(UiWindowTest, LinksOpenTheirAddresses) {
  struct Case {
    const char* link;
    const char* expectedAddress;
  };
  const Case cases[] = {
      {"linkLabelLumacor", RVB_MAKER_SITE_URL},
      {"linkLabelDynamic0", "https://veltrane.example/hcl"},
  };
  work_.writeFile("response.xml", response("3.0", "Compatibility list"));
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    opened_.clear();
    QTest::mouseClick(control(*window, c.link), Qt::LeftButton);
    EXPECT_EQ(opened_, std::vector<QUrl>{QUrl(QString::fromLatin1(c.expectedAddress))});
  }
}

TEST_F(UiWindowTest, LinksAreUnderlinedInTheirDesignedFont) {
  work_.writeFile("response.xml", response("3.0", "Compatibility list"));
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);

  for (const char* name : {"linkLabelLumacor", "linkLabelDynamic0"}) {
    SCOPED_TRACE(name);
    const QFont font = control(*window, name)->font();
    EXPECT_EQ(font.family(), "Microsoft Sans Serif");
    // Under Wine the system's own fallback is a serif face.
    EXPECT_EQ(font.families(), QStringList({"Microsoft Sans Serif", "DejaVu Sans"}));
    EXPECT_EQ(font.pointSizeF(), 9.75);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
  }
}

TEST_F(UiWindowTest, CloseButtonClosesTheWindow) {
  work_.writeFile("response.xml", response("3.0", "link"));
  auto window = makeWindow(QStringLiteral("NA"));
  QSignalSpy closed(window.get(), &UiWindow::closed);
  showAndSettle(*window);

  QTest::mouseClick(control(*window, "pictureBoxClose"), Qt::LeftButton);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(UiWindowTest, WindowAndControlsHaveTheirDesignedPlaces) {
  work_.writeFile("response.xml", response("3.0", "link"));
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);

  EXPECT_EQ(window->windowTitle(), "Veltrane Platform Check");
  EXPECT_EQ(window->size(), QSize(859, 515));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window->windowIcon().isNull());

  struct Case {
    const char* name;
    QRect geometry;
  };
  const Case cases[] = {
      {"pictureBoxLogoProgress", {311, 100, 261, 63}},
      {"pictureBoxCheckAgain", {641, 481, 92, 30}},
      {"pictureBoxClose", {796, 481, 51, 30}},
      {"pictureBoxAbout", {739, 481, 51, 30}},
      {"statusBar", {311, 169, 261, 23}},
      {"splitContainerLinksAndResponse", {12, 12, 835, 467}},
      {"linkPanel", {0, 0, 281, 467}},
      {"logo", {13, 13, 257, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(control(*window, c.name)->geometry(), c.geometry);
  }
  EXPECT_EQ(control(*window, "statusLabel")->pos(), QPoint(308, 195));
  EXPECT_EQ(control(*window, "linkLabelLumacor")->pos(), QPoint(13, 422));
  EXPECT_EQ(control<QLabel>(*window, "linkLabelLumacor")->text(), "Quillon System, Inc.");
}

TEST_F(UiWindowTest, TabGoesThroughTheLinksThenTheRowsThenAboutAndClose) {
  std::string links;
  for (int i = 0; i < 6; ++i) {
    links += "<Link><Url>https://veltrane.example/" + std::to_string(i) + "</Url><Text>link " +
             std::to_string(i) + "</Text></Link>";
  }
  std::string categories;
  for (const char* category : {"Other", "Network", "Display", "Memory", "CPU"}) {
    categories += std::string("<") + category + "><DisplayName>" + category +
                  " name</DisplayName></" + category + ">";
  }
  work_.writeFile("response.xml", "<TavloReadyReport version=\"3.0\"><Links>" + links + "</Links>" +
                                      categories + "</TavloReadyReport>");
  auto window = makeWindow(QStringLiteral("NA"));
  showAndSettle(*window);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  const auto focused = [] {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return QStringLiteral("nothing");
    if (auto* summary = qobject_cast<toolStripStatusSummary*>(focus)) {
      return summary->CategoryText();
    }
    return focus->objectName();
  };
  control(*window, "linkLabelDynamic0")->setFocus();
  QStringList order{focused()};
  for (int step = 0; step < 14; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.append(focused());
  }
  EXPECT_EQ(order, (QStringList{"linkLabelDynamic0", "linkLabelDynamic1", "linkLabelDynamic2",
                                "linkLabelDynamic3", "linkLabelLumacor", "linkLabelDynamic4",
                                "linkLabelDynamic5", "CPU name", "Memory name", "Display name",
                                "Network name", "Other name", "pictureBoxAbout", "pictureBoxClose",
                                "linkLabelDynamic0"}));

  // The picture buttons work from the keyboard as well.
  control(*window, "pictureBoxAbout")->setFocus();
  QTest::keyClick(control(*window, "pictureBoxAbout"), Qt::Key_Space);
  EXPECT_EQ(window->findChildren<AboutDialog*>().size(), 1);
  QSignalSpy closed(window.get(), &UiWindow::closed);
  control(*window, "pictureBoxClose")->setFocus();
  QTest::keyClick(control(*window, "pictureBoxClose"), Qt::Key_Return);
  EXPECT_EQ(closed.count(), 1);
}

}  // namespace
