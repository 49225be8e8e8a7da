#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui/controls/tool_strip_status_detail.h"
#include "gui/controls/tool_strip_status_overall.h"
#include "gui/controls/tool_strip_status_sub_category.h"
#include "gui/controls/tool_strip_status_summary.h"
#include "gui/link_label.h"
#include "gui/response_presentation.h"
#include "gui/tavlo_compatibility.h"
#include "gui/tavlo_version.h"
#include "gui/verdict_text.h"

// The console verdict and the window read every response fixture alike: the text is checked
// against the rows and links the window builds for the same file, so neither can drift from the
// other.
namespace {

const QString kClientVersion = "3. 0. 0. 0";

QString fixture(const char* name) { return QString(RVB_TEST_DATA) + "/responses/" + name; }

// The text as the window's rows hold it, read as the console shows it: one "&" for the label's
// "&&", blanks and line breaks as single blanks.
QString asShown(const QString& rowText) { return QString(rowText).replace("&&", "&").simplified(); }

QString marker(eTavloCompatible code) {
  switch (code) {
    case eTavloCompatible::Compatible:
      return "[yes]";
    case eTavloCompatible::NotCompatible:
      return "[no]";
    case eTavloCompatible::Undetermined:
      return "[?]";
    case eTavloCompatible::Information:
      return "[i]";
  }
  return {};
}

// One verdict line as the console text lays it out, before folding: the marker padded to seven
// columns, then the row's text and its wording.
QString item(const QString& indent, const QString& marker, const QString& text,
             const QString& wording = {}) {
  const QString shown = text.isEmpty()      ? wording.simplified()
                        : wording.isEmpty() ? text
                                            : text + ": " + wording.simplified();
  return shown.isEmpty() ? indent + marker : indent + marker.leftJustified(7) + shown;
}

// The console text's lines with every folded line joined back to the line it continues: a
// continuation is indented four or more columns and does not start with a marker.
QStringList unfoldedLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split('\n')) {
    const bool continues = line.startsWith("    ") && !line.trimmed().startsWith('[');
    if (continues && !lines.isEmpty()) {
      lines.last() += ' ' + line.trimmed();
    } else {
      lines.append(line);
    }
  }
  return lines;
}

// A device row of the window with what the console needs of it.
struct DeviceRow {
  int subCategoryRow;  // which sub-category row, counted from the top
  QString group;       // category / sub-category
  eTavloCompatible code;
  QString line;  // with the marker of its code
  QString note;  // the note line, empty for none
};

class VerdictTextAgreement : public testing::TestWithParam<const char*> {
 protected:
  // Builds the window's view of the fixture and walks the text along the rows from the top.
  void SetUp() override {
    reader_.emplace(fixture(GetParam()));
    linkPanel_.setGeometry(12, 12, 281, 467);
    rowPanel_.setGeometry(297, 12, 550, 467);
    ResponsePresentation presentation(&linkPanel_, &rowPanel_, {});
    presentation.BuildResponseView(*reader_);
    rows_ = presentation.RowsFromTheTop();
    lines_ = unfoldedLines(verdictText(*reader_, kClientVersion, false));
  }

  // The next line of the text, which must be `expected`.
  void expectLine(const QString& expected) {
    ASSERT_LT(next_, lines_.size()) << "text ends before: " << expected.toStdString();
    EXPECT_EQ(lines_[next_].toStdString(), expected.toStdString()) << "line " << next_;
    ++next_;
  }

  bool nextLinesAre(const QStringList& expected) const {
    return lines_.mid(next_, expected.size()) == expected;
  }

  std::optional<TavloCompatibility> reader_;
  QWidget linkPanel_;
  QWidget rowPanel_;
  QList<QWidget*> rows_;
  QStringList lines_;
  qsizetype next_ = 0;
};

