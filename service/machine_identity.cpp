#include "service/machine_identity.h"

#include <set>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/ptree.hpp>

namespace {

using boost::property_tree::ptree;

// Texts that firmware and virtual machines put where a serial number or UUID belongs.
const std::set<std::string> kPlaceholders = {
    "",
    "0",
    "none",
    "n/a",
    "na",
    "default string",
    "to be filled by o.e.m.",
    "system serial number",
    "chassis serial number",
    "not specified",
    "not applicable",
    "invalid",
    "0123456789",
    "00000000-0000-0000-0000-000000000000",
    "ffffffff-ffff-ffff-ffff-ffffffffffff",
    "03000200-0400-0500-0006-000700080009",
};

std::string meaningful(const std::string& value) {
  const std::string trimmed = boost::algorithm::trim_copy(value);
  return kPlaceholders.count(boost::algorithm::to_lower_copy(trimmed)) ? std::string() : trimmed;
}

const ptree* section(const ptree& report, const char* name) {
  const auto found =
      report.get_child_optional(ptree::path_type(std::string("Report/") + name, '/'));
  return found ? &*found : nullptr;
}

std::string value(const ptree& instance, const char* key) {
  return instance.get<std::string>(ptree::path_type(key, '\0'), "");
}

}  // namespace

MachineIdentity identifyMachine(const ptree& report) {
  MachineIdentity identity;
  if (const ptree* systems = section(report, "ComputerSystem_Information")) {
    for (const auto& [name, system] : *systems) {
      if (name != "ComputerSystem") continue;
      identity.uuid = boost::algorithm::to_upper_copy(meaningful(value(system, "UUID")));
      identity.serial = meaningful(value(system, "IdentifyingNumber"));
      break;
    }
  }
  if (const ptree* configurations = section(report, "NetworkAdapterConfiguration_Information")) {
    for (const auto& [name, configuration] : *configurations) {
      identity.hostName = boost::algorithm::trim_copy(value(configuration, "DNSHostName"));
      if (!identity.hostName.empty()) break;
    }
  }
  std::set<std::string> addresses;
  if (const ptree* adapters = section(report, "NetworkAdapter_Information")) {
    for (const auto& [name, adapter] : *adapters) {
      const std::string address = boost::algorithm::to_upper_copy(
          boost::algorithm::trim_copy(value(adapter, "MACAddress")));
      if (!address.empty()) addresses.insert(address);
    }
  }
  for (const std::string& address : addresses) {
    identity.macAddresses += (identity.macAddresses.empty() ? "" : ", ") + address;
  }
  if (!identity.uuid.empty() || !identity.serial.empty()) {
    identity.key = "uuid=" + identity.uuid + ";serial=" + identity.serial;
  } else {
    identity.key = "host=" + boost::algorithm::to_lower_copy(identity.hostName) +
                   ";mac=" + identity.macAddresses;
  }
  return identity;
}
