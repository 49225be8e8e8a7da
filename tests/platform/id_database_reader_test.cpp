/*
 * Checks two ways of naming ids from one text format: a whole reading into nested vendors, devices
 * and subsystems, and an index that fetches names from the file on demand. The kCases table drives
 * the whole reading, whose result render flattens to text for one comparison. The index test takes
 * the same texts, adds harder ones and uses the whole reading as its reference, so a row added to
 * kCases is tested both ways.
 */
#include "platform/id_database_reader.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace {

using platform::IdDatabase;
using platform::IdDatabaseKind;

// One line per entry, indented by level, then the count of odd lines.
std::string render(const IdDatabase& database) {
  // Nesting shows as leading spaces, so an entry filed under the wrong parent fails the comparison
  // just as a wrong name does. The last line has no line end; with no vendors and no odd lines the
  // text is just "odd 0".
  std::string text;
  for (const auto& vendor : database.vendors) {
    text += vendor.id + " " + vendor.name + "\n";
    for (const auto& device : vendor.devices) {
      text += " " + device.id + " " + device.name + "\n";
      for (const auto& subsystem : device.subsystems) {
        text += "  " + subsystem.subvendorId + " " + subsystem.subdeviceId + " " + subsystem.name +
                "\n";
      }
    }
  }
  return text + "odd " + std::to_string(database.oddLines);
}

std::string readText(const std::string& text, IdDatabaseKind kind) {
  std::istringstream in(text);
  return render(platform::readIdDatabase(in, kind));
}

struct Case {
  const char* name;
  IdDatabaseKind kind;
  std::string text;
  std::string expected;
};

// The odd-lines row expects 10, and some lines count because of the line above them: 1e33 has no
// name, so the subsystem under it is odd too, and the line indented by spaces ends the vendor, so
// 1e35 counts although it is well formed. Lines in skipped sections do not count: the same "00
// interface" line gives 0 as kUsb but 1 as kPci.
const Case kCases[] = {
    {"three levels with comments and blank lines", IdDatabaseKind::kPci,
     "# head\n\n8086  Intel Corporation\n# between\n\t1e31  xHCI Host Controller\n"
     "\t\t17aa 21fa  ThinkPad T430\n\n\t1e3a  MEI\n",
     "8086 Intel Corporation\n 1e31 xHCI Host Controller\n  17aa 21fa ThinkPad T430\n"
     " 1e3a MEI\nodd 0"},
    {"ids lower-cased, line ends and trailing blanks dropped", IdDatabaseKind::kPci,
     "10DE  NVIDIA Corporation  \r\n\t1C82  GP107\t\r\n\t\t1043 86AB  Asus card\r\n",
     "10de NVIDIA Corporation\n 1c82 GP107\n  1043 86ab Asus card\nodd 0"},
    {"blanks inside names kept", IdDatabaseKind::kPci, "1234  A  B\tC\n", "1234 A  B\tC\nodd 0"},
    {"repeated ids kept in order", IdDatabaseKind::kPci,
     "8086  First\n8086  Second\n\t0001  Only\n", "8086 First\n8086 Second\n 0001 Only\nodd 0"},
    {"class section skipped", IdDatabaseKind::kPci,
     "8086  Intel\nC 0c  Serial bus controller\n\t03  USB controller\n\t\t30  XHCI\n",
     "8086 Intel\nodd 0"},
    {"usb interfaces and trailing tables skipped", IdDatabaseKind::kUsb,
     "046d  Logitech, Inc.\n\tc52b  Unifying Receiver\n\t\t00  interface\nC 03  HID\n"
     "\t01  Boot\nAT 0100  USB Undefined\nHID 00  Undefined\nHUT 01  Generic Desktop\n"
     "\t000  Undefined\nL 0436  Afrikaans\n\t01  South Africa\nVT 0000  Undefined\n",
     "046d Logitech, Inc.\n c52b Unifying Receiver\nodd 0"},
    {"pci subsystems are not usb interfaces", IdDatabaseKind::kPci,
     "046d  Logitech\n\tc52b  Receiver\n\t\t00  interface\n",
     "046d Logitech\n c52b Receiver\nodd 1"},
    {"odd lines counted and skipped", IdDatabaseKind::kPci,
     "\t0001  device before any vendor\n8086  Intel\n\t1e3  short id\n\t1e3x  not hex\n"
     "\t1e33\n\t\t17aa 21fa  subsystem under an odd device\n\t1e34  Good device\n"
     "\t\t17aa  one id\n\t\t17aa 21fa\n\t\t\t0000  three tabs\n    1e32  spaces\n"
     "\t1e35  device under an odd top line\n",
     "8086 Intel\n 1e34 Good device\nodd 10"},
    {"vendor after a trailing table", IdDatabaseKind::kUsb,
     "C 00  Class\n\t01  Sub\n04b4  Cypress\n\t0001  Device\n",
     "04b4 Cypress\n 0001 Device\nodd 0"},
};

