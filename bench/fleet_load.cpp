// A fleet's submissions against a running compatibility service: each recorded report made into
// the report of a machine of its own (of mixed verdicts), sent by many clients at once; prints
// submissions per second and the median and 99th percentile of the time to the answer. Then the
// size of the fleet's pages and exports and the median time to each, over the fleet just sent.
//
//   fleet_load PORT [SUBMISSIONS [CLIENTS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assessment/submission_request.h"
#include "tests/support/http_exchange.h"
#include "tests/support/submission_load.h"

namespace {

double milliseconds(std::chrono::nanoseconds time) { return time.count() / 1e6; }

// The fleet page and its exports as an admin uses them: a page deep in the list, sorted, searched
// and filtered, and the exports of all machines.
constexpr const char* kPages[] = {"/?page=25",     "/?sort=cpu&order=desc&page=25",
                                  "/?q=pc-0012",   "/?verdict=no&category=CPU&page=3",
                                  "/machines.csv", "/machines.json"};
constexpr int kPageRuns = 15;

void timePages(unsigned short port) {
  for (const char* target : kPages) {
    std::vector<std::chrono::nanoseconds> times;
    std::size_t size = 0;
    for (int run = 0; run < kPageRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const HttpAnswer page = getHttp(port, target);
      times.push_back(std::chrono::steady_clock::now() - start);
      size = page.body.size();
      if (page.status != 200) std::printf("%s: status %u\n", target, page.status);
    }
    std::sort(times.begin(), times.end());
    std::printf("  GET %-34s %8.1f KB, median %6.1f ms\n", target, size / 1000.0,
                milliseconds(times[times.size() / 2]));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fleet_load PORT [SUBMISSIONS [CLIENTS]]\n");
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
  const std::size_t submissions = argc > 2 ? std::stoul(argv[2]) : 2000;
  const unsigned clients = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 64;

  std::vector<std::string> recorded;
  for (const char* machine : {"desktop", "failing_machine", "virtual_machine"}) {
    std::ifstream in(std::string(RVB_BENCH_REPORT_DIR) + "/" + machine + ".xml", std::ios::binary);
    recorded.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < submissions; ++i) {
    requests.push_back(
        submissionRequestFor(mixedFleetReport(recorded, i), "127.0.0.1", "/qdppost.php"));
  }

  const auto start = std::chrono::steady_clock::now();
  const auto timings = sendConcurrently(port, requests, clients);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  std::vector<std::chrono::nanoseconds> latencies;
  std::size_t failed = 0;
  for (const SubmissionTiming& timing : timings) {
    latencies.push_back(timing.latency);
    failed += timing.status == 200 ? 0 : 1;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "%zu submissions, %u clients: %.0f per second, median %.1f ms, p99 %.1f ms, %zu not "
      "answered 200\n",
      submissions, clients, submissions / (elapsed.count() / 1e9),
      milliseconds(latencies[latencies.size() / 2]),
      milliseconds(latencies[latencies.size() * 99 / 100]), failed);
  timePages(port);
  return failed == 0 ? 0 : 1;
}
