/*
 * Feeds hand-written XML to TavloCompatibility and checks its queries for verdicts, names, notes,
 * devices, links and the server version. A ResponseFile keeps the text on disk and its read()
 * loads it, so a bad document shows as an exception from that call and not from a later query. The
 * earlier tests cover what a response may leave out, repeat or nest; the later ones cover files
 * that cannot be parsed or opened. Two rules recur: an absent element gives a default, and an
 * element in a namespace counts as absent.
 */
#include "gui/tavlo_compatibility.h"

#include <QString>
#include <string>

#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include "gui/compatibility_response_error.h"
#include "tests/gui/response_file.h"
#include "tests/support/hostile_xml.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

const char* const kCategories[] = {"Other", "Network", "Display", "Memory", "CPU"};
// Category and sub-category, which joined by a slash form the path that GetCategoryDisplayText
// takes.
const char* const kSubCategories[][2] = {
    {"Other", "Audio"},   {"Other", "Disk"},   {"Network", "Ethernet"}, {"Display", "Monitor"},
    {"Display", "Video"}, {"Memory", "SDRAM"}, {"CPU", "Processor"}};

std::string report(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<TavloReadyReport version=\"3.0\">" + body +
         "</TavloReadyReport>\n";
}

// The same without the XML declaration, for a document type to go first.
std::string undeclared(const std::string& body) {
  return "<TavloReadyReport version=\"3.0\">" + body + "</TavloReadyReport>\n";
}

TEST(TavloCompatibility, EmptyReportFallsBackToDefaults) {
  const ResponseFile file("<TavloReadyReport version=\"3.2\"/>");
  const TavloCompatibility reader = file.read();

  // Starts with old text to show that a query clears the out parameter when it finds no element,
  // rather than leaving it as it was.
  QString text = "stale";
  EXPECT_EQ(reader.GetOverallCompatibility(text), eTavloCompatible::Compatible);
  EXPECT_EQ(text, "");
  EXPECT_EQ(reader.GetCategoryDisplayText("Overall"), "Category");
  EXPECT_EQ(reader.GetTagNote("Overall"), "");
  for (const char* category : kCategories) {
    SCOPED_TRACE(category);
    text = "stale";
    EXPECT_EQ(reader.GetCompatibility(category, text), eTavloCompatible::Compatible);
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader.GetCategoryDisplayText(category), "Category");
  }
  for (const auto& [category, subCategory] : kSubCategories) {
    SCOPED_TRACE(subCategory);
    EXPECT_TRUE(reader.GetDevices(category, subCategory).isEmpty());
    EXPECT_EQ(reader.GetCategoryDisplayText(QString(category) + "/" + subCategory), "Category");
  }
  EXPECT_TRUE(reader.GetLinks().isEmpty());
  EXPECT_EQ(reader.GetCompatiblityServerVersion(), "3.2");
}

