#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ids/id_resolver.h"
#include "ids/quick_id_file_reader.h"
#include "platform/id_database_reader.h"
#include "tools/id_converter/id_xml_file.h"
#include "tools/id_converter/latin1_text.h"

namespace {

const std::string kData = RVB_TEST_DATA "/ids/";

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Latin1Case {
  const char* name;
  std::string utf8;
  std::string latin1;
};

const Latin1Case kLatin1Cases[] = {
    {"ascii", "Intel(R) & Co. <x>", "Intel(R) & Co. <x>"},
    {"two bytes in range", "f\xC3\xBCr \xC2\xAE", "f\xFCr \xAE"},
    {"last character in range", "\xC3\xBF", "\xFF"},
    {"first character beyond", "\xC4\x80", "?"},
    {"three bytes", "\xE2\x80\x93 \xE2\x82\xAC", "? ?"},
    {"four bytes", "cam \xF0\x9F\x93\xB7!", "cam ?!"},
    {"byte that is not utf-8",
     "\xFC"
     "ber",
     "\xFC"
     "ber"},
    {"sequence cut short", "a\xC3", "a\xC3"},
    {"sequence cut by ascii", "\xE2\x80z", "\xE2\x80z"},
    {"overlong form", "\xC0\xAF", "\xC0\xAF"},
    {"encoded surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    {"control characters",
     "a\x01"
     "b\tc\x7F",
     "a?b\tc\x7F"},
};

TEST(Latin1Text, NarrowsUtf8) {
  for (const Latin1Case& c : kLatin1Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toLatin1(c.utf8), c.latin1);
  }
}

struct ConversionCase {
  const char* name;
  platform::IdDatabaseKind kind;
  const char* root;
  std::string input;
  std::string expected;
};

const ConversionCase kConversions[] = {
    {"pci", platform::IdDatabaseKind::kPci, kPciRootElement, "sample_pci.ids", "sample_pciids.xml"},
    {"usb", platform::IdDatabaseKind::kUsb, kUsbRootElement, "sample_usb.ids", "sample_usbids.xml"},
};

TEST(IdXmlFile, WritesTheExpectedBytes) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    const auto database = platform::readIdDatabaseFile(kData + c.input, c.kind);
    ASSERT_TRUE(database);
    std::ostringstream out;
    ASSERT_TRUE(writeIdXml(*database, c.root, out));
    EXPECT_EQ(out.str(), contentOf(kData + c.expected));
  }
}

// The files as written take the quick path, not the fallback.
TEST(IdXmlFile, OutputIsReadByTheQuickReader) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    const QuickReadResult result = quickReadIdFile(contentOf(kData + c.expected), c.root);
    EXPECT_TRUE(result.understood);
    EXPECT_TRUE(result.root.has_value());
  }
}

TEST(IdXmlFile, OutputResolvesNamesByteForByte) {
  const PciIdResolver pci(kData + "sample_pciids.xml");
  EXPECT_EQ(pci.getVendorName("15cf"), "Hilscher Gesellschaft f\xFCr Systemautomation mbH");
  EXPECT_EQ(pci.getDeviceName("15cf", "0000"), "Hilscher GmbH CIF80 ? ?PROFIBUS?");
  EXPECT_EQ(pci.getDeviceName("1002", "4c57"), "Radeon Mobility M7 LW <7500> & \"friends\"");
  EXPECT_EQ(pci.getDeviceName("1002", "4361"), "IXP SB300 AC'97 Audio Controller");
  EXPECT_EQ(pci.getSubSystemName("10de", "1c82", "10438613"), "PH-GTX1050TI-4G");
  EXPECT_EQ(pci.getSubSystemName("8086", "1e31", "17aa21fa"), "ThinkPad T430");
  EXPECT_EQ(pci.getSubSystemName("8086", "1e31", "21fa17aa"), "Unknown SubSystem");

  const UsbIdResolver usb(kData + "sample_usbids.xml");
  EXPECT_EQ(usb.getDeviceName("046d", "c52b"), "Unifying Receiver");
  EXPECT_EQ(usb.getDeviceName("045e", "000e"), "SideWinder\xAE Freestyle Pro");
  EXPECT_EQ(usb.getVendorName("04b4"),
            "Cypress \xFC"
            "ber Latin-1");
}

}  // namespace
