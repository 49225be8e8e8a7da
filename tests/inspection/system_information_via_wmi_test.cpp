/*
 * The tests run WMI collectors against simulated machines, given as inline XML or as snapshot
 * files, and check the instances, error texts and printed output. A collection connects, executes
 * a query built from a class and property names, reads one map per object and then hands the
 * collector to an optional task that may edit the results. A failure in connecting, querying,
 * enumerating or in the task ends the collection with one error instance under the node name,
 * while a failing property only marks its own entry. The snapshot has to be installed before
 * collect() is called.
 */
#include "inspection/system_information_via_wmi.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/wmi_com_wrapper_exception.h"
#include "platform/wmi/com.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"
#include "tests/support/test_snapshots.h"

namespace {

using Names = std::vector<std::string>;

// The collector takes its property names through a shared pointer; this helper keeps the test
// calls short and moves the list into place.
boost::shared_ptr<Names> names(Names list) { return boost::make_shared<Names>(std::move(list)); }

// One entry of an instance: {value, error}.
std::pair<std::string, std::string> entry(const PropertyMap& instance, const std::string& key) {
  // Uses find so that a missing key yields "<absent>", which a test can tell apart from a property
  // that is present but empty.
  auto found = instance.find(key);
  if (found == instance.end()) return {"<absent>", "<absent>"};
  return {found->second.value, found->second.error};
}

// Each class serves a different situation: D: has no Size value, Win32_CacheMemory has no
// instances, and Win32_PnPEntity breaks after one object, so its second instance must not turn up
// in any result.
constexpr char kMachine[] = R"(
  <machine>
    <class name="Win32_LogicalDisk">
      <property name="DeviceID" type="string"/>
      <property name="Size" type="uint64"/>
      <instance><value name="DeviceID">C:</value><value name="Size">999482380288</value></instance>
      <instance><value name="DeviceID">D:</value></instance>
    </class>
    <class name="Win32_DiskDrive">
      <property name="DeviceID" type="string"/>
      <property name="InterfaceType" type="string"/>
      <instance>
        <value name="DeviceID">\\.\PHYSICALDRIVE0</value>
        <value name="InterfaceType">SCSI</value>
      </instance>
    </class>
    <class name="Win32_CacheMemory">
      <property name="Name" type="string"/>
    </class>
    <class name="Win32_PnPEntity">
      <property name="Name" type="string"/>
      <instance><value name="Name">PCI Express Root Complex</value></instance>
      <instance><value name="Name">never read</value></instance>
      <fault step="enumeration" after="1" code="0x80041015"/>
    </class>
  </machine>)";

// Installs the machine for the length of one test. Tests that need another machine use plain TEST
// under other suite names, because gtest does not allow TEST and TEST_F in the same suite.
class SystemInformationViaWmiTest : public ::testing::Test {
 protected:
  ScopedSnapshot machine_{SnapshotProvider::fromXml(kMachine)};
};

