#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>

#include "tools/compatibility_server/compatibility_assessment.h"

namespace {

using boost::property_tree::ptree;

const RulesIdentity kRules = {"Veltrane bundled rules", "1.0", "2026-12-18"};

// PCI vendors whose display, network and audio devices this server knows to work.
const std::set<std::string> kSupportedPciVendors = {
    "8086",  // Intel
    "1002",  // AMD graphics
    "1022",  // AMD
    "10de",  // NVIDIA
    "10ec",  // Realtek
    "14e4",  // Broadcom
    "1af4",  // virtio
    "1b36",  // QEMU
    "1234",  // QEMU standard VGA
    "15ad",  // VMware
};

// Visible memory is a little below the installed size, so the limits sit under 4 GB and 2 GB.
constexpr std::uint64_t kRecommendedMemoryKb = 3584ull * 1024;
constexpr std::uint64_t kRequiredMemoryKb = 1792ull * 1024;

std::string text(const ptree& instance, const std::string& key) {
  return instance.get<std::string>(ptree::path_type(key, '\0'), "");
}

// The instances named `node` in the section `section` of the report.
std::vector<const ptree*> instances(const ptree& report, const std::string& section,
                                    const std::string& node) {
  std::vector<const ptree*> found;
  const auto sectionTree = report.get_child_optional(ptree::path_type("Report/" + section, '/'));
  if (!sectionTree) return found;
  for (const auto& [name, child] : *sectionTree) {
    if (name == node) found.push_back(&child);
  }
  return found;
}

DeviceVerdict describe(const ptree& instance, const std::string& descriptionKey,
                       const std::string& captionKey, const std::string& type) {
  DeviceVerdict device;
  device.description = text(instance, descriptionKey);
  device.caption = text(instance, captionKey);
  device.type = type;
  return device;
}

DeviceVerdict judgeProcessor(const ptree& cpu) {
  DeviceVerdict device = describe(cpu, "Name", "Caption", "Processor");
  const std::string width = text(cpu, "CpuWidth");
  const std::string virtualisation = text(cpu, "VmxSupport");
  if (width == "32") {
    device.verdict = Verdict::notCompatible;
    device.note = "A 64-bit processor is required.";
  } else if (virtualisation == "0") {
    device.verdict = Verdict::notCompatible;
    device.note = "Hardware virtualisation is required.";
  } else if (width != "64" || virtualisation != "1") {
    device.verdict = Verdict::undetermined;
    device.note = "The processor's width or virtualisation support was not reported.";
  }
  return device;
}

DeviceVerdict judgeMemory(const ptree* operatingSystem) {
  DeviceVerdict device;
  device.description = "Installed memory";
  device.type = "Memory";
  const std::string kilobytes =
      operatingSystem ? text(*operatingSystem, "TotalVisibleMemorySize") : std::string();
  std::uint64_t size = 0;
  const auto [end, error] =
      std::from_chars(kilobytes.data(), kilobytes.data() + kilobytes.size(), size);
  if (kilobytes.empty() || error != std::errc() || end != kilobytes.data() + kilobytes.size()) {
    device.verdict = Verdict::undetermined;
    device.note = "The memory size was not reported.";
    return device;
  }
  device.caption = std::to_string(size / 1024) + " MB";
  if (size < kRequiredMemoryKb) {
    device.verdict = Verdict::notCompatible;
    device.note = "At least 2 GB of memory is required.";
  } else if (size < kRecommendedMemoryKb) {
    device.verdict = Verdict::compatibleWithRemark;
    device.note = "4 GB of memory or more is recommended.";
  }
  return device;
}

// Display, network and audio devices: judged by the PCI vendor; USB devices are passed through.
DeviceVerdict judgeByVendor(const ptree& instance, const std::string& descriptionKey,
                            const std::string& type) {
  DeviceVerdict device = describe(instance, descriptionKey, "Name", type);
  if (device.description.empty()) device.description = text(instance, "Name");
  const std::string deviceId = text(instance, "PNPDeviceID");
  const std::string vendor = boost::algorithm::to_lower_copy(text(instance, "Vendor_Id"));
  if (boost::algorithm::starts_with(deviceId, "USB\\")) {
    device.note = "Passed through to Veltrane as a USB device.";
  } else if (vendor.empty()) {
    device.verdict = Verdict::undetermined;
    device.note = "No PCI vendor id was reported.";
  } else if (kSupportedPciVendors.count(vendor) == 0) {
    device.verdict = Verdict::undetermined;
    const std::string vendorName = text(instance, "Vendor_Name");
    device.note = "Devices of vendor " + (vendorName.empty() ? vendor : vendorName) + " (" +
                  vendor + ") have not been tested.";
  }
  return device;
}

DeviceVerdict judgeMonitor(const ptree& monitor) {
  return describe(monitor, "Description", "Name", "Monitor");
}

DeviceVerdict judgeDisk(const ptree& drive) {
  DeviceVerdict device = describe(drive, "Description", "Caption", text(drive, "FileSystem"));
  const std::string bus = boost::algorithm::to_upper_copy(text(drive, "InterfaceType"));
  const std::string driveType = text(drive, "DriveType");
  if (bus == "IDE" || bus == "SCSI") return device;
  if (bus == "USB" || bus == "1394") {
    device.verdict = Verdict::compatibleWithRemark;
    device.note = "External drive: connect it again after the move.";
  } else if (driveType == "4") {
    device.note = "Network drive: it stays on the network.";
  } else if (driveType == "2" || driveType == "5") {
    device.note = "Removable medium.";
  } else {
    device.verdict = Verdict::undetermined;
    device.note = "The drive's bus was not reported.";
  }
  return device;
}

template <typename Judge>
SubCategoryVerdict subCategory(const std::string& tag, const std::string& displayName,
                               const std::vector<const ptree*>& found, Judge judge) {
  SubCategoryVerdict result{tag, displayName, {}};
  for (const ptree* instance : found) result.devices.push_back(judge(*instance));
  return result;
}

CategoryVerdict category(const std::string& tag, const std::string& displayName,
                         std::vector<SubCategoryVerdict> subCategories) {
  CategoryVerdict result{tag, displayName, Verdict::compatible, std::move(subCategories)};
  for (const auto& sub : result.subCategories) {
    for (const auto& device : sub.devices) result.verdict = worse(result.verdict, device.verdict);
  }
  return result;
}

void appendName(std::string& list, const std::string& name) {
  list += (list.empty() ? "" : ", ") + name;
}

std::string overallNote(const CompatibilityAssessment& assessment) {
  std::string refused;
  std::string open;
  for (const auto& c : assessment.categories) {
    if (c.verdict == Verdict::notCompatible) appendName(refused, c.displayName);
    if (c.verdict == Verdict::undetermined) appendName(open, c.displayName);
  }
  if (!refused.empty()) return "Not compatible: " + refused + ".";
  if (!open.empty()) return "Please check with support: " + open + ".";
  return "This PC can move onto Veltrane.";
}

}  // namespace

