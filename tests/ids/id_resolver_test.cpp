/*
 * Writes small id files into temporary folders, loads them through the PCI or USB resolver and
 * compares names, or exception messages, with exact text. Most checks are table rows of a label,
 * an input and an expected string; the loop puts the label in the trace so that a failure names
 * its row. Loading happens in the constructor, so load failures are caught around the
 * construction. Lookups below a vendor can still go back to the file, so one test changes the file
 * between them.
 */
#include "ids/id_resolver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/filesystem/operations.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/hostile_xml.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

// The oddities here serve rows of kLookupCases, so an edit to one can empty a check of its
// meaning. The second 8086 and the second 1e31 hold ids that their first namesakes lack, which
// shows that duplicates are neither merged nor tried in turn. The vendor-level 1e31 is there so
// that a wrong case or a wrong level misses although the id exists.
const char kLookupFile[] = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!-- the ids the lookup cases ask for -->
<PciIds version="2">
	<8086 name="Intel Corporation" note="other attributes are ignored">
		<1e31 name="7 Series/C210 Series Chipset Family USB xHCI Host Controller">
			<17aa21fa name="ThinkPad T430"/>
			<17aa21fa name="second ThinkPad T430"/>
			<10280000/>
			<103c1234>text content is ignored<deeper name="below the subsystems"/></103c1234>
		</1e31>
		<1e31 name="second 1e31"><10de0001 name="under the second 1e31"/></1e31>
		<0000/>
	</8086>
	<8086 name="second Intel"><abcd name="under the second Intel"/></8086>
	<10de name=""/>
	<1AF4 name="written in upper case"/>
	<1af4.1000 name="a dotted element name"/>
	<1234>
		<5678 name="device under a vendor without name"/>
	</1234>
	<1002 name="AMD &amp; ATI &lt;Radeon&gt; &quot;HD&quot; &apos;R7&apos; &unknown; &amp"/>
	<1b21 name='single quoted' name="second name attribute"/>
	<1106 name="VIA
Technologies"/>
	<1e31 name="a device id used as a vendor id"/>
</PciIds>
<PciIds><ffff name="in a second root element"/></PciIds>
)";

struct LookupCase {
  const char* name;
  std::function<std::string(const IdResolver&)> lookup;
  std::string expected;
};

