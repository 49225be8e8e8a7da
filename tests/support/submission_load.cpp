#include "tests/support/submission_load.h"

#include <cstdio>
#include <thread>

#include "tests/support/http_exchange.h"

std::vector<SubmissionTiming> sendConcurrently(unsigned short port,
                                               const std::vector<std::string>& requests,
                                               unsigned clients,
                                               std::atomic<std::size_t>* answered) {
  std::vector<SubmissionTiming> timings(requests.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned client = 0; client < clients; ++client) {
    threads.emplace_back([&] {
      // The increment hands each index to one worker. A worker leaves when its index is past the
      // end, so more clients than requests does no harm.
      for (std::size_t i = next++; i < requests.size(); i = next++) {
        const auto start = std::chrono::steady_clock::now();
        timings[i].status = exchangeHttp(port, requests[i]).status;
        timings[i].latency = std::chrono::steady_clock::now() - start;
        if (answered != nullptr && timings[i].status == 200) ++*answered;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return timings;
}

std::string fleetMachineUuid(std::size_t number) {
  char uuid[40];
  // The result has 36 characters, 24 fixed and 12 digits, and fits the buffer with its terminator;
  // number 7 ends in 000000000007.
  std::snprintf(uuid, sizeof uuid, "F1EE7000-0000-4000-8000-%012zu", number);
  return uuid;
}

// `report` with the text of every non-empty element `name` made `text`.
std::string withElementText(const std::string& report, const std::string& name,
                            const std::string& text) {
  const std::string open = "<" + name + ">";
  const std::string close = "</" + name + ">";
  std::string made;
  made.reserve(report.size());
  std::size_t from = 0;
  for (auto start = report.find(open); start != std::string::npos;
       start = report.find(open, from)) {
    const auto end = report.find(close, start);
    if (end == std::string::npos) break;
    made.append(report, from, start + open.size() - from);
    // An empty element stays empty, so a value the recorded machine lacked is not invented.
    made += end > start + open.size() ? text : "";
    // The closing tag is not copied yet: the next append, or the last one, starts with it.
    from = end;
  }
  return made.append(report, from);
}

std::string fleetMachineReport(const std::string& report, std::size_t number) {
  char suffix[16];
  // Number 42 gives the suffix 000042, hence the host name PC-000042 and the address
  // 02:00:00:00:00:42.
  std::snprintf(suffix, sizeof suffix, "%06zu", number);
  const std::string mac = std::string("02:00:00:") + suffix[0] + suffix[1] + ":" + suffix[2] +
                          suffix[3] + ":" + suffix[4] + suffix[5];
  return withElementText(withElementText(withElementText(report, "UUID", fleetMachineUuid(number)),
                                         "DNSHostName", std::string("PC-") + suffix),
                         "MACAddress", mac);
}

std::string userRunOf(const std::string& report) {
  return withElementText(withElementText(report, "UUID", ""), "IdentifyingNumber", "");
}

std::string mixedFleetReport(const std::vector<std::string>& recorded, std::size_t number) {
  const std::string& report = recorded[number % recorded.size()];
  const bool virtualisation = (number / recorded.size()) % 2 == 1;
  return fleetMachineReport(virtualisation ? withElementText(report, "VmxSupport", "1") : report,
                            number);
}