TEST(TavloCompatibility, CategoryStatusIsLowerCasedDeviceStatusIsNot) {
  // A category's status is lower-cased before it is compared, so "Next" is Compatible, while a
  // device keeps its code as written and "Next" is Undetermined. Blanks are not trimmed at either
  // level, so " yes" matches nothing. An element without the attribute is Undetermined, unlike a
  // missing element, which the test above expects to be Compatible.
  struct Case {
    const char* name;
    const char* statusAttribute;
    eTavloCompatible category;
    eTavloCompatible device;
  };
  const Case cases[] = {
      {"yes", " status=\"yes\"", eTavloCompatible::Compatible, eTavloCompatible::Compatible},
      {"next", " status=\"next\"", eTavloCompatible::Compatible, eTavloCompatible::Compatible},
      {"no", " status=\"no\"", eTavloCompatible::NotCompatible, eTavloCompatible::NotCompatible},
      {"Next", " status=\"Next\"", eTavloCompatible::Compatible, eTavloCompatible::Undetermined},
      {"YES", " status=\"YES\"", eTavloCompatible::Compatible, eTavloCompatible::Undetermined},
      {"NO", " status=\"NO\"", eTavloCompatible::NotCompatible, eTavloCompatible::Undetermined},
      {"maybe", " status=\"maybe\"", eTavloCompatible::Undetermined,
       eTavloCompatible::Undetermined},
      {"padded", " status=\" yes\"", eTavloCompatible::Undetermined,
       eTavloCompatible::Undetermined},
      {"empty", " status=\"\"", eTavloCompatible::Undetermined, eTavloCompatible::Undetermined},
      {"missing", "", eTavloCompatible::Undetermined, eTavloCompatible::Undetermined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same element goes under Overall, under Memory and into a device, so one status is judged
    // in all three places.
    const std::string verdict =
        std::string("<TavloCompatibility") + c.statusAttribute + ">Wording</TavloCompatibility>";
    const ResponseFile file(report("<Overall>" + verdict + "</Overall><Memory>" + verdict +
                                   "<SDRAM><Device>" + verdict + "</Device></SDRAM></Memory>"));
    const TavloCompatibility reader = file.read();

    QString text;
    EXPECT_EQ(reader.GetOverallCompatibility(text), c.category);
    EXPECT_EQ(text, "Wording");
    EXPECT_EQ(reader.GetCompatibility("Memory", text), c.category);
    EXPECT_EQ(text, "Wording");
    const QList<Device> devices = reader.GetDevices("Memory", "SDRAM");
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(TavloCompatibility::InterpretCompatibleStatus(devices[0].CompatibleStatusCode),
              c.device);
    EXPECT_EQ(devices[0].CompatibleStatusText, "Wording");
  }
}

TEST(TavloCompatibility, ReadsDevicesWithEveryField) {
  // The first device has text in pieces: nested tags add their text and a comment adds none, which
  // gives "R&D Card". The second shows that a repeated element replaces the earlier value and that
  // an empty note stays empty. The third has no children and still counts as a device.
  const ResponseFile file(report(R"(
    <Display>
      <Monitor>
        <DisplayName>Monitors</DisplayName>
        <Device>
          <Type>Panel</Type>
          <TavloCompatibility status="Next">Later <b>release</b></TavloCompatibility>
          <Description>R<b>&amp;</b>D <!-- comment -->Card</Description>
          <Caption>Wide screen</Caption>
          <Note>Check cable</Note>
          <Unknown>ignored</Unknown>
        </Device>
        <Device>
          <Description>first</Description>
          <Description>second</Description>
          <Note></Note>
        </Device>
        <Device/>
      </Monitor>
      <Video><DisplayName>Graphics</DisplayName></Video>
    </Display>)"));
  const TavloCompatibility reader = file.read();

  const QList<Device> devices = reader.GetDevices("Display", "Monitor");
  ASSERT_EQ(devices.size(), 3);
  EXPECT_EQ(devices[0].Description, "R&D Card");
  EXPECT_EQ(devices[0].Caption, "Wide screen");
  EXPECT_EQ(devices[0].CompatibleStatusText, "Later release");
  EXPECT_EQ(devices[0].CompatibleStatusCode, "Next");
  EXPECT_EQ(devices[0].Note(), "  Check cable");
  // The class is the category asked for, while the type comes from the Type element: Panel, not
  // the sub-category Monitor.
  EXPECT_EQ(devices[0].ClassOfDevice, "Display");
  EXPECT_EQ(devices[0].TypeWithinClassOfDevice, "Panel");
  EXPECT_EQ(devices[1].Description, "second");
  EXPECT_EQ(devices[1].Note(), "");
  EXPECT_EQ(devices[2].Description, "");
  EXPECT_EQ(devices[2].CompatibleStatusCode, "");
  EXPECT_EQ(TavloCompatibility::InterpretCompatibleStatus(devices[2].CompatibleStatusCode),
            eTavloCompatible::Undetermined);

  EXPECT_EQ(reader.GetCategoryDisplayText("Display/Monitor"), "Monitors");
  EXPECT_EQ(reader.GetCategoryDisplayText("Display/Video"), "Graphics");
  // Display has no DisplayName directly under it, and those of Monitor and Video do not stand in
  // for it.
  EXPECT_EQ(reader.GetCategoryDisplayText("Display"), "Category");
  EXPECT_TRUE(reader.GetDevices("Display", "Video").isEmpty());
  EXPECT_TRUE(reader.GetDevices("Other", "Monitor").isEmpty());
}

TEST(TavloCompatibility, NoteGainsTwoSpacesEachTimeItIsSet) {
  Device device;
  device.SetNote("word");
  EXPECT_EQ(device.Note(), "  word");
  // Reading and setting are not inverse: writing a note back to its own device indents it further,
  // here from two spaces to four. An empty note gains no spaces, so it can still be recognised as
  // empty.
  device.SetNote(device.Note());
  EXPECT_EQ(device.Note(), "    word");
  device.SetNote("");
  EXPECT_EQ(device.Note(), "");
}

TEST(TavloCompatibility, FirstMatchInDocumentOrderWinsPerQuery) {
  // Each query looks for the first Overall that has the element it wants, not for the first
  // Overall. The verdict therefore comes from the first one, the name and the note come from the
  // second, and the third note loses to the second.
  const ResponseFile file(report(R"(
    <Overall><TavloCompatibility status="no">Not yet</TavloCompatibility></Overall>
    <Overall>
      <DisplayName>Overall verdict</DisplayName>
      <Note>Second note</Note>
      <TavloCompatibility status="yes">Fine</TavloCompatibility>
    </Overall>
    <Overall><Note>Third note</Note></Overall>)"));
  const TavloCompatibility reader = file.read();

  QString text;
  EXPECT_EQ(reader.GetOverallCompatibility(text), eTavloCompatible::NotCompatible);
  EXPECT_EQ(text, "Not yet");
  EXPECT_EQ(reader.GetCategoryDisplayText("Overall"), "Overall verdict");
  EXPECT_EQ(reader.GetTagNote("Overall"), "Second note");
}

TEST(TavloCompatibility, CategoriesAreFoundAtAnyDepthButChildrenMustBeDirect) {
  // CPU and Network are found below two wrappers, but what belongs to them has to be an immediate
  // child. The first CPU has a device outside Processor and a Processor inside Wrapper; neither
  // counts, and the search goes on to the second CPU. Network's verdict inside Group counts as
  // absent.
  const ResponseFile file(report(R"(
    <Results><Hardware>
      <CPU>
        <TavloCompatibility status="no">Too old</TavloCompatibility>
        <Device><Description>Loose processor</Description></Device>
        <Wrapper><Processor><Device><Description>Nested too deep</Description></Device></Processor></Wrapper>
      </CPU>
      <Network><Group><TavloCompatibility status="no">Hidden</TavloCompatibility></Group></Network>
    </Hardware></Results>
    <CPU><Processor><Device><Description>Second CPU element</Description></Device></Processor></CPU>)"));
  const TavloCompatibility reader = file.read();

  QString text;
  EXPECT_EQ(reader.GetCompatibility("CPU", text), eTavloCompatible::NotCompatible);
  EXPECT_EQ(text, "Too old");
  // The wording left in text by the CPU query has to be gone after this one.
  EXPECT_EQ(reader.GetCompatibility("Network", text), eTavloCompatible::Compatible);
  EXPECT_EQ(text, "");
  const QList<Device> devices = reader.GetDevices("CPU", "Processor");
  ASSERT_EQ(devices.size(), 1);
  EXPECT_EQ(devices[0].Description, "Second CPU element");
}

TEST(TavloCompatibility, DevicesOfSeveralElementsComeInDocumentOrder) {
  // Devices are gathered from all matching elements, here three Audio elements under two Other
  // elements, where a verdict or a name is taken from the first match.
  const ResponseFile file(report(R"(
    <Other><Audio><Device><Caption>a</Caption></Device></Audio>
           <Audio><Device><Caption>b</Caption></Device><Device><Caption>c</Caption></Device></Audio></Other>
    <Other><Audio><Device><Caption>d</Caption></Device></Audio></Other>)"));
  const TavloCompatibility reader = file.read();

  QStringList captions;
  for (const Device& device : reader.GetDevices("Other", "Audio")) captions << device.Caption;
  EXPECT_EQ(captions, QStringList({"a", "b", "c", "d"}));
}

TEST(TavloCompatibility, NamespacedElementsAreNotFound) {
  // A prefix and a default namespace both put an element out of reach. SDRAM inherits the
  // namespace of Memory, so its device is lost as well. CPU itself is plain, but its prefixed name
  // is not found, and the link keeps its address and loses only its text.
  const ResponseFile file(R"(<TavloReadyReport version="9.0" xmlns:v="urn:veltrane">
    <v:Overall><TavloCompatibility status="no">Prefixed</TavloCompatibility></v:Overall>
    <Memory xmlns="urn:veltrane"><TavloCompatibility status="no">Default namespace</TavloCompatibility>
      <SDRAM><Device><Description>dimm</Description></Device></SDRAM></Memory>
    <CPU><v:DisplayName>Prefixed name</v:DisplayName></CPU>
    <Links><Link><Url>http://plain.example/</Url><v:Text>Prefixed text</v:Text></Link></Links>
  </TavloReadyReport>)");
  const TavloCompatibility reader = file.read();

  QString text;
  EXPECT_EQ(reader.GetOverallCompatibility(text), eTavloCompatible::Compatible);
  EXPECT_EQ(reader.GetCompatibility("Memory", text), eTavloCompatible::Compatible);
  EXPECT_TRUE(reader.GetDevices("Memory", "SDRAM").isEmpty());
  EXPECT_EQ(reader.GetCategoryDisplayText("CPU"), "Category");
  const QList<URLLinkInfo> links = reader.GetLinks();
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0].Url, "http://plain.example/");
  EXPECT_EQ(links[0].DisplayText, "");
  EXPECT_EQ(reader.GetCompatiblityServerVersion(), "9.0");

  // With the root itself in a namespace the version is not read, although the attribute carries no
  // prefix, and the fallback applies.
  const ResponseFile namespacedRoot(R"(<TavloReadyReport xmlns="urn:veltrane" version="9.0"/>)");
  EXPECT_EQ(namespacedRoot.read().GetCompatiblityServerVersion(), "0.0.0");
}

TEST(TavloCompatibility, ReadsLinksInDocumentOrder) {
  // Links elements may sit at different depths, and Text may stand before or after Url. A Link
  // outside Links is dropped, and of two Text elements in one link the later wins.
  const ResponseFile file(report(R"(
    <Links>
      <Link><Text>Guide</Text><Url>https://veltrane.example/guide</Url></Link>
      <Link><Url>http://veltrane.example/no-text</Url></Link>
      <Other>skipped</Other>
    </Links>
    <Section><Links><Link><Url>u3</Url><Text>t3</Text><Text>t3 later</Text></Link></Links></Section>
    <Link><Url>outside Links</Url></Link>)"));
  const QList<URLLinkInfo> links = file.read().GetLinks();

  ASSERT_EQ(links.size(), 3);
  EXPECT_EQ(links[0].Url, "https://veltrane.example/guide");
  EXPECT_EQ(links[0].DisplayText, "Guide");
  EXPECT_EQ(links[1].Url, "http://veltrane.example/no-text");
  EXPECT_EQ(links[1].DisplayText, "");
  EXPECT_EQ(links[2].Url, "u3");
  EXPECT_EQ(links[2].DisplayText, "t3 later");
}

TEST(TavloCompatibility, ServerVersionComesFromTheRootOnly) {
  struct Case {
    const char* name;
    const char* document;
    const char* version;
  };
  // The fallback 0.0.0 covers an empty or missing version and a root of another name. The name is
  // matched by exact case, and a matching element below the root does not count.
  const Case cases[] = {
      {"plain", "<TavloReadyReport version=\"4.1\"/>", "4.1"},
      {"lower-cased", "<TavloReadyReport version=\"4.1-RC\"/>", "4.1-rc"},
      {"empty attribute", "<TavloReadyReport version=\"\"/>", "0.0.0"},
      {"no attribute", "<TavloReadyReport/>", "0.0.0"},
      {"other root", "<Answer><TavloReadyReport version=\"5.0\"/></Answer>", "0.0.0"},
      {"root name case", "<tavloreadyreport version=\"5.0\"/>", "0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResponseFile file(c.document);
    EXPECT_EQ(file.read().GetCompatiblityServerVersion(), c.version);
  }
}

TEST(TavloCompatibility, NotWellFormedResponsesFailWithTheFormatMessage) {
  struct Case {
    const char* name;
    const char* content;
    int line;
  };
  const Case cases[] = {
      {"empty file", "", 1},
      {"unclosed element", "<TavloReadyReport version=\"1.0\">\n  <CPU>\n</TavloReadyReport>\n", 3},
      {"text only", "not xml at all", 1},
      {"undeclared prefix", "<TavloReadyReport>\n<v:CPU/></TavloReadyReport>", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResponseFile file(c.content);
    try {
      file.read();
      ADD_FAILURE() << "loaded";
    } catch (const CompatibilityResponseXmlFormatError& error) {
      const std::string prefix = "XML format error on load of compatibility response. ";
      const std::string message = error.what();
      EXPECT_EQ(message.substr(0, prefix.size()), prefix);
      EXPECT_EQ(message.substr(prefix.size()), error.innerMessage());
      EXPECT_EQ(error.line(), c.line);
      // The cases fix only the line, so the column is taken from the error itself; the message has
      // to agree with both.
      EXPECT_NE(message.find("Line " + std::to_string(c.line) + ", position " +
                             std::to_string(error.column()) + "."),
                std::string::npos)
          << message;
    }
  }
}

// A response made to hurt its reader fails with the format message, at once: an entity bomb
// meets the reader's expansion limit and elements nested too deep are refused before the
// document is built, whose building time grows with the square of the depth.
TEST(TavloCompatibility, HostileResponsesFailWithTheFormatMessage) {
  const std::string overall = "<Overall><DisplayName>&lol9;</DisplayName></Overall>";
  const std::string tooDeep = "nested deeper than 1000 levels";
  const struct {
    const char* name;
    std::string content;
    std::string reason;  // in the message
    int line;
  } cases[] = {
      {"entity bomb", withEntityBomb("TavloReadyReport", undeclared(overall)),
       "Entity expands to more characters than the entity expansion limit.", 12},
      {"nested 100 000 levels",
       "\n<TavloReadyReport>" + nestedElements(100000) + "</TavloReadyReport>", tooDeep, 2},
      {"nested 5 000 levels", report(nestedElements(5000)), tooDeep, 2},
      {"nested 1001 levels", report(nestedElements(1000)), tooDeep, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResponseFile file(c.content);
    try {
      file.read();
      ADD_FAILURE() << "loaded";
    } catch (const CompatibilityResponseXmlFormatError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("XML format error on load of compatibility response. ", 0), 0u)
          << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(error.line(), c.line);
    }
  }
}

// Entities that stand for other files are never read, and what nests no deeper than the
// limit is read as usual.
TEST(TavloCompatibility, ResponsesAtTheEdgeLoad) {
  {
    SCOPED_TRACE("external entity");
    // The entity leaves nothing behind while the text around it stays: the brackets show that the
    // name was read and the entity was not filled in.
    const ResponseFile file(withExternalEntity(
        "TavloReadyReport", undeclared("<Overall><DisplayName>[&own;]</DisplayName></Overall>")));
    EXPECT_EQ(file.read().GetCategoryDisplayText("Overall"), "[]");
  }
  {
    SCOPED_TRACE("nested 1000 levels");
    const std::string overall =
        "<Overall><TavloCompatibility status=\"no\">deep</TavloCompatibility></Overall>";
    std::string content = overall;
    // The root, 997 wrappers, Overall and its verdict make 1 + 997 + 1 + 1 = 1000 levels, exactly
    // the limit.
    for (int level = 0; level < 997; ++level) content = "<a>" + content + "</a>";
    const ResponseFile file(report(content));
    QString wording;
    EXPECT_EQ(file.read().GetOverallCompatibility(wording), eTavloCompatible::NotCompatible);
    EXPECT_EQ(wording, "deep");
  }
}

TEST(TavloCompatibility, UnreadableResponsesFailWithTheLoadMessage) {
  const TemporaryDirectory directory;
  struct Case {
    const char* name;
    boost::filesystem::path path;
  };
  // A folder exists but cannot be read as a file, and it has to give the same kind of error as a
  // path with nothing there.
  const Case cases[] = {
      {"missing file", directory.path() / "absent.xml"},
      {"folder", directory.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Handlers are tried in order, so a format error is caught first and reported as the wrong
    // kind before the general handler is considered.
    try {
      TavloCompatibility reader(QString::fromStdString(c.path.string()));
      ADD_FAILURE() << "loaded";
    } catch (const CompatibilityResponseXmlFormatError& error) {
      ADD_FAILURE() << "format error: " << error.what();
    } catch (const CompatibilityResponseError& error) {
      const std::string prefix = "Unable to load compatibility response. ";
      const std::string message = error.what();
      EXPECT_EQ(message.substr(0, prefix.size()), prefix);
      EXPECT_EQ(message.substr(prefix.size()), error.innerMessage());
      EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
    }
  }
}

TEST(TavloCompatibility, NaStandsForTheResponseInTheWorkingDirectory) {
  const TemporaryDirectory directory;
  // Declared after directory and so destroyed before it: the process has left the folder by the
  // time directory goes.
  const ScopedWorkingDirectory inside(directory.path());
  // The folder holds no response yet, so the failure message reveals which path "NA" was turned
  // into. Once the file is written below, the same name loads it.
  try {
    TavloCompatibility reader("NA");
    ADD_FAILURE() << "loaded";
  } catch (const CompatibilityResponseError& error) {
    EXPECT_NE(std::string(error.what()).find("./response.xml"), std::string::npos) << error.what();
  }

  directory.writeFile("response.xml", report("<Overall><DisplayName>Here</DisplayName></Overall>"));
  EXPECT_EQ(TavloCompatibility("NA").GetCategoryDisplayText("Overall"), "Here");
}

}  // namespace