TEST(MakeWmiCollectorTest, BuildsTheQueryTextFromClassAndNames) {
  struct Case {
    const char* name;
    Names properties;
    const char* className;
    const char* expected;
  };
  // The names are joined by commas without spaces and in the given order. Error messages quote
  // this text in full, so a change of format also shows up in the failure tests.
  const Case cases[] = {
      {"two names",
       {"AddressWidth", "Architecture"},
       "Win32_Processor",
       "Select AddressWidth,Architecture From Win32_Processor"},
      {"one name", {"Name"}, "Win32_BIOS", "Select Name From Win32_BIOS"},
      {"three names",
       {"Caption", "Name", "ProductName"},
       "Win32_CodecFile",
       "Select Caption,Name,ProductName From Win32_CodecFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto propertyNames = names(c.properties);
    auto collector = makeWmiCollector("Section_Information", "Node", c.className, propertyNames);
    EXPECT_EQ(collector->queryText(), c.expected);
    EXPECT_EQ(collector->sectionName(), "Section_Information");
    EXPECT_EQ(collector->nodeName(), "Node");
    // Compares the pointers, not the contents: the collector shares the caller's list and makes no
    // copy.
    EXPECT_EQ(collector->propertyNames(), propertyNames);
  }
}

TEST_F(SystemInformationViaWmiTest, CollectsOneMapPerObjectThenRunsTheTask) {
  boost::shared_ptr<SystemInformationViaWmi> seen;
  bool lockHeldDuringTask = false;
  auto collector = makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk",
                                    names({"Size", "DeviceID"}),
                                    [&](boost::shared_ptr<SystemInformationViaWmi> self) {
                                      seen = self;
                                      // try_lock fails because collect() still holds the lock
                                      // while the task runs. A task can therefore edit the results
                                      // directly, and must not try to take the lock itself.
                                      lockHeldDuringTask = !self->lock().try_lock();
                                      (*self->results()->front())["InterfaceType"].value = "SCSI";
                                      // The task returns false, yet collect() is expected to
                                      // return true: the task's return value does not decide the
                                      // outcome.
                                      return false;
                                    });
  EXPECT_TRUE(collector->collect());
  EXPECT_EQ(seen, collector);
  EXPECT_TRUE(lockHeldDuringTask);
  ASSERT_EQ(collector->results()->size(), 2u);
  const PropertyMap& first = *collector->results()->at(0);
  const PropertyMap& second = *collector->results()->at(1);
  EXPECT_EQ(entry(first, "DeviceID"), std::make_pair(std::string("C:"), std::string()));
  EXPECT_EQ(entry(first, "Size"), std::make_pair(std::string("999482380288"), std::string()));
  EXPECT_EQ(entry(first, "InterfaceType"), std::make_pair(std::string("SCSI"), std::string()));
  // D: has no Size in the snapshot, which gives an entry with empty value and empty error, not a
  // missing key.
  EXPECT_EQ(entry(second, "Size"), std::make_pair(std::string(), std::string()));
  // Proves that the lock is free again after the collection; the next line gives it back.
  EXPECT_TRUE(collector->lock().try_lock());
  collector->lock().unlock();
}

// An empty result is a success, and the task still runs exactly once. A task must therefore be
// ready for an empty list before it calls front().
TEST_F(SystemInformationViaWmiTest, AClassWithoutInstancesStillRunsTheTask) {
  std::vector<std::size_t> sizesSeen;
  auto collector =
      makeWmiCollector("CacheMemory_Information", "CacheMemory", "Win32_CacheMemory",
                       names({"Name"}), [&](boost::shared_ptr<SystemInformationViaWmi> self) {
                         sizesSeen.push_back(self->results()->size());
                         return true;
                       });
  EXPECT_TRUE(collector->collect());
  EXPECT_TRUE(collector->results()->empty());
  EXPECT_EQ(sizesSeen, std::vector<std::size_t>{0});
}

