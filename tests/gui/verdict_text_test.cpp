/*
 * Pins the exact text verdictText gives for a response, with and without terminal colours. Fixture
 * files go through textOf, while responses written inside a test are wrapped in a ResponseFile and
 * read from there. Two tests compare whole texts character by character, one checks line widths
 * over the fixtures, and the last two check the version decision and the treatment of unusual
 * characters.
 */
#include "gui/verdict_text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>

#include <gtest/gtest.h>

#include "gui/tavlo_compatibility.h"
#include "tests/gui/response_file.h"

namespace {

const QString kClientVersion = "3. 0. 0. 0";

QString fixture(const char* name) { return QString(RVB_TEST_DATA) + "/responses/" + name; }

// The reader is a temporary that lives until the end of the full expression, so the text is
// already copied into the returned string when it goes.
std::string textOf(const char* name, bool colour) {
  return verdictText(TavloCompatibility(fixture(name)), kClientVersion, colour).toStdString();
}

// Only the marker is wrapped; the reset comes before the padding blanks, so an expected line
// continues with plain text. An "[i]" marker is expected without colour even in coloured output.
std::string green(const std::string& marker) { return "\x1b[32m" + marker + "\x1b[0m"; }
std::string red(const std::string& marker) { return "\x1b[31m" + marker + "\x1b[0m"; }
std::string yellow(const std::string& marker) { return "\x1b[33m" + marker + "\x1b[0m"; }

// Shared by the plain and the coloured expectation, since links carry no colour. The third entry
// is an address alone, with no text and colon before it.
const std::string kMixedLinks =
    "Links:\n"
    "  Compatibility guide: https://www.veltrane.example/compatibility\n"
    "  Hardware list & FAQ: https://www.veltrane.example/faq\n"
    "  https://support.veltrane.example/\n"
    "  Link 3: https://www.veltrane.example/3\n"
    "  Link 4: https://www.veltrane.example/4\n"
    "  Link 5: https://www.veltrane.example/5\n"
    "  Link 6: https://www.veltrane.example/6\n";

// Markers fill seven columns, so "[no]" is followed by three blanks and "[next]" by one. Folded
// device lines continue at column 11, four for the indent plus seven for the marker. The long
// adapter line stops at 75 columns because " Product" would take it to 83, past the limit of 80.
// Processors has a summary line but no device group, as groups appear only where a device is
// listed.
TEST(VerdictText, MixedResponse) {
  EXPECT_EQ(textOf("mixed.xml", false),
            "[no]   Veltrane readiness: Not ready for Veltrane\n"
            "[i]    Storage & Sound holds a device that cannot move.\n"
            "\n"
            "[yes]  Processors: Ready\n"
            "[yes]  Memory: Ready with the next release\n"
            "[?]    Graphics: Not known yet\n"
            "[yes]  Ethernet & Wi-Fi\n"
            "[no]   Storage & Sound: Not compatible\n"
            "\n"
            "Devices not plainly compatible:\n"
            "  Memory / Modules\n"
            "    [next] 2.0 GiB visible: 4 GB recommended\n"
            "    [i]    Add memory before moving.\n"
            "  Graphics / Adapters\n"
            "    [no]   No description found.: Not compatible\n"
            "    [?]    Veltrane Labs Ultra Wide Graphics Adapter with an Unusually Long\n"
            "           Product Name, Revision 2: Compatible\n"
            "    [i]    The vendor has not had this adapter tested; a status in capitals is\n"
            "           not read as yes for a device.\n"
            "  Graphics / Screens\n"
            "    [?]    Panel B: Undetermined\n"
            "  Ethernet & Wi-Fi / Category\n"
            "    [no]   R&D Card: Not supported & not planned\n"
            "    [i]    Slot 1 & 2\n"
            "  Storage & Sound / Disks & Tapes\n"
            "    [no]   Tape drive T&R 200: Not compatible\n"
            "    [next] USB disk: Compatible, see notes\n"
            "    [i]    External drive.\n"
            "\n" +
                kMixedLinks);
}

// The layout must equal the plain one, folds included. The long adapter line is 75 columns wide
// but 84 characters long with its two escape sequences, and it still breaks after "Long", so the
// width has to be measured without the escapes.
TEST(VerdictText, MixedResponseInColour) {
  EXPECT_EQ(textOf("mixed.xml", true),
            red("[no]") + "   Veltrane readiness: Not ready for Veltrane\n" +
                "[i]    Storage & Sound holds a device that cannot move.\n"
                "\n" +
                green("[yes]") + "  Processors: Ready\n" +  //
                green("[yes]") + "  Memory: Ready with the next release\n" + yellow("[?]") +
                "    Graphics: Not known yet\n" +          //
                green("[yes]") + "  Ethernet & Wi-Fi\n" +  //
                red("[no]") + "   Storage & Sound: Not compatible\n" +
                "\n"
                "Devices not plainly compatible:\n"
                "  Memory / Modules\n"
                "    " +
                green("[next]") + " 2.0 GiB visible: 4 GB recommended\n" +
                "    [i]    Add memory before moving.\n"
                "  Graphics / Adapters\n"
                "    " +
                red("[no]") + "   No description found.: Not compatible\n" + "    " +
                yellow("[?]") +
                "    Veltrane Labs Ultra Wide Graphics Adapter with an Unusually Long\n"
                "           Product Name, Revision 2: Compatible\n"
                "    [i]    The vendor has not had this adapter tested; a status in capitals is\n"
                "           not read as yes for a device.\n"
                "  Graphics / Screens\n"
                "    " +
                yellow("[?]") + "    Panel B: Undetermined\n" +
                "  Ethernet & Wi-Fi / Category\n"
                "    " +
                red("[no]") + "   R&D Card: Not supported & not planned\n" +
                "    [i]    Slot 1 & 2\n"
                "  Storage & Sound / Disks & Tapes\n"
                "    " +
                red("[no]") + "   Tape drive T&R 200: Not compatible\n" + "    " + green("[next]") +
                " USB disk: Compatible, see notes\n" +
                "    [i]    External drive.\n"
                "\n" +
                kMixedLinks);
}

const std::string kAllCompatibleLinks =
    "Links:\n"
    "  Compatibility guide: https://www.veltrane.example/compatibility\n"
    "  Hardware requirements: https://www.veltrane.example/requirements\n"
    "  Contact support: https://support.veltrane.example/\n";

// With no device to list, the whole device section goes, heading and blank line included, and one
// blank line parts the summary rows from the links.
TEST(VerdictText, AllCompatibleResponse) {
  EXPECT_EQ(textOf("all_compatible.xml", false),
            "[yes]  Overall compatibility: Compatible\n"
            "\n"
            "[yes]  Processor: Compatible\n"
            "[yes]  Memory: Compatible\n"
            "[yes]  Display: Compatible\n"
            "[yes]  Network: Compatible\n"
            "[yes]  Other devices: Compatible\n"
            "\n" +
                kAllCompatibleLinks);
  EXPECT_EQ(textOf("all_compatible.xml", true),
            green("[yes]") + "  Overall compatibility: Compatible\n" + "\n" + green("[yes]") +
                "  Processor: Compatible\n" + green("[yes]") + "  Memory: Compatible\n" +
                green("[yes]") + "  Display: Compatible\n" + green("[yes]") +
                "  Network: Compatible\n" + green("[yes]") + "  Other devices: Compatible\n" +
                "\n" + kAllCompatibleLinks);
}

// Every line fits 80 columns unless one word alone is wider, and none ends in a blank.
TEST(VerdictText, LinesFitTheTerminalWithoutTrailingBlanks) {
  for (const char* name : {"all_compatible.xml", "mixed.xml", "no_categories.xml", "upgrade.xml"}) {
    for (const bool colour : {false, true}) {
      SCOPED_TRACE(std::string(name) + (colour ? " in colour" : ""));
      // Decoding first makes the size below count characters of the text instead of UTF-8 bytes.
      QString text = QString::fromStdString(textOf(name, colour));
      ASSERT_TRUE(text.endsWith("\n"));
      // Together with the check above, this demands exactly one line break at the end. The split
      // below then yields a last empty line, which passes both checks.
      EXPECT_FALSE(text.endsWith("\n\n"));
      // Colour sequences take no columns, so they are removed before measuring. This also lets the
      // check for a trailing blank see the visible end of the line.
      text.remove(QRegularExpression("\x1b\\[[0-9]*m"));
      for (const QString& line : text.split('\n')) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.endsWith(' '));
        // The indent is trimmed before looking for a blank, so a long address behind two blanks
        // still counts as a single word that cannot be folded.
        EXPECT_TRUE(line.size() <= 80 || !line.trimmed().contains(' '));
      }
    }
  }
}

