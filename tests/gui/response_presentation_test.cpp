/*
 * Turns small XML responses into rows and links and checks them as a user would see and work them.
 * String helpers assemble a response; ResponseView::build saves it, reads it and has a
 * ResponsePresentation fill two panels of one window, where the tests look widgets up by name or
 * type. Two orders matter: rows() follows the layout from the top down, while findChildren and
 * children() follow creation, which for rows is the reverse. Two tests skip build and call a
 * single step on panels of their own.
 */
#include "gui/response_presentation.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/controls/elided_label.h"
#include "gui/controls/tool_strip_status_detail.h"
#include "gui/controls/tool_strip_status_overall.h"
#include "gui/controls/tool_strip_status_sub_category.h"
#include "gui/controls/tool_strip_status_summary.h"
#include "gui/link_label.h"
#include "tests/gui/response_file.h"

namespace {

std::string report(const std::string& body) {
  return "<TavloReadyReport version=\"3.0\">" + body + "</TavloReadyReport>";
}

// The wording is derived from the status, so status "no" yields "no wording". The arguments are
// inserted as raw XML: an ampersand has to arrive escaped, and more is where a test adds a caption
// or a note.
std::string device(const std::string& status, const std::string& description,
                   const std::string& more = "") {
  return "<Device><TavloCompatibility status=\"" + status + "\">" + status +
         " wording</TavloCompatibility><Description>" + description + "</Description>" + more +
         "</Device>";
}

// One row as the user reads it: kind, the row's own text, verdict code and wording, and
// "hidden" when it is hidden.
std::string describe(QWidget* widget) {
  const auto* row = qobject_cast<VerdictRow*>(widget);
  if (!row) return "not a row";
  std::string text;
  if (auto* overall = qobject_cast<const toolStripStatusOverall*>(row)) {
    text = "overall " + overall->OverallText().toStdString();
  } else if (auto* summary = qobject_cast<const toolStripStatusSummary*>(row)) {
    text = "summary " + summary->CategoryText().toStdString();
  } else if (auto* sub = qobject_cast<const toolStripStatusSubCategory*>(row)) {
    text = "sub " + sub->SubCategoryText().toStdString();
  } else if (auto* detail = qobject_cast<const toolStripStatusDetail*>(row)) {
    text = "detail " + detail->DetailText().toStdString();
  }
  // The verdict prints as a number: the expected rows pair 0 with yes, 1 with no, 2 with maybe and
  // 3 with a note. A "no" device without any text reads "detail No description found. | 1 no
  // wording | hidden".
  text += " | " + std::to_string(static_cast<int>(row->StatusMode()));
  if (!row->StatusText().isEmpty()) text += " " + row->StatusText().toStdString();
  if (row->isHidden()) text += " | hidden";
  return text;
}

// Holds one window and the lists its callbacks fill. The lists keep growing from one build to the
// next, so a test that builds in a loop has to clear what it compares.
class ResponseView : public testing::Test {
 protected:
  void SetUp() override { window_.resize(859, 515); }

  // A window builds its presentation once; a test that shows several responses gives each
  // panels of its own.
  void build(const std::string& response) {
    // Each panel takes its rows and links with it, so widget pointers from an earlier build dangle
    // after this. On the first call both pointers are null and the deletes do nothing.
    delete linkPanel_;
    delete rowPanel_;
    linkPanel_ = new QWidget(&window_);
    rowPanel_ = new QWidget(&window_);
    linkPanel_->setGeometry(12, 12, 281, 467);
    rowPanel_->setGeometry(297, 12, 550, 467);
    const ResponseFile file(response);
    const TavloCompatibility reader = file.read();
    // The presentation, the reader and the file last only until build returns, so clicks sent
    // later also show that the widgets work without them. The callbacks just record what they are
    // given.
    ResponsePresentation presentation(
        linkPanel_, rowPanel_, [this](const QUrl& url) { opened_.append(url); },
        [this](LinkLabel* link) { hovered_.append(link); },
        [this](LinkLabel* link) { left_.append(link); });
    presentation.BuildResponseView(reader);
    window_.show();
    // Lays the rows out now rather than on a later event, so a test can read positions right after
    // build.
    rowPanel_->layout()->activate();
  }

