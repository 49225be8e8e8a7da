/*
 * A small collector with fixed instances exercises what the base class offers its subclasses: the
 * result list, the error instance, the lock and the printing. Its collect() takes the lock, swaps
 * in a new list, fills it and, on failure, appends an error instance behind what was already read.
 * The tests check that callers who kept an earlier list are not disturbed, and that printing
 * follows the requested names instead of the map.
 */
#include "inspection/system_information_collector.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <gtest/gtest.h>

namespace {

using Instances = std::vector<PropertyMap>;

// Collects a fixed list of instances; a non-empty failure ends the collection with it.
class FixedCollector : public SystemInformationCollector {
 public:
  // An empty failure text means success, so a failing collection needs a non-empty message.
  FixedCollector(Instances instances, std::string failure = {})
      : SystemInformationCollector("CPU_Information", "CPU"),
        instances_(std::move(instances)),
        failure_(std::move(failure)) {}

  bool collect() override {
    // Held until return, so the list is replaced and filled as one step. A caller must not already
    // hold the lock, because boost::mutex is not recursive.
    boost::lock_guard<boost::mutex> guard(lock());
    resetResults();
    for (const auto& instance : instances_) {
      // Each instance is copied, so a second collect() can fill its new list from the same source.
      results()->push_back(boost::make_shared<PropertyMap>(instance));
    }
    if (!failure_.empty()) {
      appendErrorInstance(failure_);
      return false;
    }
    return true;
  }

  void print() override { printInstances(std::cout, {}); }

  // Sends the shared printing code to a string with the given names. It takes no lock itself.
  std::string printed(const std::vector<std::string>& propertyNames) {
    std::ostringstream out;
    printInstances(out, propertyNames);
    return out.str();
  }

 private:
  Instances instances_;
  std::string failure_;
};

PropertyMap instance(std::initializer_list<std::pair<const std::string, WMIValues>> entries) {
  return PropertyMap(entries);
}

std::vector<std::string> keysOf(const PropertyMap& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// Uppercase letters sort before lowercase ones in byte order. So "SMBIOSBIOSVersion" precedes
// "SerialNumber", as 'M' is below 'e', and "caption" comes last although it would be first if case
// were ignored.
TEST(CollectedResults, PropertyNamesIterateInByteOrder) {
  const PropertyMap map = instance({{"Version", {}},
                                    {"SerialNumber", {}},
                                    {"Vendor_Id", {}},
                                    {"SMBIOSBIOSVersion", {}},
                                    {"caption", {}}});
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"SMBIOSBIOSVersion", "SerialNumber", "Vendor_Id",
                                                   "Version", "caption"}));
}

TEST(SystemInformationCollector, StartsWithNamesAndAnEmptyList) {
  FixedCollector collector({});
  EXPECT_EQ(collector.sectionName(), "CPU_Information");
  EXPECT_EQ(collector.nodeName(), "CPU");
  // The list exists before any collection, so callers can read results() without a null check.
  ASSERT_TRUE(collector.results());
  EXPECT_TRUE(collector.results()->empty());
}

TEST(SystemInformationCollector, NoInstancesLeavesAnEmptyListAndSucceeds) {
  FixedCollector collector({});
  EXPECT_TRUE(collector.collect());
  EXPECT_TRUE(collector.results()->empty());
}

// The instance read before the failure survives, and the added one has a single entry: the node
// name as key, an empty value and the message as error.
TEST(SystemInformationCollector, FailureAppendsOneErrorInstanceAfterTheInstancesRead) {
  FixedCollector collector({instance({{"Name", {"first", ""}}})}, "Failed connecting [0x80041003]");
  EXPECT_FALSE(collector.collect());

  const ResultList& results = *collector.results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->at("Name").value, "first");
  const PropertyMap& error = *results[1];
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(error.begin()->first, "CPU");
  EXPECT_EQ(error.begin()->second.value, "");
  EXPECT_EQ(error.begin()->second.error, "Failed connecting [0x80041003]");
}

TEST(SystemInformationCollector, SecondCollectReplacesTheListAndLeavesTheOldOneToItsHolder) {
  FixedCollector collector({instance({{"Name", {"only", ""}}})});
  ASSERT_TRUE(collector.collect());
  // Keeps the first list alive through shared ownership, so it can be compared with its
  // replacement.
  const boost::shared_ptr<ResultList> first = collector.results();
  ASSERT_TRUE(collector.collect());

  EXPECT_NE(collector.results(), first);
  EXPECT_EQ(collector.results()->size(), 1u);
  EXPECT_EQ(first->size(), 1u);
}

TEST(SystemInformationCollector, PrintShowsRequestedNamesInRequestOrderOnly) {
  struct Case {
    const char* name;
    Instances instances;
    std::vector<std::string> propertyNames;
    std::string expected;
  };
  // A requested name missing from an instance prints nothing, while one present with an empty
  // value prints "[]". The error text "Failed" does not appear, and each instance ends with an
  // empty line.
  const Case cases[] = {
      {"no instances", {}, {"Name"}, "CPU\n"},
      {"request order, not map order",
       {instance({{"Name", {"Xeon", ""}}, {"Caption", {"x64", ""}}})},
       {"Name", "Caption"},
       "CPU\n\tName:  [Xeon]\n\tCaption:  [x64]\n\n"},
      {"added keys and missing properties left out",
       {instance({{"Name", {"Xeon", ""}}, {"VmxSupport", {"1", ""}}}),
        instance({{"Caption", {"", "Failed"}}})},
       {"Name", "Caption"},
       "CPU\n\tName:  [Xeon]\n\n\tCaption:  []\n\n"},
      {"instance without a requested name still ends with an empty line",
       {instance({{"Other", {"v", ""}}})},
       {"Name"},
       "CPU\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedCollector collector(c.instances);
    ASSERT_TRUE(collector.collect());
    EXPECT_EQ(collector.printed(c.propertyNames), c.expected);
  }
}

TEST(SystemInformationCollector, PrintReleasesTheLock) {
  FixedCollector collector({});
  collector.printed({"Name"});
  // try_lock succeeds only if printing has let go of the mutex. It is unlocked again at once,
  // because a mutex must not be destroyed while locked.
  ASSERT_TRUE(collector.lock().try_lock());
  collector.lock().unlock();
}

}  // namespace
