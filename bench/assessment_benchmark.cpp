// The report and the request: writing results.xml for a recorded desktop machine (nineteen
// sections and the salesforce copy), and building the HTTP request that carries it. The report
// is written to ./results.xml, as the checker writes it, so run this in a scratch folder.
#include <string>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

#include "assessment/assessment_controller.h"
#include "assessment/submission_request.h"
#include "checker/collection_plan.h"
#include "ids/id_resolver.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

const std::string kReport = "./results.xml";

// The desktop machine inspected once, with the salesforce file named.
const boost::shared_ptr<AssessmentController>& inspectedDesktop() {
  static const boost::shared_ptr<AssessmentController> controller = [] {
    const ScopedSnapshot machine(boost::filesystem::path(RVB_BENCH_SNAPSHOT_DIR) / "desktop.xml");
    auto inspected = boost::make_shared<AssessmentController>();
    buildCollectionPlan(inspected, boost::make_shared<PciIdResolver>(RVB_BENCH_PCI_XML),
                        boost::make_shared<UsbIdResolver>(RVB_BENCH_USB_XML));
    inspected->runTasks({}, {});
    inspected->setSalesforceIdFile(RVB_BENCH_SFDC_XML);
    return inspected;
  }();
  return controller;
}

void writeReport(benchmark::State& state) {
  const auto& controller = inspectedDesktop();
  for (auto _ : state) benchmark::DoNotOptimize(controller->writeReport());
}
BENCHMARK(writeReport)->Unit(benchmark::kMicrosecond);

void buildRequest(benchmark::State& state) {
  inspectedDesktop()->writeReport();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = submissionRequest(kReport, "127.0.0.1:8080", "/qdppost.php").size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(buildRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
