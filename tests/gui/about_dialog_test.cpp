#include "gui/about_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QLabel* label(const QWidget& dialog, const char* name) {
  auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  // The failure is recorded but does not stop the test, so the caller still gets the null pointer.
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(AboutDialogTest, VersionLabelShowsTheRunningProgramsFileVersionWithPoints) {
  struct Case {
    const char* name;
    const char* fileVersion;
    const char* expected;
  };
  const Case cases[] = {
      {"version block 3, 0, 0, 0", "3, 0, 0, 0", "3. 0. 0. 0"},
      {"dotted version stays as it is", "3.1.0.7", "3.1.0.7"},
      {"no version block", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int lookups = 0;
    // Counts its calls, to show that building the dialog makes none and showing it makes exactly
    // one.
    AboutDialog dialog([&] {
      ++lookups;
      return QString::fromLatin1(c.fileVersion);
    });
    EXPECT_EQ(lookups, 0) << "the version is read when the dialog loads";
    dialog.show();
    EXPECT_EQ(label(dialog, "labelVersionNumber")->text(), c.expected);
    EXPECT_EQ(lookups, 1);
  }
}

TEST(AboutDialogTest, ShowsMakerAndApplicationAtTheirDesignedPlaces) {
  AboutDialog dialog([] { return QStringLiteral("3, 0, 0, 0"); });
  dialog.show();

  EXPECT_EQ(dialog.windowTitle(), " About Veltrane Platform Check");
  EXPECT_EQ(dialog.size(), QSize(473, 222));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.windowIcon().isNull());
  struct Case {
    const char* name;
    const char* text;
    QPoint position;
  };
  const Case cases[] = {
      {"labelCompanyNamePrompt", "Company", {28, 95}},
      {"labelApplicationNamePrompt", "Application", {28, 132}},
      {"labelVersionNumberPrompt", "Version", {28, 175}},
      {"labelCompanyName", "Quillon System Incorporated", {136, 95}},
      {"labelApplicationName", "Veltrane Platform Check", {136, 132}},
      {"labelVersionNumber", "3. 0. 0. 0", {136, 175}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLabel* found = label(dialog, c.name);
    EXPECT_EQ(found->text(), c.text);
    EXPECT_EQ(found->pos(), c.position);
    // A label narrower than its size hint would cut off its text.
    EXPECT_GE(found->width(), found->sizeHint().width()) << "sized to its text";
    EXPECT_EQ(found->font().family(), "Microsoft Sans Serif");
    EXPECT_EQ(found->font().pointSizeF(), 9.25);
  }
  EXPECT_EQ(label(dialog, "pictureBoxLumacorLogo")->geometry(), QRect(31, 12, 430, 75));
  EXPECT_EQ(label(dialog, "pictureBoxCloseAboutDialog")->geometry(), QRect(409, 175, 52, 31));
}

TEST(AboutDialogTest, CompanyNameIgnoresClicksAndClosePictureClosesAndReleases) {
  // QPointer turns null once the dialog is destroyed, which is how the test sees the release. The
  // dialog deletes itself on closing, so nothing here deletes it.
  QPointer<AboutDialog> dialog = new AboutDialog([] { return QString(); });
  dialog->show();

  QTest::mouseClick(label(*dialog, "labelCompanyName"), Qt::LeftButton);
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());

  QTest::mouseClick(label(*dialog, "pictureBoxCloseAboutDialog"), Qt::LeftButton);
  // Waiting this way keeps events running, which a deferred deletion needs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
}

}  // namespace
