/*
 * Runs the PCI and USB naming tasks over a simulated list of ten plug-and-play devices and
 * compares what each entry holds afterwards. The XML from pnpMachine becomes the fixture's
 * snapshot, a collector reads properties from it, and the task under test changes the collector's
 * result list in place. Tests about odd ids empty that list inside the task and put their own
 * entries in, so the class data no longer matters there. Expected values are whole maps of derived
 * keys, so a surplus entry fails a test just as a missing or wrong one does. The last test skips
 * the collector and calls the two bus checks on bare property maps.
 */
#include <map>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/derived_device_facts.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

using boost::placeholders::_1;
using Values = std::map<std::string, std::string>;

// The macro has to expand to a string literal, because it is joined to the folder text by literal
// concatenation. The closing slash lets file names be appended directly.
const std::string kData = RVB_TEST_DATA "/ids/";

// The subsystem field holds the device half first: 21FA17AA is expected back as 17aa21fa, with the
// halves swapped and in lower case.
constexpr char kLaptopPci[] = R"(PCI\VEN_8086&DEV_1E31&SUBSYS_21FA17AA&REV_04\3&11583659&0&A0)";
// A subsystem of eight zeros counts as none, so the expected set for this id has neither
// SubSystem_Id nor SubSystem_Name.
constexpr char kVirtioPci[] = R"(PCI\VEN_1AF4&DEV_1000&SUBSYS_00000000&REV_00\3&13C0B0C5&0&18)";
// Same fields as the laptop id but in lower case. Matching is case-sensitive, so this id is
// neither kept as a PCI device nor given names.
constexpr char kLowerCasePci[] = R"(pci\ven_8086&dev_1e31&subsys_21fa17aa&rev_04\3&1&0&a0)";
// The text stops right after the eight subsystem digits. The bus filter still keeps it, but the
// naming pattern wants an ampersand there, so it gets no derived entries.
constexpr char kNoSubsystemAmpersand[] = R"(PCI\VEN_8086&DEV_1E31&SUBSYS_21FA17AA)";
constexpr char kReceiverUsb[] = R"(USB\VID_046D&PID_C52B\5&2E4C7F6A&0&2)";
// A hub id has the USB prefix but no VID_ or PID_ field, which separates the filter (keeps it)
// from the naming step (adds nothing).
constexpr char kRootHubUsb[] = R"(USB\ROOT_HUB30\4&2A1B3C4D&0&0)";
constexpr char kAudioFunction[] =
    R"(HDAUDIO\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_17AA21FA&REV_1002\4&2D5C1F3A&0&0001)";
constexpr char kBattery[] = R"(ACPI\PNP0C0A\1)";
// Same vendor and device as the other virtio id, but the subsystem is not zero: 00011AF4 becomes
// 1af40001, and both subsystem entries appear.
constexpr char kSubsystemPci[] = R"(PCI\VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00\3&1&0&20)";

// Ids are full of ampersands, which would make the XML malformed if written raw: VEN_1AF4&DEV_1000
// has to go in as VEN_1AF4&amp;DEV_1000. Other special characters are not handled, so an id with a
// less-than sign could not be used here.
std::string escaped(const std::string& text) {
  std::string xml;
  for (char ch : text) xml += ch == '&' ? std::string("&amp;") : std::string(1, ch);
  return xml;
}

// Win32_PnPEntity in device-manager order: name and id of each instance (nullptr: null id).
// The class also has a property named like an inserted key, which only the last one fills.
std::string pnpMachine() {
  // Tests rely on this order: index 2 is the receiver, the front is the laptop controller and the
  // back is the device with its own Vendor_Name. A new row shifts those positions and changes the
  // expected count of ten.
  const std::pair<const char*, const char*> devices[] = {
      {"xHCI", kLaptopPci},       {"Battery", kBattery},
      {"Receiver", kReceiverUsb}, {"virtio", kVirtioPci},
      {"Root hub", kRootHubUsb},  {"lower case", kLowerCasePci},
      {"Audio", kAudioFunction},  {"no ampersand", kNoSubsystemAmpersand},
      {"no id", nullptr},         {"named", kSubsystemPci}};
  std::string xml = R"(<machine><class name="Win32_PnPEntity">
      <property name="Name" type="string"/>
      <property name="PNPDeviceID" type="string"/>
      <property name="Vendor_Name" type="string"/>)";
  for (const auto& [name, id] : devices) {
    xml += std::string("<instance><value name=\"Name\">") + name + "</value>";
    // A null id writes no value element at all. The collector still lists the property for that
    // instance, with empty text and no error.
    if (id) xml += "<value name=\"PNPDeviceID\">" + escaped(id) + "</value>";
    // This compares addresses, not text. It works because the table stores the pointer to this
    // very array, and a null id simply compares unequal.
    if (id == kSubsystemPci) xml += "<value name=\"Vendor_Name\">From the class</value>";
    xml += "</instance>";
  }
  return xml + "</class></machine>";
}