// Objects read before the failure stay in front of the error instance. The broken enumeration
// yields one device and then the error, so two results; the two refused queries yield the error
// alone.
TEST_F(SystemInformationViaWmiTest, FailuresBecomeOneErrorInstanceKeyedByTheNodeName) {
  struct Case {
    const char* name;
    const char* className;
    Names properties;
    Names valuesBefore;
    const char* error;
  };
  // A refused query is reported with its text but no code, while a broken enumeration gives the
  // code first and then the query.
  const Case cases[] = {
      {"misspelt class",
       "Win32_Procesor",
       {"Name"},
       {},
       "Failed Executing query [Select Name From Win32_Procesor] against WMI Service"},
      {"unknown property",
       "Win32_DiskDrive",
       {"DeviceID", "Model"},
       {},
       "Failed Executing query [Select DeviceID,Model From Win32_DiskDrive] against WMI Service"},
      {"broken enumeration",
       "Win32_PnPEntity",
       {"Name"},
       {"PCI Express Root Complex"},
       "Failed Enumerating WMI Query Result [0x80041015] [Select Name From Win32_PnPEntity]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays at 0, since a collection that fails before its task must not start it.
    int taskRuns = 0;
    auto collector =
        makeWmiCollector("Section_Information", "Node", c.className, names(c.properties),
                         [&](boost::shared_ptr<SystemInformationViaWmi>) {
                           ++taskRuns;
                           return true;
                         });
    EXPECT_FALSE(collector->collect());
    EXPECT_EQ(taskRuns, 0);
    const ResultList& results = *collector->results();
    ASSERT_EQ(results.size(), c.valuesBefore.size() + 1);
    for (std::size_t index = 0; index < c.valuesBefore.size(); ++index) {
      EXPECT_EQ(results[index]->at("Name").value, c.valuesBefore[index]);
    }
    const PropertyMap& errorInstance = *results.back();
    ASSERT_EQ(errorInstance.size(), 1u);
    EXPECT_EQ(entry(errorInstance, "Node"), std::make_pair(std::string(), std::string(c.error)));
  }
}

// With the connection refused no query is sent, so the message carries the step and the code but
// no query text, and the error instance is the only result.
TEST(SystemInformationViaWmiConnectTest, AConnectionFailureNamesTheStepAndCode) {
  ScopedSnapshot machine(
      SnapshotProvider::fromXml(R"(<machine><fault step="connect" code="0x80041003"/></machine>)"));
  auto collector =
      makeWmiCollector("CPU_Information", "CPU", "Win32_Processor", names({"Name", "Family"}));
  EXPECT_FALSE(collector->collect());
  ASSERT_EQ(collector->results()->size(), 1u);
  EXPECT_EQ(
      entry(*collector->results()->front(), "CPU"),
      std::make_pair(std::string(), std::string("Failed connecting to WMI Service [0x80041003]")));
}

// The task's edit to the first drive remains although the task fails afterwards. Two drives plus
// the error make three results.
TEST_F(SystemInformationViaWmiTest, ATaskThatThrowsLeavesItsEditsAndAnErrorInstance) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* error;
  };
  // Only the layer's own exception passes its message on. Anything else, a standard exception with
  // a message included, gets the same fixed text, so "lookup failed" is lost.
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("lookup failed"); },
       "Uknown type of exception occured."},
      {"not an exception", [] { throw 42; }, "Uknown type of exception occured."},
      {"the layer's own exception", [] { throw WmiComWrapperException("nested query failed"); },
       "nested query failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto collector =
        makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk", names({"DeviceID"}),
                         [&](boost::shared_ptr<SystemInformationViaWmi> self) {
                           (*self->results()->front())["InterfaceType"].value = "IDE";
                           // Throws after the edit above it, so the return that follows is not
                           // reached.
                           c.fail();
                           return true;
                         });
    EXPECT_FALSE(collector->collect());
    const ResultList& results = *collector->results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(entry(*results[0], "InterfaceType"),
              std::make_pair(std::string("IDE"), std::string()));
    EXPECT_EQ(entry(*results[1], "DeviceID"), std::make_pair(std::string("D:"), std::string()));
    EXPECT_EQ(entry(*results[2], "Drive"), std::make_pair(std::string(), std::string(c.error)));
  }
}

TEST_F(SystemInformationViaWmiTest, ACollectorOutsideASharedPointerCannotRunItsTask) {
  // The task expects a shared pointer to its collector, and an object on the stack has none to
  // give. The failure comes after the query, so both drives are present before the generic error.
  // Create collectors that have a task with makeWmiCollector or make_shared.
  SystemInformationViaWmi collector(
      "Disk_Information", [](boost::shared_ptr<SystemInformationViaWmi>) { return true; },
      names({"DeviceID"}), "Drive", "Select DeviceID From Win32_LogicalDisk");
  EXPECT_FALSE(collector.collect());
  ASSERT_EQ(collector.results()->size(), 3u);
  EXPECT_EQ(entry(*collector.results()->back(), "Drive"),
            std::make_pair(std::string(), std::string("Uknown type of exception occured.")));
}

TEST_F(SystemInformationViaWmiTest, ASecondCollectReplacesTheFirstRunsInstances) {
  int run = 0;
  auto collector =
      makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk", names({"DeviceID"}),
                       [&](boost::shared_ptr<SystemInformationViaWmi> self) {
                         (*self->results()->front())["Run"].value = std::to_string(++run);
                         return true;
                       });
  ASSERT_TRUE(collector->collect());
  // The list of the first run is kept to show that the second run's task edits the new list only:
  // "Run" stays "1" here and becomes "2" there.
  boost::shared_ptr<ResultList> firstRun = collector->results();
  ASSERT_TRUE(collector->collect());
  EXPECT_NE(collector->results(), firstRun);
  ASSERT_EQ(collector->results()->size(), 2u);
  EXPECT_EQ(collector->results()->front()->at("Run").value, "2");
  EXPECT_EQ(firstRun->front()->at("Run").value, "1");
}