TEST(VerdictText, AskingForANewerClientGivesTheUpgradeMessageAlone) {
  // The message is folded too: its first line is 73 columns, and " Veltrane" would make it 82.
  const std::string upgrade =
      "Enhanced HCL server requires a client upgrade. Please download the latest\n"
      "Veltrane Platform Check.\n";
  struct Case {
    const char* name;
    std::string response;
    const char* clientVersion;
    bool upgrade;
  };
  // The body holds an overall verdict, so a text that wrongly skips the upgrade message, or adds
  // the verdict to it, shows up as a difference.
  const std::string body =
      "<Overall><TavloCompatibility status=\"no\">Not ready</TavloCompatibility></Overall>";
  // Only the major number decides: 4.1 against client 3 asks for an upgrade, 3.9 does not. A
  // version on another root element is ignored, even 9.0, and a missing one asks for nothing. An
  // empty client version counts as older than 3.0.
  const Case cases[] = {
      {"newer major", "<TavloReadyReport version=\"4.1\">" + body + "</TavloReadyReport>",
       "3. 0. 0. 0", true},
      {"same major", "<TavloReadyReport version=\"3.9\">" + body + "</TavloReadyReport>",
       "3. 0. 0. 0", false},
      {"older major", "<TavloReadyReport version=\"2.0\">" + body + "</TavloReadyReport>",
       "3. 0. 0. 0", false},
      {"no version", "<TavloReadyReport>" + body + "</TavloReadyReport>", "3. 0. 0. 0", false},
      {"another root", "<Report version=\"9.0\">" + body + "</Report>", "3. 0. 0. 0", false},
      {"no client version", "<TavloReadyReport version=\"3.0\">" + body + "</TavloReadyReport>", "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResponseFile file(c.response);
    const std::string text = verdictText(file.read(), c.clientVersion, true).toStdString();
    if (c.upgrade) {
      // Colour is requested for each case, so full equality also shows that the upgrade message
      // carries no escape sequences.
      EXPECT_EQ(text, upgrade);
    } else {
      // Only the first line is compared here, as the layout below it is covered by the fixture
      // tests. The body gives its overall element no name, and the label reads "Category".
      EXPECT_EQ(text.substr(0, text.find('\n')), red("[no]") + "   Category: Not ready");
    }
  }
}

// Line breaks and control characters in a response's text part words as a blank does, so they
// neither break the layout nor reach the terminal; other characters are shown as they are.
TEST(VerdictText, ResponseTextsCannotBreakTheLayout) {
  struct Case {
    const char* name;
    const char* description;  // as written in the response
    const char* line;
  };
  // The no-break space stays because it is neither a line break nor a control character. The last
  // two cases differ: blanks alone leave no description, so the substitute text appears, while a
  // lone control character is a description that shows as nothing, leaving just the status
  // wording.
  const Case cases[] = {
      {"line breaks and tabs", "Dual\n\t  port\r\nadapter", "    [no]   Dual port adapter: No"},
      {"C1 control introducing a sequence", "Card&#x9B;31mRed", "    [no]   Card 31mRed: No"},
      {"line and paragraph separators", "One&#x2028;two&#x2029;three",
       "    [no]   One two three: No"},
      {"no-break space and markup characters", "10&#xA0;GbE &lt;R&amp;D&gt;",
       "    [no]   10\u00A0GbE <R&D>: No"},
      {"blanks only, which the reader drops", " \n ", "    [no]   No description found.: No"},
      {"a control character only", "&#x9B;", "    [no]   No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The description goes into the XML unescaped, so each case must be well formed and may use
    // character references. The status "no" matters: a plainly compatible device would not be
    // listed at all.
    const ResponseFile file(
        std::string("<TavloReadyReport version=\"3.0\"><CPU><Processor><Device><Description>") +
        c.description +
        "</Description><TavloCompatibility status=\"no\">No</TavloCompatibility></Device>"
        "</Processor></CPU></TavloReadyReport>");
    const QString text = verdictText(file.read(), kClientVersion, false);
    // The list is searched for a whole line, so a description that broke into two lines would not
    // match.
    EXPECT_TRUE(text.split('\n').contains(QString::fromUtf8(c.line))) << text.toStdString();
  }
}

}  // namespace
