#include "service/machine_identity.h"

#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

namespace {

std::string system(const std::string& uuid, const std::string& serial) {
  return "<ComputerSystem_Information><ComputerSystem id=\"1\"><IdentifyingNumber>" + serial +
         "</IdentifyingNumber><UUID>" + uuid +
         "</UUID></ComputerSystem></ComputerSystem_Information>";
}

constexpr const char* kNetwork =
    "<NetworkAdapter_Information>"
    "<NetworkAdapter id=\"1\"><MACAddress>5c:f3:70:8a:1b:2c</MACAddress></NetworkAdapter>"
    "<NetworkAdapter id=\"2\"><MACAddress/></NetworkAdapter>"
    "<NetworkAdapter id=\"3\"><MACAddress>2C:FD:A1:B4:E5:F6</MACAddress></NetworkAdapter>"
    "</NetworkAdapter_Information>"
    "<NetworkAdapterConfiguration_Information>"
    "<NetworkAdapterConfiguration id=\"1\"><DNSHostName/></NetworkAdapterConfiguration>"
    "<NetworkAdapterConfiguration id=\"2\"><DNSHostName>Office-PC</DNSHostName>"
    "</NetworkAdapterConfiguration></NetworkAdapterConfiguration_Information>";

TEST(IdentifyMachine, TakesRealFirmwareIdsElseHostNameAndMacAddresses) {
  const struct {
    const char* name;
    std::string sections;
    const char* key;
    const char* uuid;
    const char* serial;
  } cases[] = {
      {"UUID and serial", system("3a1c5e7f-9b2d-4f60-8e1a-2c3b4d5e6f70", "MXL0123ABC") + kNetwork,
       "uuid=3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70;serial=MXL0123ABC",
       "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70", "MXL0123ABC"},
      {"placeholder serial", system("7D3F0E42-8C1B-4A6E-9F25-3B7C1D8E0A94", "System Serial Number"),
       "uuid=7D3F0E42-8C1B-4A6E-9F25-3B7C1D8E0A94;serial=", "7D3F0E42-8C1B-4A6E-9F25-3B7C1D8E0A94",
       ""},
      {"placeholders only",
       system("00000000-0000-0000-0000-000000000000", " To Be Filled By O.E.M. ") + kNetwork,
       "host=office-pc;mac=2C:FD:A1:B4:E5:F6, 5C:F3:70:8A:1B:2C", "", ""},
      {"no computer-system section", kNetwork,
       "host=office-pc;mac=2C:FD:A1:B4:E5:F6, 5C:F3:70:8A:1B:2C", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("<Report>" + c.sections + "</Report>");
    boost::property_tree::ptree report;
    boost::property_tree::read_xml(in, report);

    const MachineIdentity identity = identifyMachine(report);

    EXPECT_EQ(identity.key, c.key);
    EXPECT_EQ(identity.uuid, c.uuid);
    EXPECT_EQ(identity.serial, c.serial);
  }
}

// One adapter is often listed twice (its configuration and a virtual twin), in either case.
TEST(IdentifyMachine, KeepsTheFirstHostNameAndEveryMacAddressOnce) {
  std::istringstream in(
      "<Report><NetworkAdapter_Information>"
      "<NetworkAdapter id=\"1\"><MACAddress>2c:fd:a1:b4:e5:f6</MACAddress></NetworkAdapter>"
      "<NetworkAdapter id=\"2\"><MACAddress>2C:FD:A1:B4:E5:F6 </MACAddress></NetworkAdapter>"
      "</NetworkAdapter_Information><NetworkAdapterConfiguration_Information>"
      "<NetworkAdapterConfiguration id=\"1\"><DNSHostName>FIRST</DNSHostName>"
      "</NetworkAdapterConfiguration><NetworkAdapterConfiguration id=\"2\"><DNSHostName>SECOND"
      "</DNSHostName></NetworkAdapterConfiguration></NetworkAdapterConfiguration_Information>"
      "</Report>");
  boost::property_tree::ptree report;
  boost::property_tree::read_xml(in, report);

  const MachineIdentity identity = identifyMachine(report);

  EXPECT_EQ(identity.hostName, "FIRST");
  EXPECT_EQ(identity.macAddresses, "2C:FD:A1:B4:E5:F6");
  EXPECT_EQ(identity.key, "host=first;mac=2C:FD:A1:B4:E5:F6");
}

}  // namespace
