#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "service/verdict.h"

// Which rules judged: the answer names them, so that a reader can tell the verdict of the rules
// bundled with the checker from that of rules an admin wrote.
struct RulesIdentity {
  std::string name;     // "Veltrane bundled rules"
  std::string version;  // "1.1"
  std::string date;     // "2027-01-04"
};

// A processor without hardware virtualisation is told why: the machine is a virtual machine, the
// processor is of a kind known to have it (so the firmware, or a hypervisor, keeps it off), or
// the processor cannot have it. An empty note falls back to `noVirtualisationNote`.
struct ProcessorRules {
  unsigned requiredWidth = 64;  // bits
  bool virtualisationRequired = true;
  std::vector<std::string> virtualisationKnown;  // parts of processor names, lower-case
  std::string tooNarrowNote;
  std::string noVirtualisationNote;
  std::string virtualisationOffNote;
  std::string virtualMachineNote;  // "{hypervisor}" stands for what the evidence names
  std::string notReportedNote;
};

// A fact of the report that shows the machine to be a virtual machine: the value of `property`
// in an instance of `section` is `text` (`whole`) or holds it, in any case.
struct VirtualMachineEvidence {
  std::string section;
  std::string property;
  std::string text;  // lower-case
  bool whole = false;
  std::string hypervisor;  // e.g. "QEMU/KVM"
};

// Devices that are software, not hardware (WAN miniports, virtual switches, Linux bridges): they
// are listed with `note`, never judged; a category with no hardware left to judge shows
// `nothingToJudge` as its wording.
struct SoftwareDevices {
  std::vector<std::string> instanceIdPrefixes;  // upper-case, e.g. "ROOT\\"
  std::string note;
  std::string nothingToJudge;
};

// Sizes in KiB, as the report's TotalVisibleMemorySize gives them; in the notes "{installed}"
// stands for the visible size in GB.
struct MemoryRules {
  std::uint64_t requiredKb = 0;
  std::uint64_t recommendedKb = 0;
  std::string belowRequiredNote;
  std::string belowRecommendedNote;
  std::string notReportedNote;
};

// Video, network and audio devices are judged by their PCI vendor.
struct DeviceClassRules {
  std::set<std::string> supportedVendors;  // four lower-case hex digits
};

struct DeviceNotes {
  std::string usb;
  std::string noVendor;
  // "{vendor}", "{id}" and "{device}" stand for the vendor's name, its id and the device's
  // description.
  std::string untestedVendor;
};

struct DriveOutcome {
  Verdict verdict = Verdict::compatible;
  std::string note;
};

// A drive is judged by its bus first, then by its drive type, else by `otherwise`.
struct DriveRules {
  std::map<std::string, DriveOutcome> buses;       // upper-case interface type
  std::map<std::string, DriveOutcome> driveTypes;  // DriveType code
  DriveOutcome otherwise;
};

// "{categories}" stands for the display names of the categories concerned.
struct OverallNotes {
  std::string notCompatible;
  std::string undetermined;
  std::string compatibleWithNotes;  // empty: `compatible`
  std::string compatible;
};

struct RulesLink {
  std::string url;
  std::string text;
};

// What the service judges reports by, as a rules file gives it.
struct CompatibilityRules {
  RulesIdentity identity;
  ProcessorRules processor;
  MemoryRules memory;
  DeviceClassRules video;
  DeviceClassRules network;
  DeviceClassRules audio;
  DeviceNotes deviceNotes;
  SoftwareDevices software;
  std::vector<VirtualMachineEvidence> virtualMachine;
  DriveRules drives;
  OverallNotes overall;
  std::vector<RulesLink> links;
};