  // The rows from the top of the panel down.
  QList<QWidget*> rows() const {
    QList<QWidget*> found;
    for (int i = 0; i < rowPanel_->layout()->count(); ++i) {
      if (QWidget* widget = rowPanel_->layout()->itemAt(i)->widget()) found.append(widget);
    }
    return found;
  }

  std::vector<std::string> describedRows() const {
    std::vector<std::string> described;
    for (QWidget* row : rows()) described.push_back(describe(row));
    return described;
  }

  // Compares with the text as the row stores it, so an ampersand in the name must be given
  // doubled. Returns null when no summary matches.
  toolStripStatusSummary* summaryRow(const QString& categoryText) const {
    for (auto* summary : rowPanel_->findChildren<toolStripStatusSummary*>()) {
      if (summary->CategoryText() == categoryText) return summary;
    }
    return nullptr;
  }

  QWidget window_;
  QWidget* linkPanel_ = nullptr;
  QWidget* rowPanel_ = nullptr;
  QList<QUrl> opened_;
  QList<LinkLabel*> hovered_;
  QList<LinkLabel*> left_;
};

TEST_F(ResponseView, ShowsTheFirstSevenLinksDownTheLeftPanel) {
  std::string links;
  for (int i = 0; i < 10; ++i) {
    links += "<Link><Url>https://veltrane.example/" + std::to_string(i) + "</Url><Text>Link " +
             std::to_string(i) + "</Text></Link>";
  }
  build(report("<Links>" + links + "</Links>"));

  const QList<LinkLabel*> shown = linkPanel_->findChildren<LinkLabel*>();
  ASSERT_EQ(shown.size(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    auto* link = linkPanel_->findChild<LinkLabel*>(QString("linkLabelDynamic%1").arg(i));
    ASSERT_NE(link, nullptr);
    // The links stand 35 pixels apart: link 0 at 90, link 1 at 125 and link 6 at 90 + 35 * 6 =
    // 300.
    EXPECT_EQ(link->pos(), QPoint(10, 90 + 35 * i));
    EXPECT_EQ(link->text(), QString("Link %1").arg(i));
    EXPECT_EQ(link->LinkAddress(), QString("https://veltrane.example/%1").arg(i));
    EXPECT_TRUE(link->isVisible());
    EXPECT_GT(link->width(), 0);
  }
  EXPECT_EQ(linkPanel_->findChild<LinkLabel*>("linkLabelDynamic6")->y(), 300);
  EXPECT_EQ(linkPanel_->findChild<LinkLabel*>("linkLabelDynamic7"), nullptr);
}

TEST_F(ResponseView, OpensOnlyWebAddressesAndReportsHovering) {
  build(report(R"(<Links>
      <Link><Url>http://veltrane.example/no-text</Url></Link>
      <Link><Url>https://veltrane.example/secure</Url><Text>Secure</Text></Link>
      <Link><Url>ftp://veltrane.example/file</Url><Text>Ftp</Text></Link>
      <Link><Url>javascript:alert(1)</Url><Text>Script</Text></Link>
      <Link><Url>file:///etc/passwd</Url><Text>File</Text></Link>
      <Link><Url>veltrane.example</Url><Text>Bare</Text></Link>
      <Link><Url> HTTPS://Veltrane.Example/Upper </Url><Text>Upper</Text></Link>
    </Links>)"));

  auto* noText = linkPanel_->findChild<LinkLabel*>("linkLabelDynamic0");
  ASSERT_NE(noText, nullptr);
  EXPECT_EQ(noText->text(), "");
  EXPECT_EQ(noText->LinkAddress(), "http://veltrane.example/no-text");

  // Of the six links clicked only 1 and 6 open. Link 6 loses the blanks around its address and the
  // capitals in scheme and host, while its path stays /Upper. The Return key then adds link 1
  // again, which makes three entries.
  for (int i = 1; i < 7; ++i) {
    auto* link = linkPanel_->findChild<LinkLabel*>(QString("linkLabelDynamic%1").arg(i));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
  }
  auto* secure = linkPanel_->findChild<LinkLabel*>("linkLabelDynamic1");
  secure->setFocus();
  QTest::keyClick(secure, Qt::Key_Return);
  EXPECT_EQ(opened_, QList<QUrl>({QUrl("https://veltrane.example/secure"),
                                  QUrl("https://veltrane.example/Upper"),
                                  QUrl("https://veltrane.example/secure")}));

  // Sent straight to the label, so no real pointer is needed. One entry in each list also shows
  // that the clicks above reported no hovering.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(secure, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(secure, &leave);
  EXPECT_EQ(hovered_, QList<LinkLabel*>({secure}));
  EXPECT_EQ(left_, QList<LinkLabel*>({secure}));
}

// Whatever address a response gives a link, only an http or https address with a host ever
// reaches the desktop's opener.
TEST_F(ResponseView, NeverHandsOtherAddressesToTheDesktop) {
  // The cases separate the two conditions: file and javascript are also tried with a host, so the
  // scheme alone must rule them out, while http with a single slash has its name parsed as a path
  // and lacks a host. Character references, such as the line end before javascript, are decoded by
  // the XML reader before the address is judged.
  const struct {
    const char* name;
    const char* url;                    // as written in the response
    std::optional<const char*> opened;  // what the opener is handed
  } cases[] = {
      {"http with query and fragment", "http://veltrane.example/a?b=1#c",
       "http://veltrane.example/a?b=1#c"},
      {"https in capitals", "HTTPS://VELTRANE.EXAMPLE/", "https://veltrane.example/"},
      {"javascript", "javascript:alert(document.cookie)", std::nullopt},
      {"javascript in mixed case with a host", "JavaScript://veltrane.example/%0Aalert(1)",
       std::nullopt},
      {"javascript after blanks and a line end", " &#x0A;&#x09;javascript:alert(1)", std::nullopt},
      {"data", "data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;", std::nullopt},
      {"vbscript", "vbscript:msgbox(1)", std::nullopt},
      {"file with a host", "file://veltrane.example/share/setup.exe", std::nullopt},
      {"file", "file:///etc/passwd", std::nullopt},
      {"shared folder", "smb://veltrane.example/share", std::nullopt},
      {"mail", "mailto:support@veltrane.example", std::nullopt},
      {"about", "about:blank", std::nullopt},
      {"http without a host", "http:/veltrane.example", std::nullopt},
      {"https with an empty host", "https://", std::nullopt},
      {"no scheme", "//veltrane.example/path", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(
        report(std::string("<Links><Link><Url>") + c.url + "</Url><Text>x</Text></Link></Links>"));
    auto* link = linkPanel_->findChild<LinkLabel*>("linkLabelDynamic0");
    ASSERT_NE(link, nullptr);

    // Mouse and keyboard are both tried, so an accepted address is expected twice and a refused
    // one not at all.
    QTest::mouseClick(link, Qt::LeftButton);
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);

    const QList<QUrl> expected =
        c.opened ? QList<QUrl>(2, QUrl(QString::fromLatin1(*c.opened))) : QList<QUrl>();
    EXPECT_EQ(opened_, expected);
    // build leaves this list alone; without the clearing, the next case would also see this case's
    // addresses.
    opened_.clear();
    delete link;
  }
}

TEST_F(ResponseView, ResponseWithoutCategoriesStillShowsEveryRow) {
  // An empty report still gives 13 rows: one overall, five summaries and seven sub-categories.
  // Missing names become "Category", missing verdicts become 0 without wording, and the
  // sub-categories start hidden.
  build(report(""));

  const std::vector<std::string> expected = {
      "overall Category | 0",
      // CPU
      "summary Category | 0",
      "sub Category | 0 | hidden",
      // Memory
      "summary Category | 0",
      "sub Category | 0 | hidden",
      // Display: Video, Monitor
      "summary Category | 0",
      "sub Category | 0 | hidden",
      "sub Category | 0 | hidden",
      // Network
      "summary Category | 0",
      "sub Category | 0 | hidden",
      // Other: Disk, Audio
      "summary Category | 0",
      "sub Category | 0 | hidden",
      "sub Category | 0 | hidden",
  };
  EXPECT_EQ(describedRows(), expected);
  EXPECT_TRUE(linkPanel_->findChildren<LinkLabel*>().isEmpty());

  auto* overall = rowPanel_->findChild<toolStripStatusOverall*>("toolStripStatusOverall1");
  ASSERT_NE(overall, nullptr);
  EXPECT_EQ(overall->ToolTipText(), "");
  EXPECT_EQ(overall->y(), 0);
  EXPECT_EQ(overall->height(), 52);
  EXPECT_EQ(overall->width(), rowPanel_->width());
  EXPECT_TRUE(overall->isVisible());
}

TEST_F(ResponseView, RowsReadFromTheTopAsRowsDockedToTheTopEdge) {
  // The devices cover each source of a row's text: Panel A has a description, Panel B an empty one
  // and so shows its caption, and the adapter has both empty and gets the stock sentence. Monitor
  // precedes Video in the response but is shown below it, so the order comes from the build and
  // not from the document. The yes and the maybe under Screens give that row a 2.
  build(report(R"(
    <Overall><TavloCompatibility status="no">Not ready</TavloCompatibility>
      <DisplayName>Overall name</DisplayName><Note>Overall note</Note></Overall>
    <CPU><DisplayName>Processors</DisplayName>
      <TavloCompatibility status="yes">Fine</TavloCompatibility>
      <Processor><DisplayName>Cores</DisplayName>)" +
               device("yes", "Quad core") + R"(</Processor></CPU>
    <Display><DisplayName>Graphics</DisplayName>
      <TavloCompatibility status="maybe">Unsure</TavloCompatibility>
      <Monitor><DisplayName>Screens</DisplayName>)" +
               device("yes", "Panel A", "<Note>Use the digital input</Note>") +
               device("maybe", "", "<Caption>Panel B</Caption>") + R"(</Monitor>
      <Video><DisplayName>Adapters</DisplayName>)" +
               device("no", "", "<Caption></Caption>") + R"(</Video></Display>)"));

