#pragma once

#include <set>
#include <string>

#include "service/machine_identity.h"
#include "service/store/database.h"

// The lock names (Database::lockUntilCommit) a transaction holds before it stores a report of
// `identity`: its UUID and serial, and its host name, the two things machines are looked up by.
std::set<std::string> identityLocks(const MachineIdentity& identity);

// The id of the machine that a report of `identity` comes from, in the storing transaction once
// identityLocks are held. A report with a UUID or serial is the machine known by them, else the
// one without either that shares its host name and a MAC address (which takes them on), else a
// new one; a report without either is the machine, whatever it is known by, that shares its
// host name and a MAC address, else the one of its host name and MAC addresses. The machine
// takes the report's host name and MAC addresses. Throws DatabaseError.
std::string machineOf(Database& database, const MachineIdentity& identity);