// The task looks up the physical drive through a second collector and copies its InterfaceType to
// the first logical drive, while the outer collection is still in progress.
TEST_F(SystemInformationViaWmiTest, ATaskMayRunFurtherCollectorsWhileItsOwnConnectionIsOpen) {
  auto collector = makeWmiCollector(
      "Disk_Information", "Drive", "Win32_LogicalDisk", names({"DeviceID"}),
      [](boost::shared_ptr<SystemInformationViaWmi> self) {
        // Built directly because the query needs a Where clause, which makeWmiCollector has no
        // argument for. The empty WmiPostTask means there is no follow-up step. The raw string
        // keeps the backslashes as typed and WQL reads each pair as one, so the condition matches
        // the snapshot's \\.\PHYSICALDRIVE0.
        auto drive = boost::make_shared<SystemInformationViaWmi>(
            "DiskDrive_Information", WmiPostTask(), names({"DeviceID", "InterfaceType"}),
            "DiskDrive",
            R"(Select DeviceID,InterfaceType From Win32_DiskDrive Where DeviceID="\\\\.\\PHYSICALDRIVE0")");
        // Giving up here does not make the outer collect() fail; it shows in the last check
        // instead, where InterfaceType would be "<absent>".
        if (!drive->collect() || drive->results()->size() != 1) return false;
        (*self->results()->front())["InterfaceType"] =
            drive->results()->front()->at("InterfaceType");
        return true;
      });
  // COM initialisation is counted per thread, so a new thread starts from zero whatever other
  // tests have done on the main one.
  std::thread thread([&] {
    // S_OK means this was the thread's first initialisation; a repeated one would return S_FALSE.
    // A failed ASSERT leaves only this lambda, not the whole test.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_TRUE(collector->collect());
    // Pairs with the call at the start of the thread. If a collector had left an initialisation
    // open, the count would still be above zero and the next CoInitializeEx would return S_FALSE.
    CoUninitialize();
    // Every connection has undone its own initialisation.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  });
  // The results are read on the main thread, so the worker must have finished first.
  thread.join();
  EXPECT_EQ(entry(*collector->results()->front(), "InterfaceType"),
            std::make_pair(std::string("SCSI"), std::string()));
}

// Size is asked for first and printed first, although DeviceID comes earlier in the map.
// InterfaceType, added by the task, is in the map but was not requested, so it is not printed.
TEST_F(SystemInformationViaWmiTest, PrintFollowsTheRequestOrderAndSkipsAddedKeys) {
  auto collector = makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk",
                                    names({"Size", "DeviceID"}),
                                    [](boost::shared_ptr<SystemInformationViaWmi> self) {
                                      (*self->results()->front())["InterfaceType"].value = "IDE";
                                      return true;
                                    });
  ASSERT_TRUE(collector->collect());
  // Capture starts after the collection, so the comparison sees only what print() writes.
  testing::internal::CaptureStdout();
  collector->print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Drive\n"
            "\tSize:  [999482380288]\n"
            "\tDeviceID:  [C:]\n"
            "\n"
            "\tSize:  []\n"
            "\tDeviceID:  [D:]\n"
            "\n");
}