  // Each row lands above the rows added before it: the categories, sub-categories and
  // devices read from the last built to the first, each device above its note.
  const std::vector<std::string> expected = {
      "overall Overall name | 1 Not ready",
      "summary Processors | 0 Fine",
      "sub Cores | 0 | hidden",
      "detail Quad core | 0 yes wording | hidden",
      "summary Category | 0",
      "sub Category | 0 | hidden",
      "summary Graphics | 2 Unsure",
      "sub Adapters | 1 | hidden",
      "detail No description found. | 1 no wording | hidden",
      "sub Screens | 2 | hidden",
      "detail Panel B | 2 maybe wording | hidden",
      "detail Panel A | 0 yes wording | hidden",
      "detail     Use the digital input | 3 | hidden",
      "summary Category | 0",
      "sub Category | 0 | hidden",
      "summary Category | 0",
      "sub Category | 0 | hidden",
      "sub Category | 0 | hidden",
  };
  EXPECT_EQ(describedRows(), expected);
  EXPECT_EQ(rowPanel_->findChild<toolStripStatusOverall*>()->ToolTipText(), "Overall note");

  // Each row sits below the one before it.
  int top = -1;
  // Starting from -1 lets the first row pass at y 0. Hidden rows are skipped because the layout
  // gives them no place.
  for (QWidget* row : rows()) {
    if (row->isHidden()) continue;
    EXPECT_GT(row->y(), top) << describe(row);
    top = row->y();
  }
}

