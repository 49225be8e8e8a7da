// The whole inspection of this machine as the checker runs it: nineteen collectors through the
// WMI stand-in and the Linux provider, derived facts included, no report and no network. Each
// iteration starts from a fresh provider, so nothing read in an earlier one is reused.
#include <string>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

#include "assessment/assessment_controller.h"
#include "checker/collection_plan.h"
#include "ids/id_resolver.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"

namespace {

void inspectThisMachine(benchmark::State& state) {
  const auto pci = boost::make_shared<PciIdResolver>(RVB_BENCH_PCI_XML);
  const auto usb = boost::make_shared<UsbIdResolver>(RVB_BENCH_USB_XML);
  int failed = 0;
  for (auto _ : state) {
    const ScopedWmiProvider provider(platform::linuxwmi::makeLiveLinuxWmiProvider());
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(controller, pci, usb);
    controller->runTasks(
        [&](const std::string& text) { failed += text.starts_with("[FAIL] ") ? 1 : 0; }, {});
  }
  state.counters["failed_collectors"] =
      benchmark::Counter(failed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(inspectThisMachine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
