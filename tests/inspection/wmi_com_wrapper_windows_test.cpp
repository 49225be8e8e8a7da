// The WMI wrapper on the system's own WMI (Windows, or Wine's under Wine), whose value types and
// failures the stand-in imitates.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/collected_results.h"
#include "inspection/wmi_com_wrapper.h"

namespace {

// The instances of `query`, each property read by the wrapper.
ResultList read(WmiComWrapper& wrapper, const std::string& query,
                const std::vector<std::string>& names) {
  auto results = boost::make_shared<ResultList>();
  wrapper.executeQuery(query);
  wrapper.readResults(names, results);
  return *results;
}

bool isDecimal(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST(WmiComWrapperOnSystemWmi, GivesEachKindOfValueItsText) {
  struct Case {
    const char* name;
    const char* className;
    const char* property;
    bool (*expected)(const std::string&);
  };
  const Case cases[] = {
      // WMI hands these over in a VT_I4.
      {"uint16", "Win32_Processor", "Architecture", isDecimal},
      {"uint32", "Win32_Processor", "NumberOfCores", isDecimal},
      // And this as a BSTR of decimal digits.
      {"uint64", "Win32_LogicalDisk", "Size", isDecimal},
      {"string", "Win32_OperatingSystem", "Caption",
       [](const std::string& text) { return !text.empty(); }},
      {"boolean", "Win32_NetworkAdapterConfiguration", "IPEnabled",
       [](const std::string& text) { return text == "-1" || text == "0"; }},
      {"datetime", "Win32_BIOS", "ReleaseDate",
       [](const std::string& text) {
         return text.size() == 25 && isDecimal(text.substr(0, 14)) && text[14] == '.';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WmiComWrapper wrapper;
    const ResultList instances =
        read(wrapper, std::string("Select ") + c.property + " From " + c.className, {c.property});
    ASSERT_FALSE(instances.empty());
    for (const auto& instance : instances) {
      const WMIValues& value = instance->at(c.property);
      EXPECT_EQ(value.error, "");
      EXPECT_TRUE(c.expected(value.value)) << value.value;
    }
  }
}

TEST(WmiComWrapperOnSystemWmi, APropertyTheClassLacksIsNotFoundAndTheOthersAreRead) {
  WmiComWrapper wrapper;
  const ResultList instances =
      read(wrapper, "Select Name From Win32_OperatingSystem", {"Name", "NoSuchProperty"});
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_NE(instances.front()->at("Name").value, "");
  EXPECT_EQ(instances.front()->at("NoSuchProperty").value, "");
  EXPECT_EQ(instances.front()->at("NoSuchProperty").error,
            "WmiComWrapperException caught.  Error is [WMI Property was NOT FOUND  "
            "[NoSuchProperty] from object returned from the Enumerator. [0x80041002]]");
}

// Windows refuses the query (0x80041010); Wine's WMI answers it with no objects. Either way the
// section stays without instances.
TEST(WmiComWrapperOnSystemWmi, AClassTheSystemLacksGivesNoInstances) {
  const std::string query = "Select Name From Win32_NoSuchClass";
  WmiComWrapper wrapper;
  try {
    EXPECT_TRUE(read(wrapper, query, {"Name"}).empty());
  } catch (const WmiComWrapperException& error) {
    EXPECT_STREQ(error.what(),
                 ("Failed Executing query [" + query + "] against WMI Service").c_str());
  }
}

// Security is set once per process: the second wrapper is told it is too late and connects.
TEST(WmiComWrapperOnSystemWmi, WrappersAliveTogetherEachConnect) {
  WmiComWrapper outer;
  WmiComWrapper inner;
  EXPECT_FALSE(read(inner, "Select Name From Win32_Processor", {"Name"}).empty());
  EXPECT_FALSE(read(outer, "Select Name From Win32_BIOS", {"Name"}).empty());
}

}  // namespace