TEST_F(ResponseView, OverallRowIsHeadedByTheResponsesOverallName) {
  // A missing name and an empty one differ: without a DisplayName element the heading falls back
  // to "Category", while an empty element gives an empty heading. The note becomes the tooltip in
  // both cases.
  struct Case {
    const char* name;
    std::string overall;
    const char* heading;  // as shown
    const char* tooltip;
  };
  const Case cases[] = {
      {"name and note", "<DisplayName>Ready for Veltrane</DisplayName><Note>All parts pass</Note>",
       "Ready for Veltrane", "All parts pass"},
      {"name with an ampersand", "<DisplayName>Tested &amp; ready</DisplayName>", "Tested & ready",
       ""},
      {"note without a name", "<Note>Check the list</Note>", "Category", "Check the list"},
      {"empty name with a note", "<DisplayName/><Note>Check the list</Note>", "", "Check the list"},
      {"neither", "", "Category", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget links;
    QWidget panel;
    const ResponseFile file(
        report("<Overall><TavloCompatibility status=\"no\">Not ready"
               "</TavloCompatibility>" +
               c.overall + "</Overall>"));
    // The opener is empty because nothing is clicked here. The presentation is a temporary that
    // ends with this statement and leaves its row in panel for the lookups below.
    ResponsePresentation(&links, &panel, {}).AddOverallStatus(file.read());
    panel.resize(550, 200);
    panel.show();

    auto* overall = panel.findChild<toolStripStatusOverall*>("toolStripStatusOverall1");
    ASSERT_NE(overall, nullptr);
    EXPECT_EQ(overall->findChild<QLabel*>("rowText")->text(), c.heading);
    EXPECT_EQ(overall->ToolTipText(), c.tooltip);
    EXPECT_EQ(overall->StatusText(), "Not ready");
  }
}

TEST_F(ResponseView, RowsAreAddedToThePanelInBuildOrder) {
  build(report(R"(<Other><Audio>)" + device("yes", "Speaker", "<Note>Mono</Note>") +
               R"(</Audio></Other>)"));

  std::vector<std::string> added;
  for (QObject* child : rowPanel_->children()) {
    if (auto* row = qobject_cast<VerdictRow*>(child)) added.push_back(describe(row));
  }
  // The 13 rows of an empty report plus the speaker and its note make 15. Stopping on a mismatch
  // keeps begin() + 5 below within the vector.
  ASSERT_EQ(added.size(), 15u);
  const std::vector<std::string> firstCategory = {
      "detail     Mono | 3 | hidden", "detail Speaker | 0 yes wording | hidden",
      "sub Category | 0 | hidden",    "sub Category | 0 | hidden",
      "summary Category | 0",
  };
  EXPECT_EQ(std::vector<std::string>(added.begin(), added.begin() + 5), firstCategory);
  EXPECT_EQ(added.back(), "overall Category | 0");
}

TEST_F(ResponseView, SubCategoryVerdictIsTheWorstOfItsDevices) {
  // The worst status counts wherever it stands: in "no then maybe" the later maybe does not soften
  // NotCompatible. Without devices the verdict is Compatible. Device statuses are matched by exact
  // case, so YES is Undetermined.
  struct Case {
    const char* name;
    std::vector<std::string> statuses;
    eTavloCompatible verdict;
  };
  const Case cases[] = {
      {"no devices", {}, eTavloCompatible::Compatible},
      {"yes next maybe no", {"yes", "next", "maybe", "no"}, eTavloCompatible::NotCompatible},
      {"no then maybe", {"no", "maybe"}, eTavloCompatible::NotCompatible},
      {"yes maybe", {"yes", "maybe"}, eTavloCompatible::Undetermined},
      {"yes next", {"yes", "next"}, eTavloCompatible::Compatible},
      {"upper-case YES", {"YES"}, eTavloCompatible::Undetermined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget links;
    QWidget panel;
    std::string devices;
    for (const std::string& status : c.statuses) devices += device(status, status);
    const ResponseFile file(report("<Memory><SDRAM>" + devices + "</SDRAM></Memory>"));
    ResponsePresentation presentation(&links, &panel, {});
    const QList<QWidget*> added = presentation.AddDetailOfDevices(file.read(), "Memory", "SDRAM");

    // One row for each device, with the sub-category's own row last: "yes next maybe no" returns
    // five.
    ASSERT_EQ(added.size(), static_cast<qsizetype>(c.statuses.size() + 1));
    auto* sub = qobject_cast<toolStripStatusSubCategory*>(added.back());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->StatusMode(), c.verdict);
    EXPECT_EQ(sub->StatusText(), "");
  }
}

TEST_F(ResponseView, AmpersandsAreDoubledInResponseTextsOnly) {
  // Category names and device texts are stored with ampersands doubled, since a single one can
  // mark a shortcut letter in Qt, and are shown with one: "R&D Card" is kept as "R&&D Card" and
  // appears as "R&D Card". Verdict wording is kept as it came.
  build(report(R"(
    <Links><Link><Url>https://veltrane.example/hcl</Url><Text>Hardware list &amp; FAQ</Text></Link></Links>
    <Network><Ethernet><DisplayName>Ethernet &amp; Wi-Fi</DisplayName></Ethernet></Network>
    <Other><DisplayName>Storage &amp; Sound</DisplayName>
      <TavloCompatibility status="yes">Yes &amp; more</TavloCompatibility>
      <Disk><DisplayName>Disks &amp; Tapes</DisplayName>)" +
               device("yes", "R&amp;D Card", "<Note>Slot 1 &amp; 2</Note>") +
               R"(<Device><Caption>A&amp;B</Caption></Device>
      </Disk></Other>)"));

  auto* summary = summaryRow("Storage && Sound");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->StatusText(), "Yes & more");
  EXPECT_EQ(summary->findChild<ElidedLabel*>("rowText")->wholeText(), "Storage & Sound");

  QStringList details;
  for (auto* detail : rowPanel_->findChildren<toolStripStatusDetail*>()) {
    details << detail->DetailText();
  }
  // In order of creation a note comes before its device, so the card is the second entry, which
  // index 1 below picks. The last device has no description and shows its caption.
  EXPECT_EQ(details, QStringList({"    Slot 1 && 2", "R&&D Card", "A&&B"}));
  auto* card = rowPanel_->findChildren<toolStripStatusDetail*>()[1];
  EXPECT_EQ(card->findChild<ElidedLabel*>("rowText")->wholeText(), "R&D Card");

  // Sub-category names and link texts are handed over as they come and show as they are.
  QStringList subCategories;
  for (auto* sub : rowPanel_->findChildren<toolStripStatusSubCategory*>()) {
    subCategories << sub->SubCategoryText() + " / " +
                         sub->findChild<ElidedLabel*>("rowText")->wholeText();
  }
  EXPECT_TRUE(subCategories.contains("Ethernet & Wi-Fi / Ethernet & Wi-Fi"))
      << subCategories.join(", ").toStdString();
  auto* link = linkPanel_->findChild<LinkLabel*>("linkLabelDynamic0");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), "Hardware list & FAQ");
}