// The id and the derived entries of every instance, in list order.
std::vector<Values> derivedEntries(const SystemInformationViaWmi& collector) {
  // Only these keys are copied out, so other properties such as Name never disturb a comparison.
  static const char* const kShown[] = {"PNPDeviceID",   "Vendor_Id",   "Device_Id",
                                       "Vendor_Name",   "Device_Name", "SubSystem_Id",
                                       "SubSystem_Name"};
  std::vector<Values> entries;
  for (const auto& instance : *collector.results()) {
    Values values;
    for (const char* key : kShown) {
      const auto found = instance->find(key);
      // Skipping an absent key keeps "not there" distinct from "there but empty", which the
      // expected maps depend on.
      if (found == instance->end()) continue;
      // Values alone go into the result, so the error text is checked here, or a failed property
      // would pass for an empty one.
      EXPECT_EQ(found->second.error, "") << key;
      values[key] = found->second.value;
    }
    entries.push_back(values);
  }
  return entries;
}

const Values kLaptopNames = {
    {"PNPDeviceID", kLaptopPci},
    {"Vendor_Id", "8086"},
    {"Device_Id", "1e31"},
    {"Vendor_Name", "Intel Corporation"},
    {"Device_Name", "7 Series/C210 Series Chipset Family USB xHCI Host Controller"},
    {"SubSystem_Id", "17aa21fa"},
    {"SubSystem_Name", "ThinkPad T430"}};
const Values kVirtioNames = {{"PNPDeviceID", kVirtioPci},
                             {"Vendor_Id", "1af4"},
                             {"Device_Id", "1000"},
                             {"Vendor_Name", "Red Hat, Inc."},
                             {"Device_Name", "Virtio network device"}};
// The subsystem here equals the laptop's 17aa21fa, yet its name is expected to be unknown, because
// subsystem names belong to a particular vendor and device pair.
const Values kAudioNames = {{"PNPDeviceID", kAudioFunction},
                            {"Vendor_Id", "10ec"},
                            {"Device_Id", "0269"},
                            {"Vendor_Name", "Realtek Semiconductor Co., Ltd."},
                            {"Device_Name", "Unknown Device"},
                            {"SubSystem_Id", "17aa21fa"},
                            {"SubSystem_Name", "Unknown SubSystem"}};
const Values kSubsystemNames = {{"PNPDeviceID", kSubsystemPci},
                                {"Vendor_Id", "1af4"},
                                {"Device_Id", "1000"},
                                {"Vendor_Name", "Red Hat, Inc."},
                                {"Device_Name", "Virtio network device"},
                                {"SubSystem_Id", "1af40001"},
                                {"SubSystem_Name", "Unknown SubSystem"}};
const Values kReceiverNames = {{"PNPDeviceID", kReceiverUsb},
                               {"Vendor_Id", "046d"},
                               {"Device_Id", "c52b"},
                               {"Vendor_Name", "Logitech, Inc."},
                               {"Device_Name", "Unifying Receiver"}};

// The test framework builds a new fixture for each test, so no test sees a result list that
// another one has filtered or extended.
class DerivedDeviceNamesTest : public ::testing::Test {
 protected:
  // Runs the task as part of a collection and hands the collector back for inspection. Only the
  // listed properties are read, so the Vendor_Name that the class holds for the last device stays
  // out unless a test asks for it.
  boost::shared_ptr<SystemInformationViaWmi> collectWith(const WmiPostTask& task,
                                                         std::vector<std::string> properties = {
                                                             "Name", "PNPDeviceID"}) {
    auto collector =
        makeWmiCollector("PnP_Information", "PnP", "Win32_PnPEntity",
                         boost::make_shared<std::vector<std::string>>(properties), task);
    EXPECT_TRUE(collector->collect());
    return collector;
  }

