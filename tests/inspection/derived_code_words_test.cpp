/*
 * Builds a made-up machine as XML, collects one class from it and lets addCacheType or
 * addAudioFacts add entries to the collected instances, then compares those entries. collect()
 * ties this together: it turns the rows into a snapshot, passes the function under test to the
 * collector as its task and keeps what the task returned. valuesOf() then reads one key across the
 * instances. An absent entry and an empty one are different results throughout.
 */
#include <optional>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/derived_device_facts.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

using boost::placeholders::_1;
using Names = std::vector<std::string>;

const std::string kData = RVB_TEST_DATA "/ids/";

// One class of string properties; each row gives the values of `properties` in order, an
// absent value ("<null>") left null.
std::string machineXml(const std::string& className, const Names& properties,
                       const std::vector<Names>& rows) {
  // Text goes in as it is, so callers must write ampersands in their values in escaped form.
  std::string xml = "<machine><class name=\"" + className + "\">";
  for (const auto& property : properties) {
    xml += "<property name=\"" + property + "\" type=\"string\"/>";
  }
  for (const auto& row : rows) {
    xml += "<instance>";
    for (std::size_t index = 0; index < row.size(); ++index) {
      // Leaving the value element out makes the property null, while an empty string still writes
      // an empty element.
      if (row[index] == "<null>") continue;
      xml += "<value name=\"" + properties[index] + "\">" + row[index] + "</value>";
    }
    xml += "</instance>";
  }
  return xml + "</class></machine>";
}

// The collector is kept because the results are read from it after the snapshot is gone. The flag
// stays false if the task does not run.
struct Collected {
  bool returned = false;
  boost::shared_ptr<SystemInformationViaWmi> collector;
};

Collected collect(const std::string& className, const Names& properties,
                  const std::vector<Names>& rows,
                  const boost::function<bool(boost::shared_ptr<SystemInformationViaWmi>)>& task) {
  ScopedSnapshot machine(SnapshotProvider::fromXml(machineXml(className, properties, rows)));
  Collected collected;
  collected.collector = makeWmiCollector("Section_Information", "Node", className,
                                         boost::make_shared<Names>(properties),
                                         [&](boost::shared_ptr<SystemInformationViaWmi> self) {
                                           // Written through a reference to the local above, so
                                           // the task has to run before this function returns, as
                                           // it does within collect().
                                           collected.returned = task(self);
                                           return collected.returned;
                                         });
  // Expected for rows where the task returns false as well: that result does not make the
  // collection fail.
  EXPECT_TRUE(collected.collector->collect());
  return collected;
}

// The value of `key` in every instance; nullopt where the instance has no such entry.
std::vector<std::optional<std::string>> valuesOf(const Collected& collected,
                                                 const std::string& key) {
  std::vector<std::optional<std::string>> values;
  for (const auto& instance : *collected.collector->results()) {
    const auto found = instance->find(key);
    if (found == instance->end()) {
      values.push_back(std::nullopt);
    } else {
      EXPECT_EQ(found->second.error, "");
      // A null property arrives here as an empty text, not as nullopt.
      values.push_back(found->second.value);
    }
  }
  return values;
}

struct CacheCase {
  const char* level;
  std::optional<std::string> cacheType;  // nullopt: left without the entry
};

// The whole text must be an integer that fits: +5 and 05 count as 5, while spaces, trailing
// letters and 99999999999, which is beyond 32 bits, leave the instance without the entry. Integers
// outside 1 to 6 give Not Found, as 7 does.
const CacheCase kCacheCases[] = {
    {"1", "Other"},        {"2", "Unknown"},     {"3", "L1"},
    {"4", "L2"},           {"5", "L3"},          {"6", "Not Applicable"},
    {"7", "Not Found"},    {"0", "Not Found"},   {"-3", "Not Found"},
    {"+5", "L3"},          {"05", "L3"},         {"99999999999", std::nullopt},
    {" 5", std::nullopt},  {"5 ", std::nullopt}, {"5x", std::nullopt},
    {"0x5", std::nullopt}, {"", std::nullopt},   {"<null>", std::nullopt},
};

TEST(AddCacheType, SetsTheWordOfEveryWholeLevel) {
  for (const CacheCase& c : kCacheCases) {
    SCOPED_TRACE(std::string("Level '") + c.level + "'");
    // The good levels on both sides show that a bad one in the middle does not stop the instances
    // around it.
    const Collected collected =
        collect("Win32_CacheMemory", {"Level"}, {{"3"}, {c.level}, {"5"}}, &addCacheType);
    EXPECT_EQ(valuesOf(collected, "Cache_Type"),
              (std::vector<std::optional<std::string>>{"L1", c.cacheType, "L3"}));
    // One bad level makes the whole task return false, though the other instances got their words.
    EXPECT_EQ(collected.returned, c.cacheType.has_value());
  }
}

