#pragma once

#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

// Who sent a report. The key that tells machines apart is made of the firmware's UUID and serial
// number (the computer-system section) where the report has real ones; without either, of the
// host name and the MAC addresses. Placeholders that boards ship with ("To be filled by O.E.M.",
// an all-zero UUID...) are no identity.
struct MachineIdentity {
  std::string key;
  std::string uuid;
  std::string serial;
  std::string hostName;
  std::string macAddresses;  // sorted, joined by ", "
};

MachineIdentity identifyMachine(const boost::property_tree::ptree& report);