  // Built before the test body runs and kept until after it, so each collector made by collectWith
  // reads from this machine.
  ScopedSnapshot machine_{SnapshotProvider::fromXml(pnpMachine())};
  boost::shared_ptr<PciIdResolver> pci_ =
      boost::make_shared<PciIdResolver>(kData + "device_pciids.xml");
  boost::shared_ptr<UsbIdResolver> usb_ =
      boost::make_shared<UsbIdResolver>(kData + "device_usbids.xml");
};

// Four of the ten ids start with the upper-case PCI prefix. The audio function goes although it
// carries vendor and device fields, since the filter looks at the bus name and not at the fields.
TEST_F(DerivedDeviceNamesTest, KeepPciDevicesDropsTheRestAndNamesThem) {
  bool returned = false;
  // The task's own result is captured by reference, because collectWith returns only the
  // collector.
  auto collector = collectWith([&](boost::shared_ptr<SystemInformationViaWmi> self) {
    returned = keepPciDevices(self, pci_, true);
    return returned;
  });
  EXPECT_TRUE(returned);
  const std::vector<Values> expected = {
      kLaptopNames, kVirtioNames, {{"PNPDeviceID", kNoSubsystemAmpersand}}, kSubsystemNames};
  EXPECT_EQ(derivedEntries(*collector), expected);
}

TEST_F(DerivedDeviceNamesTest, KeepPciDevicesWithoutLookupOnlyFilters) {
  auto collector = collectWith(boost::bind(&keepPciDevices, _1, pci_, false));
  const std::vector<Values> expected = {{{"PNPDeviceID", kLaptopPci}},
                                        {{"PNPDeviceID", kVirtioPci}},
                                        {{"PNPDeviceID", kNoSubsystemAmpersand}},
                                        {{"PNPDeviceID", kSubsystemPci}}};
  EXPECT_EQ(derivedEntries(*collector), expected);
  // A direct second call on the already filtered list gives false with lookup off, while the test
  // with lookup on gets true. The result therefore does not tell whether the list now holds PCI
  // devices only.
  EXPECT_FALSE(keepPciDevices(collector, pci_, false));
}

TEST_F(DerivedDeviceNamesTest, KeepUsbDevicesKeepsHubsWithoutIds) {
  bool returned = false;
  auto collector = collectWith([&](boost::shared_ptr<SystemInformationViaWmi> self) {
    returned = keepUsbDevices(self, usb_, true);
    return returned;
  });
  EXPECT_TRUE(returned);
  const std::vector<Values> expected = {kReceiverNames, {{"PNPDeviceID", kRootHubUsb}}};
  EXPECT_EQ(derivedEntries(*collector), expected);
}

// Unanchored, the PCI pattern also finds the other buses' ids that carry the same fields; of
// those only the vendor is a PCI number (the fixture's PCI device 10ec:0269 must not name the
// codec 0269), and their subsystem is written vendor first.
TEST_F(DerivedDeviceNamesTest, AddPciNamesNamesEveryIdWithTheFields) {
  // Nothing is removed by this task: all ten devices remain in their order, and those without a
  // match keep just their id.
  auto collector = collectWith(boost::bind(&addPciNames, _1, pci_));
  const std::vector<Values> expected = {kLaptopNames,
                                        {{"PNPDeviceID", kBattery}},
                                        {{"PNPDeviceID", kReceiverUsb}},
                                        kVirtioNames,
                                        {{"PNPDeviceID", kRootHubUsb}},
                                        {{"PNPDeviceID", kLowerCasePci}},
                                        kAudioNames,
                                        {{"PNPDeviceID", kNoSubsystemAmpersand}},
                                        {{"PNPDeviceID", ""}},
                                        kSubsystemNames};
  EXPECT_EQ(derivedEntries(*collector), expected);
}

TEST_F(DerivedDeviceNamesTest, AddUsbNamesLeavesOtherIdsAlone) {
  auto collector = collectWith(boost::bind(&addUsbNames, _1, usb_));
  const auto entries = derivedEntries(*collector);
  // An assertion that stops the test, because the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[2], kReceiverNames);
  for (std::size_t index : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
    // A size of one means the id is the only shown key, so the PCI devices in the list got nothing
    // from the USB task.
    EXPECT_EQ(entries[index].size(), 1u) << index;
  }
  EXPECT_EQ(entries[9].size(), 1u);
}