// A miss gives the fallback of the level asked for, such as Unknown Device. A missing name
// attribute counts as a miss, but an empty one is a name: 1234 gives Unknown Vendor and 10de an
// empty string. A nameless element still leads to its children, so 1234 then 5678 finds the
// device. For 8086 then abcd the search ends in the first 8086, although the second one has abcd.
// The keys in angle brackets are where a Boost property tree keeps attributes and comments, which
// must not match.
const LookupCase kLookupCases[] = {
    {"vendor", [](auto& r) { return r.getVendorName("8086"); }, "Intel Corporation"},
    {"device", [](auto& r) { return r.getDeviceName("8086", "1e31"); },
     "7 Series/C210 Series Chipset Family USB xHCI Host Controller"},
    {"subsystem", [](auto& r) { return r.getSubSystemName("8086", "1e31", "17aa21fa"); },
     "ThinkPad T430"},
    {"first of duplicate vendors", [](auto& r) { return r.getDeviceName("8086", "abcd"); },
     "Unknown Device"},
    {"first of duplicate subsystems",
     [](auto& r) { return r.getSubSystemName("8086", "1e31", "17aa21fa"); }, "ThinkPad T430"},
    {"first of duplicate devices",
     [](auto& r) { return r.getSubSystemName("8086", "1e31", "10de0001"); }, "Unknown SubSystem"},
    {"unknown vendor", [](auto& r) { return r.getVendorName("ffff"); }, "Unknown Vendor"},
    {"unknown device", [](auto& r) { return r.getDeviceName("8086", "ffff"); }, "Unknown Device"},
    {"unknown subsystem", [](auto& r) { return r.getSubSystemName("8086", "1e31", "ffffffff"); },
     "Unknown SubSystem"},
    {"vendor without name", [](auto& r) { return r.getVendorName("1234"); }, "Unknown Vendor"},
    {"device under a vendor without name", [](auto& r) { return r.getDeviceName("1234", "5678"); },
     "device under a vendor without name"},
    {"device without name", [](auto& r) { return r.getDeviceName("8086", "0000"); },
     "Unknown Device"},
    {"subsystem without name",
     [](auto& r) { return r.getSubSystemName("8086", "1e31", "10280000"); }, "Unknown SubSystem"},
    {"empty name", [](auto& r) { return r.getVendorName("10de"); }, ""},
    {"upper-case key", [](auto& r) { return r.getVendorName("1E31"); }, "Unknown Vendor"},
    {"upper-case element", [](auto& r) { return r.getVendorName("1af4"); }, "Unknown Vendor"},
    {"upper-case key finds upper-case element", [](auto& r) { return r.getVendorName("1AF4"); },
     "written in upper case"},
    {"dot in a key is part of the name", [](auto& r) { return r.getVendorName("1af4.1000"); },
     "a dotted element name"},
    {"dot in a key never descends", [](auto& r) { return r.getVendorName("8086.1e31"); },
     "Unknown Vendor"},
    {"empty vendor key", [](auto& r) { return r.getVendorName(""); }, "Unknown Vendor"},
    {"empty device key", [](auto& r) { return r.getDeviceName("8086", ""); }, "Unknown Device"},
    {"device id under a vendor not in the file",
     [](auto& r) { return r.getDeviceName("ffff", "1e31"); }, "Unknown Device"},
    {"device id is not looked up at the vendor level",
     [](auto& r) { return r.getDeviceName("10de", "1e31"); }, "Unknown Device"},
    {"subsystem key under another vendor",
     [](auto& r) { return r.getSubSystemName("10de", "1e31", "17aa21fa"); }, "Unknown SubSystem"},
    {"subsystem key under another device",
     [](auto& r) { return r.getSubSystemName("8086", "0000", "17aa21fa"); }, "Unknown SubSystem"},
    {"subsystem key as a device", [](auto& r) { return r.getDeviceName("8086", "17aa21fa"); },
     "Unknown Device"},
    {"deeper nesting is not reached",
     [](auto& r) { return r.getSubSystemName("8086", "1e31", "deeper"); }, "Unknown SubSystem"},
    {"entities decoded", [](auto& r) { return r.getVendorName("1002"); },
     "AMD & ATI <Radeon> \"HD\" 'R7' &unknown; &amp"},
    {"first name attribute and single quotes", [](auto& r) { return r.getVendorName("1b21"); },
     "single quoted"},
    {"line end inside a name kept", [](auto& r) { return r.getVendorName("1106"); },
     "VIA\nTechnologies"},
    {"second root element is not searched", [](auto& r) { return r.getVendorName("ffff"); },
     "Unknown Vendor"},
    {"root attributes are not elements", [](auto& r) { return r.getVendorName("<xmlattr>"); },
     "Unknown Vendor"},
    {"comments are not elements", [](auto& r) { return r.getVendorName("<xmlcomment>"); },
     "Unknown Vendor"},
    {"attribute container is not a device",
     [](auto& r) { return r.getDeviceName("8086", "<xmlattr>"); }, "Unknown Device"},
};

TEST(IdResolverLookups, FollowTheKeysExactly) {
  TemporaryDirectory folder;
  // One resolver answers all the rows in turn, so lookups must leave nothing behind that changes a
  // later answer.
  const PciIdResolver resolver(folder.writeFile("pciids.xml", kLookupFile));
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lookup(resolver), c.expected);
  }
}

