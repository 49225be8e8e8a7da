/*
 * Turns numeric codes in collected instances into words: StatusInfo into StatusInfoText, Level
 * into Cache_Type. The two functions treat odd input differently: addAudioFacts parses leniently
 * and adds nothing for a code it does not know, while addCacheType demands a whole integer and
 * writes a fallback word for an unknown one.
 */
#include <cstdlib>
#include <map>
#include <string>

#include <boost/lexical_cast.hpp>

#include "inspection/derived_device_facts.h"

namespace {

const std::map<long, std::string> kStatusInfoWords = {
    {1, "Other"}, {2, "Unknown"}, {3, "Enabled"}, {4, "Disabled"}, {5, "Not Applicable"}};

const std::map<int, std::string> kCacheLevelWords = {
    {1, "Other"}, {2, "Unknown"}, {3, "L1"}, {4, "L2"}, {5, "L3"}, {6, "Not Applicable"}};

constexpr const char* kCacheLevelNotFound = "Not Found";

// Leading blanks, an optional sign, the digits up to the first other character; 0 without
// digits.
long leadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

bool addAudioFacts(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                   const boost::shared_ptr<PciIdResolver>& pciResolver,
                   const boost::shared_ptr<UsbIdResolver>& usbResolver) {
  // Both steps run before their results are combined, so a false from the PCI step does not skip
  // the USB step.
  const bool pciNamed = addPciNames(collector, pciResolver);
  const bool usbNamed = addUsbNames(collector, usbResolver);
  for (const auto& instance : *collector->results()) {
    const auto status = instance->find("StatusInfo");
    if (status == instance->end() || status->second.value.empty()) continue;
    // Text without digits gives 0, which the table lacks, so nothing is inserted; "3 x" still
    // counts as 3.
    const auto word = kStatusInfoWords.find(leadingInteger(status->second.value));
    if (word != kStatusInfoWords.end()) instance->insert({"StatusInfoText", {word->second, ""}});
  }
  return pciNamed && usbNamed;
}

bool addCacheType(const boost::shared_ptr<SystemInformationViaWmi>& collector) {
  bool allConverted = true;
  for (const auto& instance : *collector->results()) {
    const auto level = instance->find("Level");
    if (level == instance->end()) continue;
    int code = 0;
    // "3x" or an empty value fails here: the instance gets no Cache_Type, but the rest are still
    // converted.
    if (!boost::conversion::try_lexical_convert(level->second.value, code)) {
      allConverted = false;
      continue;
    }
    // Code 3 gives "L1"; code 9 gives kCacheLevelNotFound and does not make the result false.
    const auto word = kCacheLevelWords.find(code);
    (*instance)["Cache_Type"].value =
        word == kCacheLevelWords.end() ? kCacheLevelNotFound : word->second;
  }
  return allConverted;
}