// Whatever the class returned under an inserted key stays, a null value included.
TEST_F(DerivedDeviceNamesTest, InsertedEntriesNeverOverwrite) {
  // The entry is planted inside the task, after the class has been read and before names are
  // added. That is the only point where it can compete with an inserted Device_Name.
  auto collector = collectWith(
      [&](boost::shared_ptr<SystemInformationViaWmi> self) {
        (*self->results()->front())["Device_Name"] = {"Earlier", "earlier error"};
        return addPciNames(self, pci_);
      },
      {"Name", "PNPDeviceID", "Vendor_Name"});
  const PropertyMap& first = *collector->results()->front();
  EXPECT_EQ(first.at("Device_Name").value, "Earlier");
  EXPECT_EQ(first.at("Device_Name").error, "earlier error");
  // Vendor_Name was requested but the first device has no value for it. The empty entry exists, so
  // the resolved name must not replace it, while the absent Vendor_Id is still added.
  EXPECT_EQ(first.at("Vendor_Name").value, "");
  EXPECT_EQ(first.at("Vendor_Id").value, "8086");
  const PropertyMap& last = *collector->results()->back();
  EXPECT_EQ(last.at("Vendor_Name").value, "From the class");
  EXPECT_EQ(last.at("Device_Name").value, "Virtio network device");
}

TEST_F(DerivedDeviceNamesTest, UnknownIdsGetTheDefaultTexts) {
  auto collector = collectWith([&](boost::shared_ptr<SystemInformationViaWmi> self) {
    // The list is changed through the collector itself, so the later tasks and the comparison
    // after collection both see these two entries.
    self->results()->clear();
    self->results()->push_back(boost::make_shared<PropertyMap>(
        PropertyMap{{"PNPDeviceID", {R"(PCI\VEN_ABCD&DEV_0001&SUBSYS_00020003&REV_01\0)", ""}}}));
    self->results()->push_back(boost::make_shared<PropertyMap>(
        PropertyMap{{"PNPDeviceID", {R"(USB\VID_046D&PID_FFFF&MI_00\6&1)", ""}}}));
    return addPciNames(self, pci_) && addUsbNames(self, usb_);
  });
  // An unknown vendor makes the device unknown too, but a known vendor keeps its name when only
  // the product is missing, as with 046d and ffff. The subsystem 00020003 is swapped to 00030002
  // even though no name is found for it.
  const std::vector<Values> expected = {
      {{"PNPDeviceID", R"(PCI\VEN_ABCD&DEV_0001&SUBSYS_00020003&REV_01\0)"},
       {"Vendor_Id", "abcd"},
       {"Device_Id", "0001"},
       {"Vendor_Name", "Unknown Vendor"},
       {"Device_Name", "Unknown Device"},
       {"SubSystem_Id", "00030002"},
       {"SubSystem_Name", "Unknown SubSystem"}},
      {{"PNPDeviceID", R"(USB\VID_046D&PID_FFFF&MI_00\6&1)"},
       {"Vendor_Id", "046d"},
       {"Device_Id", "ffff"},
       {"Vendor_Name", "Logitech, Inc."},
       {"Device_Name", "Unknown Device"}}};
  EXPECT_EQ(derivedEntries(*collector), expected);
}