TEST(AddCacheType, ReplacesAnEarlierValueAndSkipsInstancesWithoutLevel) {
  const Collected collected = collect("Win32_CacheMemory", {"Level", "Cache_Type"},
                                      {{"4", "from the class"}, {"<null>", "kept"}}, &addCacheType);
  EXPECT_EQ(valuesOf(collected, "Cache_Type"),
            (std::vector<std::optional<std::string>>{"L2", "kept"}));
  EXPECT_FALSE(collected.returned);  // the null Level is an empty text, not an integer

  // Here the class has no Level property at all, which is no failure, while a null Level is one.
  const Collected withoutLevel =
      collect("Win32_CacheMemory", {"Purpose"}, {{"L1 Cache"}}, &addCacheType);
  EXPECT_EQ(valuesOf(withoutLevel, "Cache_Type"),
            (std::vector<std::optional<std::string>>{std::nullopt}));
  EXPECT_TRUE(withoutLevel.returned);
}

struct StatusCase {
  const char* statusInfo;
  std::optional<std::string> text;
};

// Read more loosely than the cache level: leading spaces and trailing text are allowed, so 3
// devices counts as 3. Numbers outside 1 to 5 add no entry, not even a fallback word.
const StatusCase kStatusCases[] = {
    {"1", "Other"},          {"2", "Unknown"},     {"3", "Enabled"},    {"4", "Disabled"},
    {"5", "Not Applicable"}, {"0", std::nullopt},  {"6", std::nullopt}, {"9", std::nullopt},
    {"-4", std::nullopt},    {" 4", "Disabled"},   {"+3", "Enabled"},   {"3 devices", "Enabled"},
    {"04", "Disabled"},      {"x3", std::nullopt}, {"", std::nullopt},  {"<null>", std::nullopt},
};

class AddAudioFactsTest : public ::testing::Test {
 protected:
  boost::shared_ptr<PciIdResolver> pci_ =
      boost::make_shared<PciIdResolver>(kData + "device_pciids.xml");
  boost::shared_ptr<UsbIdResolver> usb_ =
      boost::make_shared<UsbIdResolver>(kData + "device_usbids.xml");
};

TEST_F(AddAudioFactsTest, InsertsTheWordOfStatusCodesOneToFive) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(std::string("StatusInfo '") + c.statusInfo + "'");
    // The null PNPDeviceID identifies no device, so the row tests the status alone.
    const Collected collected =
        collect("Win32_SoundDevice", {"PNPDeviceID", "StatusInfo"}, {{"<null>", c.statusInfo}},
                boost::bind(&addAudioFacts, _1, pci_, usb_));
    EXPECT_EQ(valuesOf(collected, "StatusInfoText"),
              (std::vector<std::optional<std::string>>{c.text}));
    // True for unusable codes too, unlike addCacheType.
    EXPECT_TRUE(collected.returned);
  }
}

TEST_F(AddAudioFactsTest, NamesPciUsbAndAudioFunctionsAlike) {
  // One row for each kind of device id: PCI, USB, an audio codec and a ROOT id without vendor or
  // device number. The escaped ampersands become plain ones when the snapshot's XML is parsed.
  const Collected collected = collect(
      "Win32_SoundDevice", {"PNPDeviceID", "StatusInfo", "StatusInfoText"},
      {{R"(PCI\VEN_8086&amp;DEV_1E20&amp;SUBSYS_21FA17AA&amp;REV_04\3&amp;1&amp;0&amp;D8)", "3",
        "<null>"},
       {R"(USB\VID_046D&amp;PID_0A44&amp;MI_00\7&amp;1&amp;0&amp;0000)", "3", "from the class"},
       {R"(HDAUDIO\FUNC_01&amp;VEN_10EC&amp;DEV_0269&amp;SUBSYS_17AA21FA&amp;REV_1002\4&amp;1)",
        "<null>", "<null>"},
       {R"(ROOT\LEGACY_BEEP\0000)", "2", "<null>"}},
      boost::bind(&addAudioFacts, _1, pci_, usb_));
  EXPECT_TRUE(collected.returned);
  // The codec's vendor is found like the others, and the ROOT row gets no entry, not even a
  // fallback.
  EXPECT_EQ(
      valuesOf(collected, "Vendor_Name"),
      (std::vector<std::optional<std::string>>{"Intel Corporation", "Logitech, Inc.",
                                               "Realtek Semiconductor Co., Ltd.", std::nullopt}));
  // The codec's device number is its own, not a PCI device's, so it names nothing.
  EXPECT_EQ(valuesOf(collected, "Device_Name"),
            (std::vector<std::optional<std::string>>{
                "7 Series/C216 Chipset Family High Definition Audio Controller", "Headset H390",
                "Unknown Device", std::nullopt}));
  // The USB id has no subsystem part and so gets no entry, while the codec has one that is not
  // found and gets the fallback.
  EXPECT_EQ(valuesOf(collected, "SubSystem_Name"),
            (std::vector<std::optional<std::string>>{"ThinkPad T430 audio", std::nullopt,
                                                     "Unknown SubSystem", std::nullopt}));
  // The class's own StatusInfoText, null included, is never overwritten.
  EXPECT_EQ(valuesOf(collected, "StatusInfoText"),
            (std::vector<std::optional<std::string>>{"", "from the class", "", ""}));
}

}  // namespace
