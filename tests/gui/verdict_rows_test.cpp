/*
 * Tests the verdict rows, the label that shortens their texts, and the colours and icons of the
 * verdicts. The widgets are built directly, without a window or a response file, and are examined
 * through their getters and their named children. A row keeps the text it was given while its
 * label holds the form meant for display, so several checks compare the two. The last test follows
 * the controls that a summary hides and shows as one group.
 */
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "gui/controls/elided_label.h"
#include "gui/controls/mnemonic_text.h"
#include "gui/controls/tool_strip_status_detail.h"
#include "gui/controls/tool_strip_status_overall.h"
#include "gui/controls/tool_strip_status_sub_category.h"
#include "gui/controls/tool_strip_status_summary.h"
#include "gui/controls/verdict_appearance.h"

namespace {

// The loops below cover just the codes listed here, so a new verdict code has to be added by hand
// to be tested.
const eTavloCompatible kCodes[] = {eTavloCompatible::Compatible, eTavloCompatible::NotCompatible,
                                   eTavloCompatible::Undetermined, eTavloCompatible::Information};

TEST(VerdictRows, ShowTheVerdictWordingBesideTheirText) {
  QWidget panel;
  // The rows are owned twice, by the panel as parent and by these pointers. As they are declared
  // after the panel they are destroyed first and leave it in time; the other order would delete
  // them twice.
  const std::unique_ptr<VerdictRow> rows[] = {
      std::make_unique<toolStripStatusOverall>(&panel),
      std::make_unique<toolStripStatusSummary>(&panel),
      std::make_unique<toolStripStatusSubCategory>(&panel),
      std::make_unique<toolStripStatusDetail>(&panel),
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row->metaObject()->className());
    EXPECT_EQ(row->StatusMode(), eTavloCompatible::Compatible);
    for (eTavloCompatible code : kCodes) {
      row->SetStatusMode(code, "Wording & more");
      EXPECT_EQ(row->StatusMode(), code);
      EXPECT_EQ(row->StatusText(), "Wording & more");
      EXPECT_EQ(row->findChild<ElidedLabel*>("statusText")->wholeText(), "Wording & more");
    }
    // The call without a wording must clear the one left by the loop above, so it has to come
    // after that loop. It also returns the row's button.
    QToolButton* button = row->SetStatusMode(eTavloCompatible::NotCompatible);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, row->findChild<QToolButton*>("verdictButton"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(row->StatusMode(), eTavloCompatible::NotCompatible);
    EXPECT_EQ(row->StatusText(), "");
    EXPECT_EQ(row->findChild<ElidedLabel*>("statusText")->wholeText(), "");
  }
}

// What a row shows as its text when it has room for all of it.
QString shownText(const VerdictRow& row) {
  return row.findChild<ElidedLabel*>("rowText")->wholeText();
}

TEST(VerdictRows, KeepTheirTextAndShowItWithoutMnemonicMarkers) {
  toolStripStatusOverall overall;
  overall.SetOverallText("Ready & set");
  toolStripStatusSummary summary;
  summary.SetCategoryText("Storage && Sound");
  toolStripStatusSubCategory sub;
  sub.SetSubCategoryText("Ethernet & Wi-Fi");
  toolStripStatusDetail detail;
  detail.SetDetailText("    R&&D Card");

  EXPECT_EQ(overall.OverallText(), "Ready & set");
  EXPECT_EQ(shownText(overall), "Ready  set");
  EXPECT_EQ(summary.CategoryText(), "Storage && Sound");
  EXPECT_EQ(shownText(summary), "Storage & Sound");
  // Sub-category names come without doubled "&": each shows as it is.
  EXPECT_EQ(sub.SubCategoryText(), "Ethernet & Wi-Fi");
  EXPECT_EQ(shownText(sub), "Ethernet & Wi-Fi");
  EXPECT_EQ(detail.DetailText(), "    R&&D Card");
  EXPECT_EQ(shownText(detail), "    R&D Card");

  overall.SetToolTipText("Overall note");
  EXPECT_EQ(overall.toolTip(), "Overall note");
  EXPECT_EQ(overall.height(), 52);
}

TEST(ElidedLabel, CutsWhatDoesNotFitAndShowsItWholeInItsTooltip) {
  ElidedLabel label;
  label.setText("Graphics adapter with a rather long name");
  // Taken before any resizing, as the width that the full text needs; the cases below are derived
  // from it.
  const int whole = label.sizeHint().width();
  // The small minimum lets a layout squeeze the label, which is what makes shortening possible.
  EXPECT_LT(label.minimumSizeHint().width(), whole / 4);
  // Qt puts off the resize event of a hidden widget until it is shown, so the label must be
  // visible for each resize() to act at once.
  label.show();
  struct Case {
    const char* name;
    int width;
    bool elided;
  };
  // The last case widens the label again, to show that the full text returns and the tooltip is
  // cleared.
  const Case cases[] = {
      {"room for all", whole, false},
      {"too narrow", whole / 2, true},
      {"room again", whole + 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label.resize(c.width, label.height());
    EXPECT_EQ(label.isElided(), c.elided);
    EXPECT_EQ(label.text().endsWith(QStringLiteral("…")), c.elided);
    EXPECT_EQ(label.toolTip(), c.elided ? label.wholeText() : QString());
    EXPECT_EQ(label.wholeText(), "Graphics adapter with a rather long name");
  }
}

TEST(VerdictRows, MnemonicDisplayText) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // A pair gives one "&", and a single one vanishes: in "&&&x" the first two give "&" and the
  // third is dropped before "x", so "&x" is left. In "a & b" both blanks stay.
  const Case cases[] = {
      {"plain", "plain"}, {"R&&D", "R&D"}, {"&File", "File"}, {"end&", "end"},
      {"&&&x", "&x"},     {"&&&&", "&&"},  {"a & b", "a  b"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MnemonicDisplayText(c.text), c.shown);
  }
}

TEST(VerdictRows, EachCodeHasItsOwnColourAndIcon) {
  constexpr int kSize = 32;
  for (eTavloCompatible code : kCodes) {
    SCOPED_TRACE(static_cast<int>(code));
    const QImage icon = VerdictIcon(code, kSize).toImage();
    ASSERT_EQ(icon.size(), QSize(kSize, kSize));
    // Left of the glyph the disc shows the verdict's colour; the corners stay clear.
    EXPECT_EQ(icon.pixelColor(5, kSize / 2).rgb(), VerdictColor(code).rgb());
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    // Compares each code with the other three, so two codes that share a colour or an icon are
    // reported.
    for (eTavloCompatible other : kCodes) {
      if (other == code) continue;
      EXPECT_NE(VerdictColor(other).rgb(), VerdictColor(code).rgb());
      EXPECT_NE(VerdictIcon(other, kSize).toImage(), icon);
    }
  }
}

TEST(VerdictRows, SummaryShowsAndHidesItsControlsTogether) {
  QWidget panel;
  auto* summary = new toolStripStatusSummary(&panel);
  auto* first = new toolStripStatusDetail(&panel);
  auto* second = new toolStripStatusSubCategory(&panel);
  auto* gone = new toolStripStatusDetail(&panel);
  auto* other = new toolStripStatusDetail(&panel);
  for (QWidget* control :
       {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(gone)}) {
    summary->AddShowHideControl(control);
  }
  panel.show();
  // The summary was given this control and must forget it on its own; HideDetails() below would
  // otherwise reach a deleted widget.
  delete gone;

  summary->HideDetails();
  EXPECT_FALSE(summary->DetailsShown());
  EXPECT_TRUE(first->isHidden());
  EXPECT_TRUE(second->isHidden());
  EXPECT_FALSE(other->isHidden());

  summary->ShowDetails();
  EXPECT_TRUE(summary->DetailsShown());
  EXPECT_FALSE(first->isHidden());
  EXPECT_FALSE(second->isHidden());

  // The details are open at this point, so the left click closes them. The right click must change
  // nothing, and Return then opens them again.
  QTest::mouseClick(summary, Qt::LeftButton);
  EXPECT_TRUE(first->isHidden());
  QTest::mouseClick(summary, Qt::RightButton);
  EXPECT_TRUE(first->isHidden());
  summary->setFocus();
  QTest::keyClick(summary, Qt::Key_Return);
  EXPECT_FALSE(first->isHidden());

  // A control handed over while the details are closed starts closed.
  summary->HideDetails();
  auto* late = new toolStripStatusDetail(&panel);
  // A child created under a visible parent starts hidden. Without this call the check below would
  // pass even if the summary had done nothing.
  late->show();
  summary->AddShowHideControl(late);
  EXPECT_TRUE(late->isHidden());
}

}  // namespace