TEST(IdResolverLookups, NamesKeepTheirBytes) {
  TemporaryDirectory folder;
  // The byte fc is a u with diaeresis in ISO-8859-1 and is not valid UTF-8 on its own; it has to
  // come back neither converted nor refused. The escape ends before the r because r is no hex
  // digit, whereas a letter from a to f would be taken into it.
  const PciIdResolver resolver(folder.writeFile(
      "pciids.xml",
      "<PciIds><15cf name=\"Hilscher Gesellschaft f\xfcr Systemautomation\"/></PciIds>"));
  EXPECT_EQ(resolver.getVendorName("15cf"), "Hilscher Gesellschaft f\xfcr Systemautomation");
}

TEST(IdResolverLookups, UsbFileUsesTheSameLookups) {
  TemporaryDirectory folder;
  const UsbIdResolver resolver(folder.writeFile(
      "usbids.xml",
      "<UsbIds><046d name=\"Logitech, Inc.\"><c52b name=\"Unifying Receiver\"/></046d></UsbIds>"));
  EXPECT_EQ(resolver.getVendorName("046d"), "Logitech, Inc.");
  EXPECT_EQ(resolver.getDeviceName("046d", "c52b"), "Unifying Receiver");
  EXPECT_EQ(resolver.getDeviceName("046d", "c52c"), "Unknown Device");
}

