// Loads the generated id files as the checker does and reports what it costs: load time,
// the peak memory the load adds, and the time of one lookup.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "ids/id_resolver.h"
#include "platform/id_database_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLoadRounds = 20;
constexpr int kLookupRounds = 2'000'000;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Starts a new peak: the high-water mark drops to the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

template <typename Load>
void measurePeak(const char* what, Load load) {
  resetPeak();
  const long before = statusKib("VmRSS");
  const auto start = Clock::now();
  load();
  const double milliseconds = millisecondsSince(start);
  const long added = statusKib("VmHWM") - before;
  std::printf("%-34s %8.1f ms  peak +%6.1f MiB\n", what, milliseconds, added / 1024.0);
}

struct Lookup {
  std::string vendor, device, subsystem;
};

std::vector<Lookup> lookupsFrom(const std::string& pciIds) {
  std::vector<Lookup> lookups;
  const auto database = platform::readIdDatabaseFile(pciIds, platform::IdDatabaseKind::kPci);
  if (!database) return lookups;
  for (const auto& vendor : database->vendors) {
    lookups.push_back({vendor.id, "ffff", "ffffffff"});
    for (const auto& device : vendor.devices) {
      lookups.push_back({vendor.id, device.id, "00000000"});
      for (const auto& subsystem : device.subsystems) {
        lookups.push_back({vendor.id, device.id, subsystem.subvendorId + subsystem.subdeviceId});
      }
    }
  }
  std::shuffle(lookups.begin(), lookups.end(), std::mt19937(42));
  return lookups;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string pciXml = argc > 1 ? argv[1] : RVB_BENCH_PCI_XML;
  const std::string usbXml = argc > 2 ? argv[2] : RVB_BENCH_USB_XML;
  const std::string pciIds = argc > 3 ? argv[3] : RVB_BENCH_PCI_IDS;
  std::printf("files: %s, %s\n\n", pciXml.c_str(), usbXml.c_str());

  std::optional<PciIdResolver> pci;
  std::optional<UsbIdResolver> usb;
  measurePeak("both files, resolvers (first load)", [&] {
    pci.emplace(pciXml);
    usb.emplace(usbXml);
  });
  std::printf("resolver memory held: %.1f MiB\n",
              (pci->memoryUse() + usb->memoryUse()) / (1024.0 * 1024.0));

  std::vector<double> rounds;
  for (int round = 0; round < kLoadRounds; ++round) {
    const auto start = Clock::now();
    PciIdResolver pciAgain(pciXml);
    UsbIdResolver usbAgain(usbXml);
    rounds.push_back(millisecondsSince(start));
  }
  std::sort(rounds.begin(), rounds.end());
  std::printf("both files, %d loads: min %.1f ms, median %.1f ms, max %.1f ms\n", kLoadRounds,
              rounds.front(), rounds[rounds.size() / 2], rounds.back());

  const std::vector<Lookup> lookups = lookupsFrom(pciIds);
  if (!lookups.empty()) {
    std::size_t found = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kLookupRounds; ++i) {
      const Lookup& lookup = lookups[static_cast<std::size_t>(i) % lookups.size()];
      switch (i % 3) {
        case 0:
          found += pci->getVendorName(lookup.vendor).size();
          break;
        case 1:
          found += pci->getDeviceName(lookup.vendor, lookup.device).size();
          break;
        default:
          found += pci->getSubSystemName(lookup.vendor, lookup.device, lookup.subsystem).size();
      }
    }
    const double nanoseconds = millisecondsSince(start) * 1e6 / kLookupRounds;
    std::printf("lookups: %.0f ns each (%zu keys from %s, mixed levels; %zu)\n", nanoseconds,
                lookups.size(), pciIds.c_str(), found % 10);
  }

  std::printf("\nfor comparison:\n");
  measurePeak("both files, property tree", [&] {
    boost::property_tree::ptree pciTree, usbTree;
    boost::property_tree::read_xml(pciXml, pciTree);
    boost::property_tree::read_xml(usbXml, usbTree);
  });
  return 0;
}
