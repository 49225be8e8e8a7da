#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// What one request of a load got.
struct SubmissionTiming {
  unsigned status = 0;  // 0: no answer (connection refused or cut)
  std::chrono::nanoseconds latency{0};
};

// Sends every request of `requests` once to 127.0.0.1:`port`, `clients` at a time, each on a
// connection of its own; the outcomes in the order of `requests`. `answered`, when given, counts
// the answers with status 200 as they come.
std::vector<SubmissionTiming> sendConcurrently(unsigned short port,
                                               const std::vector<std::string>& requests,
                                               unsigned clients,
                                               std::atomic<std::size_t>* answered = nullptr);

// A recorded report made into the report of the `number`th machine of a fleet: its UUID, host
// name and MAC addresses are replaced by ones of its own.
std::string fleetMachineReport(const std::string& report, std::size_t number);

// The report of the same machine from a run by a user rather than root: without the UUID and
// the serial number, which only root may read.
std::string userRunOf(const std::string& report);

// The UUID fleetMachineReport gives the `number`th machine.
std::string fleetMachineUuid(std::size_t number);

// `report` with the text of every non-empty element `name` made `text`.
std::string withElementText(const std::string& report, const std::string& name,
                            const std::string& text);

// The `number`th machine of a fleet of mixed verdicts: the recorded reports in turn, every
// other round with hardware virtualisation on, made into a machine of its own as
// fleetMachineReport makes it.
std::string mixedFleetReport(const std::vector<std::string>& recorded, std::size_t number);
