// Runs the whole inspection of this machine as the checker does (nineteen collectors through
// the WMI stand-in and the Linux provider, no report, no network) and reports what one run
// costs. Each round starts from a fresh provider, so nothing read in an earlier round is reused.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "assessment/assessment_controller.h"
#include "ids/id_resolver.h"
#include "inspection/collection_plan.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20;

}  // namespace

int main() {
  const auto pci = boost::make_shared<PciIdResolver>(RVB_BENCH_PCI_XML);
  const auto usb = boost::make_shared<UsbIdResolver>(RVB_BENCH_USB_XML);
  std::vector<double> milliseconds;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    const ScopedWmiProvider provider(platform::linuxwmi::makeLiveLinuxWmiProvider());
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(controller, pci, usb);
    controller->runTasks(
        [&](const std::string& text) { failed += text.starts_with("[FAIL] ") ? 1 : 0; }, {});
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("full inspection, %d rounds: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
              kRounds, milliseconds[kRounds / 2], milliseconds.front(), milliseconds.back());
  std::printf("failed collectors per round: %d\n", failed / kRounds);
  return 0;
}