// Text the quick reader leaves to the full XML reader still loads, with the same lookups.
TEST(IdResolverLookups, UnusualXmlLoadsThroughTheFullReader) {
  TemporaryDirectory folder;
  // The document type, the CDATA section and the numeric reference are each enough to make the
  // quick reader give up. The CDATA text changes no lookup, and the reference 20 in hex becomes
  // the space in Intel Corporation.
  const PciIdResolver resolver(folder.writeFile("pciids.xml", R"(<!DOCTYPE PciIds>
<PciIds><![CDATA[ignored]]><8086 name="Intel&#x20;Corporation"><1e31 name="xHCI"/></8086></PciIds>
)"));
  EXPECT_EQ(resolver.getVendorName("8086"), "Intel Corporation");
  EXPECT_EQ(resolver.getDeviceName("8086", "1e31"), "xHCI");
  EXPECT_EQ(resolver.getDeviceName("8086", "1e32"), "Unknown Device");
}

// Names below a vendor are read from the file when first asked for: from the file that was
// loaded, even when another has taken its name, and never from bytes that are no longer there.
TEST(IdResolverLookups, NamesBelowAVendorComeFromTheLoadedFile) {
  const std::string loaded =
      "<PciIds><8086 name=\"Intel\"><1e31 name=\"xHCI\"><17aa21fa name=\"T430\"/></1e31>"
      "</8086><10de name=\"NVIDIA\"><1b80 name=\"GP104\"/></10de></PciIds>";
  const std::string other =
      "<PciIds><8086 name=\"Other\"><1e31 name=\"other xHCI\"/></8086></PciIds>";
  TemporaryDirectory folder;
  const boost::filesystem::path path = folder.writeFile("pciids.xml", loaded);
  {
    const PciIdResolver resolver(path);
    // Rename puts another file under the path and leaves the bytes of the loaded one as they were.
    // Opening the path again at lookup time would reach the wrong file and give other xHCI.
    boost::filesystem::rename(folder.writeFile("other.xml", other), path);
    EXPECT_EQ(resolver.getDeviceName("8086", "1e31"), "xHCI");
    EXPECT_EQ(resolver.getSubSystemName("8086", "1e31", "17aa21fa"), "T430");
  }
  folder.writeFile("pciids.xml", loaded);
  const PciIdResolver resolver(path);
  // This lookup has to come before the truncation: it brings in the devices of 8086, while the
  // parts below 10de stay unread.
  EXPECT_EQ(resolver.getDeviceName("8086", "1e31"), "xHCI");
  // Shortens the same file in place, unlike the rename above. The 20 bytes kept are the 8 of the
  // root's start tag and the 12 up to the opening quote before Intel, so no name is left in the
  // file.
  ASSERT_EQ(truncate(path.c_str(), 20), 0);
  EXPECT_EQ(resolver.getDeviceName("8086", "1e31"), "xHCI");  // read before
  // The device's own part is read only now, from the shortened file.
  EXPECT_EQ(resolver.getSubSystemName("8086", "1e31", "17aa21fa"), "Unknown SubSystem");
  EXPECT_EQ(resolver.getVendorName("10de"), "NVIDIA");  // held since loading
  EXPECT_EQ(resolver.getDeviceName("10de", "1b80"), "Unknown Device");
  // The new text is 68 bytes of elements and 200 spaces. At 268 bytes it is longer than the 138
  // loaded, so comparing lengths alone would not show that the part is gone. The 10de element lay
  // at bytes 82 to 128, where the new text has only spaces.
  folder.writeFile("pciids.xml", other + std::string(200, ' '));
  EXPECT_EQ(resolver.getDeviceName("10de", "1b80"), "Unknown Device");
}

// Entities are never expanded beyond the five XML defines, so neither an entity bomb nor a
// reference to another file reaches a name; odd ids are found only by their exact text.
TEST(IdResolverLookups, HostileFilesGiveOnlyWhatTheyWrite) {
  const std::string overlongId(1000, 'a');
  // The reference stands in two names and in element text. In the names it must come back as the
  // six characters written, which shows that it was not expanded.
  const std::string entityBomb = withEntityBomb(
      "PciIds", "<PciIds><8086 name=\"&lol9;\">&lol9;<1e31 name=\"x&lol9;\"/></8086></PciIds>\n");
  const std::string externalEntity =
      withExternalEntity("PciIds", "<PciIds><8086 name=\"&own;\"/></PciIds>\n");
  // The ids are not sorted: ffff stands first and 0001 near the end, so a search that relied on
  // file order would miss them. Of the two 8086 elements the earlier one counts, even though its
  // name says second. The ids 80861234 and 8086123 begin with 8086 and must stay apart from it.
  const std::string oddIds =
      "<PciIds>\n<ffff name=\"last\"/>\n<8086 name=\"second 8086\"/>\n"
      "<80861234 name=\"eight digits\"/>\n<8086123 name=\"seven digits\"/>\n"
      "<" +
      overlongId +
      " name=\"overlong\"/>\n<0001 name=\"first\"/>\n"
      "<8086 name=\"third 8086\"/>\n</PciIds>\n";
  struct Case {
    const char* name;
    std::string content;
    std::function<std::string(const IdResolver&)> lookup;
    std::string expected;
  };
  // The overlong id has 1000 characters. Dropping one leaves 999 and adding one gives 1001, all of
  // the same letter, so nothing but the length tells the three keys apart.
  const Case cases[] = {
      {"entity bomb", entityBomb, [](auto& r) { return r.getVendorName("8086"); }, "&lol9;"},
      {"entity bomb below", entityBomb, [](auto& r) { return r.getDeviceName("8086", "1e31"); },
       "x&lol9;"},
      {"external entity", externalEntity, [](auto& r) { return r.getVendorName("8086"); }, "&own;"},
      {"out of order, first duplicate", oddIds, [](auto& r) { return r.getVendorName("8086"); },
       "second 8086"},
      {"out of order, lowest", oddIds, [](auto& r) { return r.getVendorName("0001"); }, "first"},
      {"out of order, highest", oddIds, [](auto& r) { return r.getVendorName("ffff"); }, "last"},
      {"eight digits", oddIds, [](auto& r) { return r.getVendorName("80861234"); }, "eight digits"},
      {"seven digits", oddIds, [](auto& r) { return r.getVendorName("8086123"); }, "seven digits"},
      {"overlong id", oddIds, [&](auto& r) { return r.getVendorName(overlongId); }, "overlong"},
      {"overlong id is no prefix", oddIds,
       [&](auto& r) { return r.getVendorName(overlongId.substr(1)); }, "Unknown Vendor"},
      {"overlong key", oddIds, [&](auto& r) { return r.getVendorName(overlongId + "a"); },
       "Unknown Vendor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const PciIdResolver resolver(folder.writeFile("pciids.xml", c.content));
    EXPECT_EQ(c.lookup(resolver), c.expected);
  }
}

enum class Kind { kPci, kUsb };

struct LoadCase {
  const char* name;
  Kind kind;
  std::optional<std::string> content;  // nullopt: no file at all
  std::string expected;                // "<path>" stands for the file's path
};

// A PCI file whose root, on the second line, holds elements nested `levels` deep in all.
std::string nested(int levels) { return "\n<PciIds>" + nestedElements(levels - 1) + "</PciIds>\n"; }

// Has to stand above kLoadCases, whose rows copy it: globals in one source file are initialised in
// the order of their definitions.
const std::string kPciRootMissing = "Invalid Xml File given - root element not found PciIds";

const LoadCase kLoadCases[] = {
    {"file missing", Kind::kPci, std::nullopt, "File <path> doesn't exist"},
    {"attribute not closed", Kind::kPci, "<PciIds>\n<8086 name=\"x\"\n</PciIds>\n",
     "Parse error reading <path> <path>(3): expected >"},
    {"element not closed", Kind::kPci, "<PciIds>\n<8086 name=\"x\">\n</PciIds>\n",
     "Parse error reading <path> <path>(4): unexpected end of data"},
    {"attribute without value", Kind::kPci, "<PciIds>\n\n<8086 name></8086></PciIds>",
     "Parse error reading <path> <path>(3): expected ="},
    {"text outside the root", Kind::kPci, "<PciIds/>\ntrailing",
     "Parse error reading <path> <path>(2): expected <"},
    {"bad character reference", Kind::kPci, "<PciIds><8086 name=\"&#x110000;\"/></PciIds>",
     "Parse error reading <path> <path>(1): invalid numeric character entity"},
    {"root element in other case", Kind::kPci, "<pciids><8086 name=\"x\"/></pciids>",
     kPciRootMissing},
    {"usb file as the pci file", Kind::kPci, "<UsbIds><046d name=\"Logitech\"/></UsbIds>",
     kPciRootMissing},
    {"pci file as the usb file", Kind::kUsb, "<PciIds><8086 name=\"Intel\"/></PciIds>",
     "Invalid Xml File given - root element not found UsbIds"},
    {"root below another element", Kind::kPci, "<Ids><PciIds/></Ids>", kPciRootMissing},
    {"empty file", Kind::kPci, "", kPciRootMissing},
    {"nested 100 000 levels", Kind::kPci, nested(100000),
     "Parse error reading <path> <path>(2): elements nested deeper than 1000 levels"},
    {"nested 100 000 levels, for the full reader", Kind::kPci, "<!DOCTYPE PciIds>" + nested(100000),
     "Parse error reading <path> <path>(2): elements nested deeper than 1000 levels"},
    {"nested 1001 levels", Kind::kPci, nested(1001),
     "Parse error reading <path> <path>(2): elements nested deeper than 1000 levels"},
};

// Building the resolver is what loads the file, so a failure leaves here as an exception.
std::unique_ptr<IdResolver> load(Kind kind, const boost::filesystem::path& path) {
  if (kind == Kind::kPci) return std::make_unique<PciIdResolver>(path);
  return std::make_unique<UsbIdResolver>(path);
}

std::string withPath(std::string text, const std::string& path) {
  for (auto at = text.find("<path>"); at != std::string::npos; at = text.find("<path>", at)) {
    text.replace(at, 6, path);
    // Going on behind the inserted path keeps a path that itself contains the marker from being
    // replaced again without end.
    at += path.size();
  }
  return text;
}

TEST(IdResolverLoading, FailsWithTheExactMessage) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const boost::filesystem::path path = folder.path() / "ids.xml";
    if (c.content) folder.writeFile("ids.xml", *c.content);
    try {
      load(c.kind, path);
      // Reached when the constructor did not throw; without it a row that loads would pass
      // unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const IdResolverException& error) {
      // The std::string on one side makes this compare text and not pointers. An exception of
      // another type is not caught here and fails the test.
      EXPECT_EQ(error.what(), withPath(c.expected, path.string()));
    }
  }
}

