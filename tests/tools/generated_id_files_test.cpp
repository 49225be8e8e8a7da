#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/process/search_path.hpp>

#include <gtest/gtest.h>

#include "ids/id_resolver.h"
#include "ids/quick_id_file_reader.h"
#include "platform/id_database_reader.h"
#include "tests/support/run_program.h"
#include "tools/id_converter/latin1_text.h"

namespace {

using platform::IdDatabaseKind;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GeneratedFile {
  const char* name;
  IdDatabaseKind kind;
  const char* root;
  std::string xml;
  std::string source;
};

const GeneratedFile kFiles[] = {
    {"pci", IdDatabaseKind::kPci, kPciRootElement, RVB_GENERATED_DIR "/pciids.xml",
     RVB_PCI_IDS_FILE},
    {"usb", IdDatabaseKind::kUsb, kUsbRootElement, RVB_GENERATED_DIR "/usbids.xml",
     RVB_USB_IDS_FILE},
};

TEST(GeneratedIdFiles, AreReadByTheQuickReader) {
  for (const GeneratedFile& file : kFiles) {
    SCOPED_TRACE(file.name);
    const QuickReadResult result = quickReadIdFile(contentOf(file.xml), file.root);
    EXPECT_TRUE(result.understood);
    EXPECT_TRUE(result.root.has_value());
  }
}

const platform::IdDatabaseSubsystem& firstSubsystem(const platform::IdDatabaseDevice& device,
                                                    const platform::IdDatabaseSubsystem& like) {
  for (const auto& subsystem : device.subsystems) {
    if (subsystem.subvendorId == like.subvendorId && subsystem.subdeviceId == like.subdeviceId) {
      return subsystem;
    }
  }
  return like;
}

// Every entry of the system's database resolves to its name in ISO-8859-1; a repeated id to
// the first entry with that id.
TEST(GeneratedIdFiles, NameEveryEntryOfTheSystemDatabase) {
  for (const GeneratedFile& file : kFiles) {
    SCOPED_TRACE(file.name);
    const IdResolver resolver(file.xml, file.root);
    const auto database = platform::readIdDatabaseFile(file.source, file.kind);
    ASSERT_TRUE(database);
    ASSERT_GT(database->vendors.size(), 1000u);
    for (const auto& vendor : database->vendors) {
      const auto* firstVendor = database->findVendor(vendor.id);
      EXPECT_EQ(resolver.getVendorName(vendor.id), toLatin1(firstVendor->name)) << vendor.id;
      if (firstVendor != &vendor) continue;
      for (const auto& device : vendor.devices) {
        const auto* firstDevice = database->findDevice(vendor.id, device.id);
        EXPECT_EQ(resolver.getDeviceName(vendor.id, device.id), toLatin1(firstDevice->name))
            << vendor.id << ":" << device.id;
        if (firstDevice != &device) continue;
        for (const auto& subsystem : device.subsystems) {
          const std::string key = subsystem.subvendorId + subsystem.subdeviceId;
          EXPECT_EQ(resolver.getSubSystemName(vendor.id, device.id, key),
                    toLatin1(firstSubsystem(device, subsystem).name))
              << vendor.id << ":" << device.id << " " << key;
        }
      }
    }
  }
}

struct ListedDevice {
  std::string vendorId, vendorName, deviceId, deviceName;
};

// "Intel Corporation [8086]" into its name and id.
std::pair<std::string, std::string> nameAndId(const std::string& value) {
  const auto open = value.rfind(" [");
  if (open == std::string::npos || value.back() != ']') return {value, ""};
  return {value.substr(0, open), value.substr(open + 2, value.size() - open - 3)};
}

std::vector<ListedDevice> parseMachineReadableListing(const std::string& listing) {
  std::vector<ListedDevice> devices;
  std::istringstream in(listing);
  std::string line;
  ListedDevice device;
  const auto finish = [&] {
    if (!device.vendorId.empty() && !device.deviceId.empty()) devices.push_back(device);
    device = {};
  };
  while (std::getline(in, line)) {
    if (line.empty()) finish();
    if (line.rfind("Vendor:\t", 0) == 0) {
      std::tie(device.vendorName, device.vendorId) = nameAndId(line.substr(8));
    } else if (line.rfind("Device:\t", 0) == 0) {
      std::tie(device.deviceName, device.deviceId) = nameAndId(line.substr(8));
    }
  }
  finish();
  return devices;
}

// The devices the system's own listing names on this machine get the same names here.
TEST(GeneratedIdFiles, NameThisMachinesPciDevicesAsLspciDoes) {
  const boost::filesystem::path lspci = boost::process::search_path("lspci");
  if (lspci.empty()) GTEST_SKIP() << "lspci is not installed";
  const ProgramResult listing = runProgram(lspci, {"-vmm", "-nn"}, "/");
  ASSERT_EQ(listing.exitStatus, 0) << listing.err;
  const std::vector<ListedDevice> devices = parseMachineReadableListing(listing.out);
  if (devices.empty()) GTEST_SKIP() << "lspci lists no PCI devices here";

  const PciIdResolver resolver(RVB_GENERATED_DIR "/pciids.xml");
  const auto database = platform::readIdDatabaseFile(RVB_PCI_IDS_FILE, IdDatabaseKind::kPci);
  ASSERT_TRUE(database);
  for (const ListedDevice& device : devices) {
    SCOPED_TRACE(device.vendorId + ":" + device.deviceId);
    const bool vendorKnown = database->findVendor(device.vendorId) != nullptr;
    const bool deviceKnown = database->findDevice(device.vendorId, device.deviceId) != nullptr;
    EXPECT_EQ(resolver.getVendorName(device.vendorId),
              vendorKnown ? toLatin1(device.vendorName) : kUnknownVendor);
    EXPECT_EQ(resolver.getDeviceName(device.vendorId, device.deviceId),
              deviceKnown ? toLatin1(device.deviceName) : kUnknownDevice);
  }
}

}  // namespace