// Ids that the patterns take or refuse at their edges: the PCI fields may stand anywhere and
// the first place where they all fit counts; the USB fields only at the start.
TEST_F(DerivedDeviceNamesTest, IdsAreReadAsThePatternsReadThem) {
  // In the first case VEN_12 fails because its subsystem has seven digits, so the match begins at
  // the second VEN_. That id does not start with the PCI bus name, so 21FA17AA is not swapped and
  // device 1e31 is not looked up. The next id does start with it and gets both. Vendor and device
  // may have no digits at all, but a ninth subsystem digit is refused. A USB product takes exactly
  // four digits and ignores what follows, so C52B0 reads as c52b.
  const struct Case {
    const char* name;
    const char* id;
    Values expected;  // the derived entries besides PNPDeviceID
  } cases[] = {
      {"second VEN_ fits",
       R"(X\VEN_12&DEV_&SUBSYS_1234567&VEN_8086&DEV_1E31&SUBSYS_21FA17AA&)",
       {{"Vendor_Id", "8086"},
        {"Device_Id", "1e31"},
        {"Vendor_Name", "Intel Corporation"},
        {"Device_Name", "Unknown Device"},
        {"SubSystem_Id", "21fa17aa"},
        {"SubSystem_Name", "Unknown SubSystem"}}},
      {"VEN_ twice in a row",
       R"(PCI\VEN_VEN_8086&DEV_1E31&SUBSYS_21FA17AA&)",
       {{"Vendor_Id", "8086"},
        {"Device_Id", "1e31"},
        {"Vendor_Name", "Intel Corporation"},
        {"Device_Name", "7 Series/C210 Series Chipset Family USB xHCI Host Controller"},
        {"SubSystem_Id", "17aa21fa"},
        {"SubSystem_Name", "ThinkPad T430"}}},
      {"empty vendor and device",
       R"(PCI\VEN_&DEV_&SUBSYS_00000000&)",
       {{"Vendor_Id", ""},
        {"Device_Id", ""},
        {"Vendor_Name", "Unknown Vendor"},
        {"Device_Name", "Unknown Device"}}},
      {"nine subsystem digits", R"(PCI\VEN_8086&DEV_1E31&SUBSYS_21FA17AA0&)", {}},
      {"letter after the vendor", R"(PCI\VEN_8086X&DEV_1E31&SUBSYS_21FA17AA&)", {}},
      {"product of three digits", R"(USB\VID_046D&PID_C52)", {}},
      {"product of five digits",
       R"(USB\VID_046D&PID_C52B0)",
       {{"Vendor_Id", "046d"},
        {"Device_Id", "c52b"},
        {"Vendor_Name", "Logitech, Inc."},
        {"Device_Name", "Unifying Receiver"}}},
      {"USB fields not at the start", R"(XUSB\VID_046D&PID_C52B)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto collector = collectWith([&](boost::shared_ptr<SystemInformationViaWmi> self) {
      self->results()->clear();
      self->results()->push_back(
          boost::make_shared<PropertyMap>(PropertyMap{{"PNPDeviceID", {c.id, ""}}}));
      // The USB task runs only if the PCI task returned true. The five-digit product case gets its
      // names here, so the PCI task has to report success even when no id in the list matches.
      return addPciNames(self, pci_) && addUsbNames(self, usb_);
    });
    Values expected = c.expected;
    // The id is added here so that the table states only what the tasks derive. An empty map in
    // the table means the entry must come out unchanged.
    expected["PNPDeviceID"] = c.id;
    EXPECT_EQ(derivedEntries(*collector), std::vector<Values>{expected});
  }
}

struct DeviceTestCase {
  const char* name;
  PropertyMap instance;
  bool pci;
  bool usb;
};

// The bus name must be followed by a backslash: a bare PCI and the longer USBSTOR are both
// refused. In the last row a PCI-like text stands under Name, which must not count because only
// PNPDeviceID is read.
const DeviceTestCase kDeviceTests[] = {
    {"pci", {{"PNPDeviceID", {kLaptopPci, ""}}}, true, false},
    {"usb", {{"PNPDeviceID", {kReceiverUsb, ""}}}, false, true},
    {"usb root hub", {{"PNPDeviceID", {kRootHubUsb, ""}}}, false, true},
    {"lower case", {{"PNPDeviceID", {kLowerCasePci, ""}}}, false, false},
    {"bus name only", {{"PNPDeviceID", {"PCI", ""}}}, false, false},
    {"bus name not at the start", {{"PNPDeviceID", {R"(XPCI\VEN_1)", ""}}}, false, false},
    {"longer bus name", {{"PNPDeviceID", {R"(USBSTOR\DISK&VEN_X)", ""}}}, false, false},
    {"other bus", {{"PNPDeviceID", {kAudioFunction, ""}}}, false, false},
    {"empty id", {{"PNPDeviceID", {"", ""}}}, false, false},
    {"no id", {{"Name", {R"(PCI\VEN_8086)", ""}}}, false, false},
};

TEST(DeviceTests, LookAtTheStartOfTheId) {
  for (const DeviceTestCase& c : kDeviceTests) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isPciDevice(c.instance), c.pci);
    EXPECT_EQ(isUsbDevice(c.instance), c.usb);
  }
}

}  // namespace