TEST(IdResolverLoading, EmptyPathFailsBeforeTheFileSystem) {
  try {
    // The braces matter: with round brackets this would declare a function instead of building a
    // resolver.
    PciIdResolver resolver{boost::filesystem::path()};
    ADD_FAILURE() << "loaded";
  } catch (const IdResolverException& error) {
    // An empty path has its own message, so it must be checked before asking whether the file
    // exists.
    EXPECT_STREQ(error.what(), "Empty file Path given to IdResolver");
  }
}

TEST(IdResolverLoading, RelativePathShowsAsGiven) {
  TemporaryDirectory folder;
  // Declared after the folder and so destroyed before it. Nothing was written to the folder, so
  // the relative name has no file to find.
  ScopedWorkingDirectory inFolder(folder.path());
  try {
    PciIdResolver resolver("./pciids.xml");
    ADD_FAILURE() << "loaded";
  } catch (const IdResolverException& error) {
    EXPECT_STREQ(error.what(), "File ./pciids.xml doesn't exist");
  }
}

// Only a regular file is read: a pipe or a device could block the run or never end, and a file
// far beyond any id database is refused before it is read.
TEST(IdResolverLoading, EntryThatIsNoIdFileIsAParseError) {
  TemporaryDirectory folder;
  // These messages carry no line number, because nothing was parsed yet: a colon follows the path
  // directly.
  const struct {
    const char* name;
    std::function<boost::filesystem::path()> make;
    std::string message;  // after "<path>: "
  } cases[] = {
      {"folder",
       [&] {
         boost::filesystem::create_directory(folder.path() / "folder.xml");
         return folder.path() / "folder.xml";
       },
       "cannot open file"},
      {"pipe without a writer",
       [&] {
         const boost::filesystem::path pipe = folder.path() / "pipe.xml";
         // Mode 0600 lets the owner read the pipe, so the refusal comes from its kind and not from
         // its permissions. Opening a pipe for reading normally waits for a writer, and none
         // exists here.
         EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
         return pipe;
       },
       "cannot open file"},
      {"device", [] { return boost::filesystem::path("/dev/null"); }, "cannot open file"},
      {"100 MB",
       [&] {
         const boost::filesystem::path large = folder.path() / "large.xml";
         folder.writeFile("large.xml", "<PciIds>");
         // Grows the file to 104857600 bytes, with zero bytes behind the tag. Where the file
         // system supports sparse files this takes hardly any disk space.
         boost::filesystem::resize_file(large, 100 * 1024 * 1024);
         return large;
       },
       "file larger than 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const boost::filesystem::path path = c.make();
    try {
      PciIdResolver resolver(path);
      ADD_FAILURE() << "loaded";
    } catch (const IdResolverException& error) {
      EXPECT_EQ(error.what(),
                "Parse error reading " + path.string() + " " + path.string() + ": " + c.message);
    }
  }
}

// The existence test's own failure is not an id file problem and passes through unchanged.
TEST(IdResolverLoading, ExistenceTestFailurePassesThrough) {
  TemporaryDirectory folder;
  // A single name of 300 characters exceeds the 255 bytes that common file systems allow, so
  // asking whether the file exists is itself an error and not a plain no.
  const boost::filesystem::path tooLong = folder.path() / std::string(300, 'x');
  EXPECT_THROW(PciIdResolver{tooLong}, boost::filesystem::filesystem_error);
}

}  // namespace
