#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/report_store.h"
#include "tests/service/store_engines.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/submission_load.h"

// A fleet of `machines` machines of mixed verdicts (mixedFleetReport), sent to a service that
// keeps them in the store at `url`; the service runs until the object goes away.
class LoadedFleet {
 public:
  LoadedFleet(const std::string& url, std::size_t machines, ServiceOptions options = {})
      : store_(url) {
    options.store = &store_;
    server_ = std::make_unique<RunningCompatibilityServer>(options);
    std::vector<std::string> recorded;
    for (const char* machine : {"desktop", "failing_machine", "virtual_machine"}) {
      std::ifstream in(std::string(RVB_TEST_DATA) + "/reports/" + machine + ".xml",
                       std::ios::binary);
      recorded.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> requests;
    for (std::size_t i = 0; i < machines; ++i) {
      requests.push_back(
          submissionRequestFor(mixedFleetReport(recorded, i), "127.0.0.1", "/qdppost.php"));
    }
    for (const SubmissionTiming& timing : sendConcurrently(server_->port(), requests, 16)) {
      if (timing.status != 200) throw std::runtime_error("a submission was not taken");
    }
  }

  unsigned short port() const { return server_->port(); }

 private:
  ReportStore store_;
  std::unique_ptr<RunningCompatibilityServer> server_;
};