TEST(IdDatabaseReader, ReadsTheVendorList) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readText(c.text, c.kind), c.expected);
  }
}

TEST(IdDatabaseReader, FindsTheFirstEntry) {
  // Both vendors have id 8086. A lookup settles on the first, so device 0002, listed under the
  // second alone, is not found although its vendor id matches.
  std::istringstream in("8086  First\n\t0001  One\n8086  Second\n\t0002  Two\n");
  const IdDatabase database = platform::readIdDatabase(in, IdDatabaseKind::kPci);
  ASSERT_NE(database.findVendor("8086"), nullptr);
  EXPECT_EQ(database.findVendor("8086")->name, "First");
  EXPECT_EQ(database.findVendor("8087"), nullptr);
  ASSERT_NE(database.findDevice("8086", "0001"), nullptr);
  EXPECT_EQ(database.findDevice("8086", "0001")->name, "One");
  EXPECT_EQ(database.findDevice("8086", "0002"), nullptr);
}

TEST(IdDatabaseReader, SampleFiles) {
  const auto pci =
      platform::readIdDatabaseFile(RVB_TEST_DATA "/ids/sample_pci.ids", IdDatabaseKind::kPci);
  ASSERT_TRUE(pci);
  // The counts describe the sample file, so an entry added there has to be matched here.
  EXPECT_EQ(pci->vendors.size(), 6u);
  EXPECT_EQ(pci->oddLines, 7u);
  ASSERT_NE(pci->findDevice("8086", "1e31"), nullptr);
  EXPECT_EQ(pci->findDevice("8086", "1e31")->subsystems.size(), 3u);

  const auto usb =
      platform::readIdDatabaseFile(RVB_TEST_DATA "/ids/sample_usb.ids", IdDatabaseKind::kUsb);
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->vendors.size(), 5u);
  EXPECT_EQ(usb->oddLines, 0u);
}

// Turns a lookup's null pointer into an empty optional, the form in which the index reports an
// unknown id, so the two answers compare directly.
std::optional<std::string> nameOf(const platform::IdDatabaseVendor* vendor) {
  if (!vendor) return std::nullopt;
  return vendor->name;
}

std::optional<std::string> nameOf(const platform::IdDatabaseDevice* device) {
  if (!device) return std::nullopt;
  return device->name;
}

// The reading keeps ids as hex text while the index takes numbers: "10de" becomes 0x10de, or 4318.
// Four hex digits fit 16 bits, so the cast drops nothing.
std::uint16_t idValue(const std::string& id) {
  return static_cast<std::uint16_t>(std::stoul(id, nullptr, 16));
}

