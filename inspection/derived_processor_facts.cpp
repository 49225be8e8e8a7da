/*
 * Derives the processor's width and its virtualisation support from CPUID and writes them as text
 * into the collector's existing instances. The width test looks at the extended leaves, while the
 * virtualisation test first picks the feature bit by vendor. The setters change the results in
 * place without taking the collector's lock, as a derived task inside collect() must.
 */
#include <string>

#include "inspection/derived_device_facts.h"
#include "platform/cpuid.h"

namespace {

constexpr std::uint32_t kExtendedLeaves = 0x80000000;
constexpr std::uint32_t kExtendedFeatures = 0x80000001;
constexpr std::uint32_t kLongModeBit = 1u << 29;  // EDX of the extended features
constexpr std::uint32_t kVmxBit = 1u << 5;        // ECX of leaf 1
constexpr std::uint32_t kSvmBit = 1u << 2;        // ECX of the extended features

// The vendor text of leaf 0 is spelt in EBX, EDX, ECX.
bool isVendor(const platform::CpuidRegisters& leaf0, std::uint32_t ebx, std::uint32_t edx,
              std::uint32_t ecx) {
  // Each register holds four characters, lowest byte first: 0x756E6547 is the bytes 47 65 6E 75,
  // "Genu".
  return leaf0.ebx == ebx && leaf0.edx == edx && leaf0.ecx == ecx;
}

std::string processorWidth() {
  std::string width = "Unknown";
  const std::uint32_t basicMax = platform::cpuid(0).eax;
  // A highest leaf of 0x80000008 lets 0x80000001 be read; an answer equal to the basic maximum,
  // say 0xD, gives "32" without reading it.
  const std::uint32_t extendedMax = platform::cpuid(kExtendedLeaves).eax;
  // Without extended leaves some processors repeat the highest basic leaf instead.
  if (extendedMax == basicMax || extendedMax < kExtendedFeatures) {
    width = "32";
  } else if (platform::cpuid(kExtendedFeatures).edx & kLongModeBit) {
    width = "64";
  }
  return width;
}

bool hasResults(const boost::shared_ptr<SystemInformationViaWmi>& collector) {
  return collector && collector->results();
}

void setInEveryInstance(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                        const std::string& key, const std::string& value) {
  // operator[] creates the entry when an instance lacks it, and an existing entry keeps its error
  // text.
  for (const auto& instance : *collector->results()) (*instance)[key].value = value;
}

}  // namespace

bool hasHardwareVirtualisation() {
  if (isVendor(platform::cpuid(0), 0x756E6547, 0x49656E69, 0x6C65746E)) {  // GenuineIntel
    // The bit tells what the processor implements, not whether the firmware has enabled it.
    return platform::cpuid(1).ecx & kVmxBit;
  }
  if (isVendor(platform::cpuid(0), 0x68747541, 0x69746E65, 0x444D4163)) {  // AuthenticAMD
    return platform::cpuid(kExtendedFeatures).ecx & kSvmBit;
  }
  return false;
}

bool setCpuWidth(const boost::shared_ptr<SystemInformationViaWmi>& collector) {
  if (!hasResults(collector)) return false;
  setInEveryInstance(collector, "CpuWidth", processorWidth());
  return true;
}

bool setVmxSupport(const boost::shared_ptr<SystemInformationViaWmi>& collector) {
  if (!hasResults(collector)) return false;
  setInEveryInstance(collector, "VmxSupport", hasHardwareVirtualisation() ? "1" : "0");
  return true;
}

bool addProcessorFacts(const boost::shared_ptr<SystemInformationViaWmi>& collector, bool setWidth,
                       bool setVirtualisation) {
  // Both setters repeat this check, so their results can be ignored below; with both flags false
  // the instances stay unchanged and the answer is still true.
  if (!hasResults(collector)) return false;
  if (setWidth) setCpuWidth(collector);
  if (setVirtualisation) setVmxSupport(collector);
  return true;
}