TEST_F(ResponseView, ClickingASummaryOpensAndClosesItsCategory) {
  build(report(R"(<Network><DisplayName>Networking</DisplayName>
      <Ethernet><DisplayName>Cables</DisplayName>)" +
               device("yes", "Wired") + R"(</Ethernet></Network>
    <Memory><DisplayName>RAM</DisplayName><SDRAM>)" +
               device("yes", "Module") + R"(</SDRAM></Memory>)"));
  auto* network = summaryRow("Networking");
  auto* memory = summaryRow("RAM");
  ASSERT_NE(network, nullptr);
  ASSERT_NE(memory, nullptr);

  // Cuts each hidden row down to kind and text: "detail Wired | 0 yes wording | hidden" becomes
  // "detail Wired".
  auto hiddenRows = [this] {
    QStringList hidden;
    for (QWidget* row : rows()) {
      if (row->isHidden()) hidden << QString::fromStdString(describe(row)).section(" |", 0, 0);
    }
    return hidden;
  };
  const QStringList allHidden = hiddenRows();
  EXPECT_TRUE(allHidden.contains("detail Wired"));

  QTest::mouseClick(network, Qt::LeftButton);
  // Comparing the whole list, less the two rows of Networking, also catches a row of another
  // category that opens with them.
  QStringList expected = allHidden;
  expected.removeAll("detail Wired");
  expected.removeAll("sub Cables");
  EXPECT_EQ(hiddenRows(), expected);
  EXPECT_TRUE(network->DetailsShown());
  EXPECT_FALSE(memory->DetailsShown());

  QTest::mouseClick(network, Qt::LeftButton);
  EXPECT_EQ(hiddenRows(), allHidden);

  memory->setFocus();
  QTest::keyClick(memory, Qt::Key_Space);
  // Network is built before Memory, so the detail created last is Module, and Space must open its
  // category as a click does.
  EXPECT_FALSE(rowPanel_->findChildren<toolStripStatusDetail*>().back()->isHidden());
}

}  // namespace