// The index names what the whole reading names, for every id in the text and beside it.
TEST(IdDatabaseIndex, AnswersAsTheWholeReading) {
  std::vector<std::string> texts;
  for (const Case& c : kCases) texts.push_back(c.text);
  // Repeated and unsorted ids: 8086 with 0001 must give "One", not "Again", and 0002 under the
  // second 8086 must stay unnamed. The next text puts ffff before 0001, so the index cannot count
  // on the file being sorted.
  texts.push_back("8086  First\n\t0001  One\n\t0001  Again\n8086  Second\n\t0002  Two\n");
  texts.push_back("ffff  Last\n\t0001  Unsorted\n0001  Before\n\t0002  Two\n\t0001  One\n");
  texts.push_back("1234  No line end\n\t5678  At the end");
  // What ends a vendor's devices and what does not.
  texts.push_back(
      "8086  Intel\n# comment\n\n  \n\t1e31  After a comment\nC 00  Class\n\t01  Subclass\n"
      "1234  Vendor\n odd line\n\t5678  After an odd line\n4321  Back\n\t8765  Here\n");
  // Lines longer than the piece the index reads at a time.
  texts.push_back("1234  " + std::string(100000, 'a') + "\n\t5678  " + std::string(200000, 'b') +
                  "\n4321  Short\n\t8765  Short too\n");
  TemporaryDirectory folder;
  for (const std::string& text : texts) {
    // Cuts the trace to 200 characters, since one text is over 300000 long.
    SCOPED_TRACE(text.substr(0, 200));
    std::istringstream in(text);
    // Reads even the rows written for kUsb as kPci, because indexIdDatabaseFile is given no kind.
    const IdDatabase database = platform::readIdDatabase(in, IdDatabaseKind::kPci);
    const std::optional<platform::IdDatabaseIndex> read =
        platform::indexIdDatabaseFile(folder.writeFile("pci.ids", text).string());
    ASSERT_TRUE(read);
    const platform::IdDatabaseIndex& index = *read;
    // The ids found are tried both as vendor and as device, so wrong pairs are checked as well as
    // right ones. The fixed ids add probes at both ends of the range and one beside 8086.
    std::vector<std::string> ids = {"0000", "8087", "ffff"};
    for (const auto& vendor : database.vendors) {
      ids.push_back(vendor.id);
      for (const auto& device : vendor.devices) ids.push_back(device.id);
    }
    for (const std::string& vendor : ids) {
      EXPECT_EQ(index.vendorName(idValue(vendor)), nameOf(database.findVendor(vendor))) << vendor;
      for (const std::string& device : ids) {
        EXPECT_EQ(index.deviceName(idValue(vendor), idValue(device)),
                  nameOf(database.findDevice(vendor, device)))
            << vendor << " " << device;
      }
    }
  }
}

TEST(IdDatabaseIndex, SampleFileAndMissingFile) {
  const auto pci = platform::indexIdDatabaseFile(RVB_TEST_DATA "/ids/sample_pci.ids");
  ASSERT_TRUE(pci);
  EXPECT_EQ(pci->vendorName(0x8086), "Intel Corporation");
  EXPECT_EQ(pci->deviceName(0x8086, 0x1e31),
            "7 Series/C210 Series Chipset Family USB xHCI Host Controller");
  EXPECT_FALSE(platform::indexIdDatabaseFile(RVB_TEST_DATA "/ids/no_such.ids"));
}

// Names are read from the file when asked for; what it no longer holds gives no name.
TEST(IdDatabaseIndex, NamesComeFromTheFileAsIndexed) {
  TemporaryDirectory folder;
  const boost::filesystem::path path =
      folder.writeFile("pci.ids", "8086  Intel Corporation\n\t1e31  xHCI\n10de  NVIDIA\n");
  const std::optional<platform::IdDatabaseIndex> index =
      platform::indexIdDatabaseFile(path.string());
  ASSERT_TRUE(index);
  // The first line keeps its 24 bytes and its place, so the old index still finds Intel. The line
  // for 1e31 began at byte 24, now the end of the file, so it and the 10de line after it have
  // nothing left to read.
  folder.writeFile("pci.ids", "8086  Intel Corporation\n");
  EXPECT_EQ(index->vendorName(0x8086), "Intel Corporation");
  EXPECT_EQ(index->deviceName(0x8086, 0x1e31), std::nullopt);
  EXPECT_EQ(index->vendorName(0x10de), std::nullopt);
}

TEST(IdDatabaseReader, MissingFileIsNotADatabase) {
  EXPECT_FALSE(
      platform::readIdDatabaseFile(RVB_TEST_DATA "/ids/no_such.ids", IdDatabaseKind::kPci));
}

}  // namespace