TEST(SystemInformationViaWmiSnapshotTest, ReadsTheDesktopsProcessor) {
  // Installs the recorded desktop for this test only, so the expected values below depend on the
  // contents of that file.
  ScopedSnapshot machine(snapshotFile("desktop.xml"));
  auto collector = makeWmiCollector("CPU_Information", "CPU", "Win32_Processor",
                                    names({"AddressWidth",
                                           "Architecture",
                                           "Caption",
                                           "CurrentClockSpeed",
                                           "CurrentVoltage",
                                           "DataWidth",
                                           "Description",
                                           "DeviceID",
                                           "Family",
                                           "L2CacheSize",
                                           "L2CacheSpeed",
                                           "L3CacheSize",
                                           "L3CacheSpeed",
                                           "Manufacturer",
                                           "Name",
                                           "NumberOfCores",
                                           "NumberOfLogicalProcessors",
                                           "ProcessorId",
                                           "ProcessorType",
                                           "SocketDesignation",
                                           "SystemName",
                                           "Version"}));
  ASSERT_TRUE(collector->collect());
  ASSERT_EQ(collector->results()->size(), 1u);
  const PropertyMap& cpu = *collector->results()->front();
  // One entry for each of the 22 requested names. L2CacheSpeed has no value on this machine but
  // still counts, as an entry with empty value and empty error.
  EXPECT_EQ(cpu.size(), 22u);
  EXPECT_EQ(cpu.at("Name").value, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
  EXPECT_EQ(cpu.at("L3CacheSize").value, "12288");
  EXPECT_EQ(entry(cpu, "L2CacheSpeed"), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(cpu.at("ProcessorId").value, "BFEBFBFF000906EA");
  for (const auto& [name, values] : cpu) EXPECT_EQ(values.error, "") << name;
}

// Walks through classes that fail at the query, at the first object or partway through the
// enumeration, and through two that still work. A null error marks the cases expected to succeed.
TEST(SystemInformationViaWmiSnapshotTest, TheFailingMachineFailsAsRecorded) {
  ScopedSnapshot machine(snapshotFile("failing_machine.xml"));
  struct Case {
    const char* className;
    Names properties;
    bool collected;
    std::size_t instances;
    const char* error;
  };
  const Case cases[] = {
      {"Win32_BIOS",
       {"Name"},
       false,
       0,
       "Failed Executing query [Select Name From Win32_BIOS] against WMI Service"},
      {"Win32_CacheMemory",
       {"Name"},
       false,
       0,
       "Failed Executing query [Select Name From Win32_CacheMemory] against WMI Service"},
      {"Win32_OperatingSystem",
       {"Caption", "CodeSet"},
       false,
       0,
       "Failed Executing query [Select Caption,CodeSet From Win32_OperatingSystem] against WMI "
       "Service"},
      {"Win32_PnPEntity",
       {"Name", "PNPDeviceID"},
       false,
       3,
       "Failed Enumerating WMI Query Result [0x80041015] [Select Name,PNPDeviceID From "
       "Win32_PnPEntity]"},
      {"Win32_VideoController",
       {"Name"},
       false,
       0,
       "Failed Enumerating WMI Query Result [0x80041006] [Select Name From "
       "Win32_VideoController]"},
      {"Win32_DesktopMonitor", {"Name"}, true, 1, nullptr},
      {"Win32_SCSIController", {"Name"}, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    auto collector =
        makeWmiCollector("Section_Information", "Node", c.className, names(c.properties));
    EXPECT_EQ(collector->collect(), c.collected);
    const ResultList& results = *collector->results();
    // The error instance comes on top of the objects read: Win32_PnPEntity gives 3 + 1 = 4
    // results, Win32_DesktopMonitor 1 and Win32_SCSIController 0.
    ASSERT_EQ(results.size(), c.instances + (c.error ? 1 : 0));
    if (c.error) {
      EXPECT_EQ(results.back()->at("Node").error, c.error);
    }
  }
}

// A property that cannot be read does not end the collection: collect() still returns true, and
// the message stands in the error of that one entry, with its value left empty.
TEST(SystemInformationViaWmiSnapshotTest, TheFailingMachinesPropertiesFailAsRecorded) {
  ScopedSnapshot machine(snapshotFile("failing_machine.xml"));
  struct Case {
    const char* className;
    const char* property;
    const char* value;
    const char* error;
  };
  // Each failure code has its own wording, and the double spaces in the messages are part of the
  // exact comparison. The driver name holds the single byte E9 for the accented letter, so the
  // collected text is not UTF-8.
  const Case cases[] = {
      {"Win32_Processor", "CurrentVoltage", "",
       "WmiComWrapperException caught.  Error is [OUT OF MEMORY occured getting property  "
       "[CurrentVoltage] from object returned from the Enumerator. [0x80041006]]"},
      {"Win32_Processor", "L2CacheSpeed", "",
       "WmiComWrapperException caught.  Error is [Failed while getting WMI property  "
       "[L2CacheSpeed] from object returned from the Enumerator. [0x80041001]]"},
      {"Win32_Processor", "ProcessorId", "",
       "WmiComWrapperException caught.  Error is [WMI Property was NOT FOUND  [ProcessorId] from "
       "object returned from the Enumerator. [0x80041002]]"},
      {"Win32_Processor", "Name", "Intel(R) Core(TM)2 Duo CPU     E7500  @ 2.93GHz", ""},
      {"Win32_NetworkAdapter", "Availability", "",
       "WmiComWrapperException caught.  Error is [Failed converting variant [Availability] "
       "property to bstr]"},
      {"Win32_NetworkAdapterConfiguration", "IPAddress", "", ""},
      {"Win32_SoundDevice", "Name", "????????", ""},
      {"Win32_SystemDriver", "DisplayName", "Pilote de p\xE9riph\xE9rique de stockage de masse USB",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.property);
    // Asks for one property at a time, so the entry compared below cannot be affected by another
    // property of the same class.
    auto collector =
        makeWmiCollector("Section_Information", "Node", c.className, names({c.property}));
    ASSERT_TRUE(collector->collect());
    ASSERT_EQ(collector->results()->size(), 1u);
    EXPECT_EQ(entry(*collector->results()->front(), c.property),
              std::make_pair(std::string(c.value), std::string(c.error)));
  }
}

}  // namespace
