#include "service/store/machine_match.h"

#include <optional>
#include <vector>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/split.hpp>

namespace {

bool hasHardwareIdentity(const MachineIdentity& identity) {
  return !identity.uuid.empty() || !identity.serial.empty();
}

std::set<std::string> addressesOf(const std::string& joined) {
  std::vector<std::string> parts;
  boost::algorithm::split(parts, joined, [](char c) { return c == ',' || c == ' '; });
  std::set<std::string> addresses(parts.begin(), parts.end());
  addresses.erase("");
  return addresses;
}

bool shareAnAddress(const std::set<std::string>& ours, const std::string& theirs) {
  for (const std::string& address : addressesOf(theirs)) {
    if (ours.count(address) != 0) return true;
  }
  return false;
}

// The machine of `hostName` sharing a MAC address with `identity`, the latest reported first;
// with `unknownHardware`, only among those known by no UUID or serial.
std::optional<std::string> machineByHostAndAddress(Database& database,
                                                   const MachineIdentity& identity,
                                                   const std::string& hostName,
                                                   bool unknownHardware) {
  const std::set<std::string> addresses = addressesOf(identity.macAddresses);
  if (addresses.empty()) return std::nullopt;
  const auto candidates =
      database.query(std::string("SELECT id, mac_addresses FROM machines WHERE host_name = ?1") +
                         (unknownHardware ? " AND uuid IS NULL AND serial IS NULL" : "") +
                         " ORDER BY latest_report_id DESC",
                     {text(hostName)});
  for (const SqlRow& candidate : candidates) {
    if (shareAnAddress(addresses, candidate.at(1).value_or(""))) return *candidate.at(0);
  }
  return std::nullopt;
}

}  // namespace

std::set<std::string> identityLocks(const MachineIdentity& identity) {
  std::set<std::string> names = {"veltrane machine host=" +
                                 boost::algorithm::to_lower_copy(identity.hostName)};
  if (hasHardwareIdentity(identity)) names.insert("veltrane machine " + identity.key);
  return names;
}

std::string machineOf(Database& database, const MachineIdentity& identity) {
  const std::string hostName = boost::algorithm::to_lower_copy(identity.hostName);
  std::optional<std::string> machine;
  if (hasHardwareIdentity(identity)) {
    const auto known =
        database.query("SELECT id FROM machines WHERE machine_key = ?1", {text(identity.key)});
    if (!known.empty()) {
      machine = *known[0].at(0);
    } else if ((machine = machineByHostAndAddress(database, identity, hostName, true))) {
      // The first run that could read the firmware's identity: the machine that runs without it
      // knew by host name and MAC addresses alone is known by it from now on.
      database.execute(
          "UPDATE machines SET machine_key = ?1, uuid = ?2, serial = ?3 WHERE id = ?4",
          {text(identity.key), nullOr(identity.uuid), nullOr(identity.serial), text(*machine)});
    }
  } else {
    machine = machineByHostAndAddress(database, identity, hostName, false);
  }
  if (!machine) {
    // The key may already be that of a machine whose host name or addresses have moved on
    // since: it is the same machine, and its row is locked as the update below locks a known one.
    return *database
                .query(
                    "INSERT INTO machines (machine_key, uuid, serial, host_name, mac_addresses)"
                    " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (machine_key) DO UPDATE SET"
                    " host_name = excluded.host_name, mac_addresses = excluded.mac_addresses"
                    " RETURNING id",
                    {text(identity.key), nullOr(identity.uuid), nullOr(identity.serial),
                     text(hostName), text(identity.macAddresses)})
                .at(0)
                .at(0);
  }
  // Also the row lock that makes the other writers of this machine wait until this report is in.
  database.execute("UPDATE machines SET host_name = ?1, mac_addresses = ?2 WHERE id = ?3",
                   {text(hostName), text(identity.macAddresses), text(*machine)});
  return *machine;
}
