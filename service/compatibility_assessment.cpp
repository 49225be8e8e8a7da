#include "service/compatibility_assessment.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/property_tree/ptree.hpp>

namespace {

using boost::property_tree::ptree;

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

// The whole decimal number `digits`, or nullopt.
std::optional<std::uint64_t> number(const std::string& digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

std::string replaced(std::string note, const std::string& placeholder, const std::string& value) {
  boost::algorithm::replace_all(note, placeholder, value);
  return note;
}

bool holds(const std::string& value, const VirtualMachineEvidence& evidence) {
  const std::string lower = boost::algorithm::to_lower_copy(value);
  return evidence.whole ? lower == evidence.text : lower.find(evidence.text) != std::string::npos;
}

// The hypervisor named by the first evidence the report shows, or nullopt for a machine that
// shows none.
std::optional<std::string> hypervisorOf(const ptree& report,
                                        const std::vector<VirtualMachineEvidence>& evidence) {
  for (const VirtualMachineEvidence& fact : evidence) {
    const auto section = report.get_child_optional(ptree::path_type("Report/" + fact.section, '/'));
    if (!section) continue;
    for (const auto& [name, instance] : *section) {
      if (name != "<xmlattr>" && holds(text(instance, fact.property), fact)) {
        return fact.hypervisor;
      }
    }
  }
  return std::nullopt;
}

bool knownToHaveVirtualisation(const std::string& processorName, const ProcessorRules& rules) {
  const std::string lower = boost::algorithm::to_lower_copy(processorName);
  for (const std::string& part : rules.virtualisationKnown) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

// Why a processor lacks hardware virtualisation, in the terms of what the user can do about it.
std::string noVirtualisationNote(const std::string& processorName,
                                 const std::optional<std::string>& hypervisor,
                                 const ProcessorRules& rules) {
  if (hypervisor && !rules.virtualMachineNote.empty()) {
    return replaced(rules.virtualMachineNote, "{hypervisor}", *hypervisor);
  }
  if (knownToHaveVirtualisation(processorName, rules) && !rules.virtualisationOffNote.empty()) {
    return rules.virtualisationOffNote;
  }
  return rules.noVirtualisationNote;
}

DeviceVerdict judgeProcessor(const ptree& cpu, const ProcessorRules& rules,
                             const std::optional<std::string>& hypervisor) {
  DeviceVerdict device = describe(cpu, "Name", "Caption", "Processor");
  const auto width = number(text(cpu, "CpuWidth"));
  const std::string virtualisation = text(cpu, "VmxSupport");
  const bool virtualisationKnown = virtualisation == "1" || !rules.virtualisationRequired;
  if (width && *width < rules.requiredWidth) {
    device.verdict = Verdict::notCompatible;
    device.note = rules.tooNarrowNote;
  } else if (rules.virtualisationRequired && virtualisation == "0") {
    device.verdict = Verdict::notCompatible;
    device.note = noVirtualisationNote(device.description, hypervisor, rules);
  } else if (!width || !virtualisationKnown) {
    device.verdict = Verdict::undetermined;
    device.note = rules.notReportedNote;
  }
  return device;
}

// KiB as GB with one decimal, "3.9 GB".
std::string gigabytes(std::uint64_t kb) {
  constexpr std::uint64_t kKbPerGb = 1024 * 1024;
  const std::uint64_t tenths = (kb * 10 + kKbPerGb / 2) / kKbPerGb;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

DeviceVerdict judgeMemory(const ptree* operatingSystem, const MemoryRules& rules) {
  DeviceVerdict device;
  device.description = "Installed memory";
  device.type = "Memory";
  const auto size =
      number(operatingSystem ? text(*operatingSystem, "TotalVisibleMemorySize") : std::string());
  if (!size) {
    device.verdict = Verdict::undetermined;
    device.note = rules.notReportedNote;
    return device;
  }
  device.caption = std::to_string(*size / 1024) + " MB";
  if (*size < rules.requiredKb) {
    device.verdict = Verdict::notCompatible;
    device.note = replaced(rules.belowRequiredNote, "{installed}", gigabytes(*size));
  } else if (*size < rules.recommendedKb) {
    device.verdict = Verdict::compatibleWithRemark;
    device.note = replaced(rules.belowRecommendedNote, "{installed}", gigabytes(*size));
  }
  return device;
}

bool isSoftware(const std::string& instanceId, const SoftwareDevices& software) {
  const std::string upper = boost::algorithm::to_upper_copy(instanceId);
  for (const std::string& prefix : software.instanceIdPrefixes) {
    if (boost::algorithm::starts_with(upper, prefix)) return true;
  }
  return false;
}

// Display, network and audio devices: judged by the PCI vendor; USB devices are passed through,
// software is listed and not judged.
DeviceVerdict judgeByVendor(const ptree& instance, const std::string& descriptionKey,
                            const std::string& type, const DeviceClassRules& rules,
                            const DeviceNotes& notes, const SoftwareDevices& software) {
  DeviceVerdict device = describe(instance, descriptionKey, "Name", type);
  if (device.description.empty()) device.description = text(instance, "Name");
  const std::string deviceId = text(instance, "PNPDeviceID");
  const std::string vendor = boost::algorithm::to_lower_copy(text(instance, "Vendor_Id"));
  if (isSoftware(deviceId, software)) {
    device.judged = false;
    device.note = software.note;
  } else if (boost::algorithm::starts_with(deviceId, "USB\\")) {
    device.note = notes.usb;
  } else if (vendor.empty()) {
    device.verdict = Verdict::undetermined;
    device.note = notes.noVendor;
  } else if (rules.supportedVendors.count(vendor) == 0) {
    device.verdict = Verdict::undetermined;
    const std::string vendorName = text(instance, "Vendor_Name");
    device.note = replaced(replaced(replaced(notes.untestedVendor, "{vendor}",
                                             vendorName.empty() ? vendor : vendorName),
                                    "{id}", vendor),
                           "{device}", device.description);
  }
  return device;
}

DeviceVerdict judgeMonitor(const ptree& monitor) {
  return describe(monitor, "Description", "Name", "Monitor");
}

DeviceVerdict judgeDisk(const ptree& drive, const DriveRules& rules) {
  DeviceVerdict device = describe(drive, "Description", "Caption", text(drive, "FileSystem"));
  const DriveOutcome* outcome = &rules.otherwise;
  const auto bus = rules.buses.find(boost::algorithm::to_upper_copy(text(drive, "InterfaceType")));
  const auto driveType = rules.driveTypes.find(text(drive, "DriveType"));
  if (bus != rules.buses.end()) {
    outcome = &bus->second;
  } else if (driveType != rules.driveTypes.end()) {
    outcome = &driveType->second;
  }
  device.verdict = outcome->verdict;
  device.note = outcome->note;
  return device;
}

template <typename Judge>
SubCategoryVerdict subCategory(const std::string& tag, const std::string& displayName,
                               const std::vector<const ptree*>& found, Judge judge) {
  SubCategoryVerdict result{tag, displayName, {}};
  for (const ptree* instance : found) result.devices.push_back(judge(*instance));
  return result;
}

// A category takes the worst verdict of its hardware; one with none says so in its wording,
// `nothingToJudge`.
CategoryVerdict category(const std::string& tag, const std::string& displayName,
                         std::vector<SubCategoryVerdict> subCategories,
                         const std::string& nothingToJudge = "") {
  CategoryVerdict result{tag, displayName, Verdict::compatible, "", std::move(subCategories)};
  bool judged = false;
  for (const auto& sub : result.subCategories) {
    for (const auto& device : sub.devices) {
      result.verdict = worse(result.verdict, device.verdict);
      judged = judged || device.judged;
    }
  }
  if (!judged) result.wording = nothingToJudge;
  return result;
}

void appendName(std::string& list, const std::string& name) {
  list += (list.empty() ? "" : ", ") + name;
}

// The note names the categories that decided the overall verdict.
std::string overallNote(const CompatibilityAssessment& assessment, const OverallNotes& notes) {
  std::string refused;
  std::string open;
  std::string remarked;
  for (const auto& c : assessment.categories) {
    if (c.verdict == Verdict::notCompatible) appendName(refused, c.displayName);
    if (c.verdict == Verdict::undetermined) appendName(open, c.displayName);
    if (c.verdict == Verdict::compatibleWithRemark) appendName(remarked, c.displayName);
  }
  if (!refused.empty()) return replaced(notes.notCompatible, "{categories}", refused);
  if (!open.empty()) return replaced(notes.undetermined, "{categories}", open);
  if (!remarked.empty() && !notes.compatibleWithNotes.empty()) {
    return replaced(notes.compatibleWithNotes, "{categories}", remarked);
  }
  return notes.compatible;
}

}  // namespace

CompatibilityAssessment assessReport(const ptree& report, const CompatibilityRules& rules) {
  CompatibilityAssessment assessment;
  assessment.rules = rules.identity;
  assessment.links = rules.links;
  const auto processors = instances(report, "CPU_Information", "CPU");
  const auto systems = instances(report, "OperatingSystem_Information", "OperatingSystem");
  const auto hypervisor = hypervisorOf(report, rules.virtualMachine);

  CategoryVerdict cpu =
      category("CPU", "Processor",
               {subCategory("Processor", "Processors", processors, [&](const ptree& cpu) {
                 return judgeProcessor(cpu, rules.processor, hypervisor);
               })});
  if (processors.empty()) cpu.verdict = Verdict::undetermined;
  assessment.categories.push_back(std::move(cpu));

  SubCategoryVerdict memory{
      "SDRAM", "Memory", {judgeMemory(systems.empty() ? nullptr : systems[0], rules.memory)}};
  assessment.categories.push_back(category("Memory", "Memory", {std::move(memory)}));

  assessment.categories.push_back(
      category("Display", "Display",
               {subCategory("Monitor", "Monitors",
                            instances(report, "Monitor_Information", "Monitor"), judgeMonitor),
                subCategory("Video", "Video adapters",
                            instances(report, "VideoController_Information", "VideoController"),
                            [&](const ptree& video) {
                              return judgeByVendor(video, "Description", "Video", rules.video,
                                                   rules.deviceNotes, rules.software);
                            })},
               rules.software.nothingToJudge));

  assessment.categories.push_back(category(
      "Network", "Network",
      {subCategory("Ethernet", "Network adapters",
                   instances(report, "NetworkAdapter_Information", "NetworkAdapter"),
                   [&](const ptree& adapter) {
                     return judgeByVendor(adapter, "Description", text(adapter, "AdapterType"),
                                          rules.network, rules.deviceNotes, rules.software);
                   })},
      rules.software.nothingToJudge));

  assessment.categories.push_back(
      category("Other", "Other devices",
               {subCategory("Audio", "Audio devices",
                            instances(report, "AudioDevice_Information", "AudioDevice"),
                            [&](const ptree& audio) {
                              return judgeByVendor(audio, "ProductName", "Audio", rules.audio,
                                                   rules.deviceNotes, rules.software);
                            }),
                subCategory("Disk", "Drives", instances(report, "Disk_Information", "Drive"),
                            [&](const ptree& drive) { return judgeDisk(drive, rules.drives); })},
               rules.software.nothingToJudge));

  for (const auto& c : assessment.categories) {
    assessment.overall = worse(assessment.overall, c.verdict);
  }
  assessment.overallNote = overallNote(assessment, rules.overall);
  return assessment;
}