TEST_P(VerdictTextAgreement, TextReadsAsTheWindowShowsTheResponse) {
  ASSERT_FALSE(NeedNewTavloVersion(reader_->GetCompatiblityServerVersion(), kClientVersion));

  // The overall row, then the summary rows from the top.
  auto* overall = qobject_cast<toolStripStatusOverall*>(rows_.first());
  ASSERT_NE(overall, nullptr);
  expectLine(item("", marker(overall->StatusMode()), asShown(overall->OverallText()),
                  overall->StatusText()));
  if (!overall->ToolTipText().isEmpty()) {
    expectLine(item("", "[i]", overall->ToolTipText().simplified()));
  }
  expectLine("");
  for (QWidget* row : rows_) {
    if (auto* summary = qobject_cast<toolStripStatusSummary*>(row)) {
      expectLine(item("", marker(summary->StatusMode()), asShown(summary->CategoryText()),
                      summary->StatusText()));
    }
  }

  // The device rows from the top, each with the note row below it, under their sub-category.
  QList<DeviceRow> devices;
  QString category;
  QString subCategory;
  int subCategoryRow = 0;
  for (QWidget* row : rows_) {
    if (auto* summary = qobject_cast<toolStripStatusSummary*>(row)) {
      category = asShown(summary->CategoryText());
    } else if (auto* sub = qobject_cast<toolStripStatusSubCategory*>(row)) {
      subCategory = sub->SubCategoryText().simplified();
      ++subCategoryRow;
    } else if (auto* detail = qobject_cast<toolStripStatusDetail*>(row)) {
      if (detail->StatusMode() == eTavloCompatible::Information) {
        ASSERT_FALSE(devices.isEmpty());
        devices.last().note = item("    ", "[i]", asShown(detail->DetailText()));
      } else {
        devices.append({subCategoryRow,
                        category + " / " + subCategory,
                        detail->StatusMode(),
                        item("    ", marker(detail->StatusMode()), asShown(detail->DetailText()),
                             detail->StatusText()),
                        {}});
      }
    }
  }
  // A device the window shows as compatible is listed only when its status is "next", which
  // the window does not tell apart from "yes"; every other device is listed.
  const QStringList sectionHeading = {"", "Devices not plainly compatible:"};
  bool headed = false;
  int group = 0;
  for (const DeviceRow& device : devices) {
    SCOPED_TRACE(device.line.toStdString());
    QStringList shown;
    if (!headed) shown << sectionHeading;
    if (device.subCategoryRow != group) shown << "  " + device.group;
    if (device.code == eTavloCompatible::Compatible) {
      shown << QString(device.line).replace("    [yes]  ", "    [next] ");
      if (!nextLinesAre(shown)) continue;
    } else {
      shown << device.line;
    }
    if (!device.note.isEmpty()) shown << device.note;
    for (const QString& line : shown) expectLine(line);
    headed = true;
    group = device.subCategoryRow;
  }

  // The links the window shows, in their order.
  QStringList links;
  for (int index = 0;; ++index) {
    auto* link = linkPanel_.findChild<LinkLabel*>(QString("linkLabelDynamic%1").arg(index));
    if (link == nullptr) break;
    const QString text = link->wholeText().simplified();
    const QString address = link->LinkAddress().simplified();
    links << (text.isEmpty() ? address : text + ": " + address);
  }
  if (!links.isEmpty()) {
    expectLine("");
    expectLine("Links:");
    for (const QString& link : links) expectLine("  " + link);
  }
  expectLine("");
  EXPECT_EQ(next_, lines_.size()) << "more text than the window shows: "
                                  << lines_.mid(next_).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VerdictTextAgreement,
                         testing::Values("all_compatible.xml", "mixed.xml", "no_categories.xml"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return QString(info.param).section('.', 0, 0).toStdString();
                         });

// A response that asks for a newer client gets neither rows nor links, only the window's
// upgrade message.
TEST(VerdictTextUpgrade, TextIsTheWindowsUpgradeMessageAlone) {
  const TavloCompatibility reader(fixture("upgrade.xml"));
  ASSERT_TRUE(NeedNewTavloVersion(reader.GetCompatiblityServerVersion(), kClientVersion));
  const QString text = verdictText(reader, kClientVersion, false);
  EXPECT_EQ(text.simplified().toStdString(), kUpgradeMessage);
  EXPECT_TRUE(text.endsWith('\n'));
}

}  // namespace
