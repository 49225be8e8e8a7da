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
  std::string version;  // "1.0"
  std::string date;     // "2026-12-18"
};

struct ProcessorRules {
  unsigned requiredWidth = 64;  // bits
  bool virtualisationRequired = true;
  std::string tooNarrowNote;
  std::string noVirtualisationNote;
  std::string notReportedNote;
};

// Sizes in KiB, as the report's TotalVisibleMemorySize gives them.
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
  std::string untestedVendor;  // "{vendor}" and "{id}" stand for the vendor's name and id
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
  DriveRules drives;
  OverallNotes overall;
  std::vector<RulesLink> links;
};
