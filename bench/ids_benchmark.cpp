// What the device id files cost: loading both generated id files as the checker does (and,
// for comparison, with the property tree's XML reader), the memory the loaded tables hold, the
// three lookups with keys from the public database, the first lookup below a vendor, and the
// Linux provider's index of pci.ids.
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <benchmark/benchmark.h>

#include "ids/id_resolver.h"
#include "platform/id_database_reader.h"

namespace {

const std::string kPciXml = RVB_BENCH_PCI_XML;
const std::string kUsbXml = RVB_BENCH_USB_XML;
const std::string kPciIds = RVB_BENCH_PCI_IDS;

constexpr double kMebibyte = 1024.0 * 1024.0;

void loadBothFiles(benchmark::State& state) {
  std::size_t held = 0;
  for (auto _ : state) {
    const PciIdResolver pci(kPciXml);
    const UsbIdResolver usb(kUsbXml);
    held = pci.memoryUse() + usb.memoryUse();
    benchmark::DoNotOptimize(held);
  }
  state.counters["held_MiB"] = held / kMebibyte;
}
BENCHMARK(loadBothFiles)->Unit(benchmark::kMillisecond);

void loadBothFilesWithPropertyTree(benchmark::State& state) {
  for (auto _ : state) {
    boost::property_tree::ptree pci, usb;
    boost::property_tree::read_xml(kPciXml, pci);
    boost::property_tree::read_xml(kUsbXml, usb);
    benchmark::DoNotOptimize(pci);
    benchmark::DoNotOptimize(usb);
  }
}
BENCHMARK(loadBothFilesWithPropertyTree)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Lookup {
  std::string vendor, device, subsystem;
};

// Every vendor, device and subsystem of the public database, and a miss at each level, in
// random order so that the caches do not follow the file.
const std::vector<Lookup>& lookups() {
  static const std::vector<Lookup> all = [] {
    std::vector<Lookup> result;
    const auto database = platform::readIdDatabaseFile(kPciIds, platform::IdDatabaseKind::kPci);
    if (!database) return result;
    for (const auto& vendor : database->vendors) {
      result.push_back({vendor.id, "ffff", "ffffffff"});
      for (const auto& device : vendor.devices) {
        result.push_back({vendor.id, device.id, "00000000"});
        for (const auto& subsystem : device.subsystems) {
          result.push_back({vendor.id, device.id, subsystem.subvendorId + subsystem.subdeviceId});
        }
      }
    }
    std::shuffle(result.begin(), result.end(), std::mt19937(42));
    return result;
  }();
  return all;
}

const PciIdResolver& pciResolver() {
  static const PciIdResolver resolver(kPciXml);
  return resolver;
}

template <typename Ask>
void lookUp(benchmark::State& state, Ask ask) {
  const std::vector<Lookup>& keys = lookups();
  if (keys.empty()) {
    state.SkipWithError("no pci.ids to take keys from");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ask(pciResolver(), keys[next]));
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
}

void lookUpVendor(benchmark::State& state) {
  lookUp(state, [](const PciIdResolver& pci, const Lookup& key) {
    return pci.getVendorName(key.vendor);
  });
}
BENCHMARK(lookUpVendor);

void lookUpDevice(benchmark::State& state) {
  lookUp(state, [](const PciIdResolver& pci, const Lookup& key) {
    return pci.getDeviceName(key.vendor, key.device);
  });
}
BENCHMARK(lookUpDevice);

void lookUpSubSystem(benchmark::State& state) {
  lookUp(state, [](const PciIdResolver& pci, const Lookup& key) {
    return pci.getSubSystemName(key.vendor, key.device, key.subsystem);
  });
}
BENCHMARK(lookUpSubSystem);

// The first lookup below a vendor reads that vendor's part of the file; the largest vendors
// show the dearest case.
void firstLookUpBelowAVendor(benchmark::State& state, const char* vendor) {
  for (auto _ : state) {
    state.PauseTiming();
    auto pci = std::make_unique<PciIdResolver>(kPciXml);
    state.ResumeTiming();
    benchmark::DoNotOptimize(pci->getDeviceName(vendor, "ffff"));
    state.PauseTiming();
    pci.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(firstLookUpBelowAVendor, intel, "8086")->Iterations(100);
BENCHMARK_CAPTURE(firstLookUpBelowAVendor, nvidia, "10de")->Iterations(100);
BENCHMARK_CAPTURE(firstLookUpBelowAVendor, red_hat, "1af4")->Iterations(100);

// The Linux provider's names: the index of pci.ids, made on its first use.
void indexPciIds(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<platform::IdDatabaseIndex> index = platform::indexIdDatabaseFile(kPciIds);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(indexPciIds)->Unit(benchmark::kMillisecond);

void nameFromPciIds(benchmark::State& state) {
  static const std::optional<platform::IdDatabaseIndex> index =
      platform::indexIdDatabaseFile(kPciIds);
  if (!index) {
    state.SkipWithError("no pci.ids");
    return;
  }
  std::uint16_t device = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index->deviceName(0x8086, device++));
  }
}
BENCHMARK(nameFromPciIds);

}  // namespace

BENCHMARK_MAIN();