Verdict worse(Verdict left, Verdict right) { return std::max(left, right); }

CompatibilityAssessment assessReport(const ptree& report) {
  CompatibilityAssessment assessment;
  assessment.rules = kRules;
  const auto processors = instances(report, "CPU_Information", "CPU");
  const auto systems = instances(report, "OperatingSystem_Information", "OperatingSystem");

  CategoryVerdict cpu = category(
      "CPU", "Processor", {subCategory("Processor", "Processors", processors, judgeProcessor)});
  if (processors.empty()) cpu.verdict = Verdict::undetermined;
  assessment.categories.push_back(std::move(cpu));

  SubCategoryVerdict memory{
      "SDRAM", "Memory", {judgeMemory(systems.empty() ? nullptr : systems[0])}};
  assessment.categories.push_back(category("Memory", "Memory", {std::move(memory)}));

  assessment.categories.push_back(category(
      "Display", "Display",
      {subCategory("Monitor", "Monitors", instances(report, "Monitor_Information", "Monitor"),
                   judgeMonitor),
       subCategory(
           "Video", "Video adapters",
           instances(report, "VideoController_Information", "VideoController"),
           [](const ptree& video) { return judgeByVendor(video, "Description", "Video"); })}));

  assessment.categories.push_back(category(
      "Network", "Network",
      {subCategory("Ethernet", "Network adapters",
                   instances(report, "NetworkAdapter_Information", "NetworkAdapter"),
                   [](const ptree& adapter) {
                     return judgeByVendor(adapter, "Description", text(adapter, "AdapterType"));
                   })}));

  assessment.categories.push_back(category(
      "Other", "Other devices",
      {subCategory("Audio", "Audio devices",
                   instances(report, "AudioDevice_Information", "AudioDevice"),
                   [](const ptree& audio) { return judgeByVendor(audio, "ProductName", "Audio"); }),
       subCategory("Disk", "Drives", instances(report, "Disk_Information", "Drive"), judgeDisk)}));

  for (const auto& c : assessment.categories) {
    assessment.overall = worse(assessment.overall, c.verdict);
  }
  assessment.overallNote = overallNote(assessment);
  return assessment;
}
