/*
 * Drives WmiComWrapper against machines described in XML, so that connection failures, value
 * conversion and enumeration give the same result on every host. A test puts a snapshot or a null
 * provider in force for a scope, connects, and compares the exception text or the collected
 * property maps exactly. The connection tests run on fresh threads, because COM initialisation
 * belongs to a thread and one left over from another test would change the outcome. The query
 * tests share a fixture whose result list outlives the wrapper, so objects read before a failure
 * can still be examined.
 */
#include "inspection/wmi_com_wrapper.h"

#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "platform/wmi/com.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

// Runs `body` on a thread of its own, which starts without COM.
template <class Body>
void onFreshThread(Body body) {
  // An exception that leaves `body` ends the whole test program, and a failed ASSERT inside it
  // returns from `body` alone, not from the test. Joining at once is what lets callers capture
  // their locals by reference.
  std::thread thread(body);
  thread.join();
}

// True when the calling thread holds no COM initialisation.
bool comIsUninitialised() {
  // S_OK means this call was the thread's first. An earlier initialisation gives S_FALSE in the
  // same apartment model and RPC_E_CHANGED_MODE in the other. S_FALSE also adds to the count, so
  // both successes are undone, while a failure must not be.
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result == S_OK;
}

// Turns the outcome of connecting into one string, so success and failure can be checked by the
// same comparison. Only WmiComWrapperException is caught.
std::string connectionError() {
  try {
    // On success the wrapper is destroyed before the function returns, so a caller can probe COM
    // right afterwards. When the constructor throws, the destructor does not run, and the
    // constructor has to undo the steps it had finished.
    WmiComWrapper wrapper;
  } catch (const WmiComWrapperException& error) {
    return error.what();
  }
  return "connected";
}

// The connection tests need only a machine that can be connected to. The refused queries further
// down misspell this class and this property.
constexpr char kSoundDevices[] = R"(
  <machine>
    <class name="Win32_SoundDevice">
      <property name="Name" type="string"/>
      <instance><value name="Name">Realtek High Definition Audio</value></instance>
    </class>
  </machine>)";

TEST(WmiComWrapperConnectTest, ReportsTheFailingStepWithItsCode) {
  struct Case {
    const char* step;
    const char* code;
    const char* expected;
  };
  // One case for each step of connecting, in the order of the steps. The code comes back in lower
  // case: 0x8004100E goes in and [0x8004100e] is expected.
  const Case cases[] = {
      {"com", "0x80004005", "Failed to init COM Library with error [0x80004005]"},
      {"security", "0x80070005", "Failed Initializing Security to COM [0x80070005]"},
      {"locator", "0x80040154", "Failed locating WMI Interface [0x80040154]"},
      {"connect", "0x8004100E", "Failed connecting to WMI Service [0x8004100e]"},
      {"proxy-blanket", "0x80070005",
       "Failed setting security settings on proxy to WMI Service [0x80070005]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The first case gives <machine><fault step="com" code="0x80004005"/></machine>. No class is
    // needed, since connecting fails before any query.
    ScopedSnapshot machine(SnapshotProvider::fromXml(std::string("<machine><fault step=\"") +
                                                     c.step + "\" code=\"" + c.code +
                                                     "\"/></machine>"));
    onFreshThread([&] {
      EXPECT_EQ(connectionError(), c.expected);
      // The probe calls CoInitializeEx itself. Without the null provider the "com" fault would
      // reach it too, and its failure would look like an initialisation left behind by the
      // wrapper.
      ScopedWmiProvider withoutFaults(nullptr);
      EXPECT_TRUE(comIsUninitialised());
    });
  }
}

// With no provider, COM and its security still initialise, so the locator is the first step that
// can fail, with the code for a class that is not registered.
TEST(WmiComWrapperConnectTest, WithoutWmiTheLocatorIsMissing) {
  ScopedWmiProvider none(nullptr);
  onFreshThread([] {
    EXPECT_EQ(connectionError(), "Failed locating WMI Interface [0x80040154]");
    EXPECT_TRUE(comIsUninitialised());
  });
}

TEST(WmiComWrapperConnectTest, AThreadInTheMultithreadedApartmentCannotConnect) {
  ScopedSnapshot machine(SnapshotProvider::fromXml(kSoundDevices));
  onFreshThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // 0x80010106 is RPC_E_CHANGED_MODE: a thread that has joined one apartment model cannot ask
    // for the other.
    EXPECT_EQ(connectionError(), "Failed to init COM Library with error [0x80010106]");
    // Balances the test's own call only, as a failed CoInitializeEx adds nothing to undo.
    CoUninitialize();
    EXPECT_TRUE(comIsUninitialised());
  });
}

TEST(WmiComWrapperConnectTest, PairsItsInitialisationWithTheThreadsOwn) {
  ScopedSnapshot machine(SnapshotProvider::fromXml(kSoundDevices));
  onFreshThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      // Both wrappers initialise COM on a thread that already has it, and the inner one is
      // destroyed first, while the outer is still connected.
      WmiComWrapper outer;
      WmiComWrapper inner;
    }
    // Undoes the thread's own call. Had either wrapper left its initialisation behind, the count
    // would still be above zero and the probe would get S_FALSE.
    CoUninitialize();
    EXPECT_TRUE(comIsUninitialised());
  });
}

TEST(WmiComWrapperConnectTest, ALaterWrapperIsToldSecurityIsSetAndConnects) {
  ScopedSnapshot machine(SnapshotProvider::fromXml(kSoundDevices));
  onFreshThread([] {
    { WmiComWrapper first; }
    // The first wrapper took its initialisation with it, and CoInitializeSecurity needs COM on the
    // calling thread.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // Shows that the condition under test really holds: security was set by the first wrapper and
    // outlasts it, so a later attempt gets RPC_E_TOO_LATE. The wrapper has to accept that code for
    // the last check to pass.
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              RPC_E_TOO_LATE);
    CoUninitialize();
    EXPECT_EQ(connectionError(), "connected");
  });
}

// Each call of read makes a new wrapper and reduces the round to one string, while the objects go
// to results_ for the test to examine.
class WmiComWrapperTest : public ::testing::Test {
 protected:
  // Connects, runs `query` and reads `names`; returns the message when a step throws.
  std::string read(const std::string& machineXml, const std::string& query,
                   const std::vector<std::string>& names) {
    // Declared outside the try block so that the snapshot stays in force until the wrapper is
    // destroyed.
    ScopedSnapshot machine(SnapshotProvider::fromXml(machineXml));
    try {
      WmiComWrapper wrapper;
      wrapper.executeQuery(query);
      wrapper.readResults(names, results_);
    } catch (const WmiComWrapperException& error) {
      return error.what();
    }
    // Says only that nothing was thrown. The list may be empty or short, and single properties may
    // carry errors, so tests check results_ as well.
    return "read";
  }

  // Keeps the order of the list and drops the error texts.
  std::vector<std::string> values(const std::string& name) const {
    std::vector<std::string> found;
    for (const auto& instance : *results_) found.push_back(instance->at(name).value);
    return found;
  }

  // New for each test, but kept between calls of read within one test.
  boost::shared_ptr<ResultList> results_ = boost::make_shared<ResultList>();
};

TEST_F(WmiComWrapperTest, RefusedQueriesNameTheQueryText) {
  // Three near misses: a class that does not exist, a property the class lacks, and a missing
  // From.
  const char* queries[] = {
      "Select Name From Win32_SoundDevices",
      "Select Nme From Win32_SoundDevice",
      "Select Name Win32_SoundDevice",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    EXPECT_EQ(read(kSoundDevices, query, {"Name"}),
              std::string("Failed Executing query [") + query + "] against WMI Service");
  }
  const char* failingQuery = R"(
    <machine>
      <class name="Win32_BIOS">
        <property name="Name" type="string"/>
        <fault step="query" code="0x80041001"/>
      </class>
    </machine>)";
  // This query is well formed and fails through the fault. Its code 0x80041001 does not appear in
  // the message, unlike the codes of the connection errors.
  EXPECT_EQ(read(failingQuery, "Select Name From Win32_BIOS", {"Name"}),
            "Failed Executing query [Select Name From Win32_BIOS] against WMI Service");
}

TEST_F(WmiComWrapperTest, ConvertsEachKindOfValue) {
  // Null and NullNames are declared but get no value, NoNames holds an empty array, and Missing,
  // asked for below, is not declared at all. The first three must give empty text without an
  // error, the last an error.
  const std::string machine = R"(
    <machine>
      <class name="Win32_Test">
        <property name="Text" type="string"/>
        <property name="Accented" type="string"/>
        <property name="Wide" type="string"/>
        <property name="Null" type="string"/>
        <property name="Names" type="string" array="true"/>
        <property name="NoNames" type="string" array="true"/>
        <property name="NullNames" type="string" array="true"/>
        <property name="Codes" type="uint16" array="true"/>
        <property name="On" type="boolean"/>
        <property name="Off" type="boolean"/>
        <property name="Huge" type="uint64"/>
        <property name="Ram" type="uint32"/>
        <property name="Signed" type="sint32"/>
        <property name="Byte" type="uint8"/>
        <property name="Ratio" type="real64"/>
        <property name="When" type="datetime"/>
        <property name="Path" type="reference"/>
        <property name="Memory" type="string"/>
        <property name="Broken" type="string"/>
        <instance>
          <value name="Text">Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz</value>
          <value name="Accented">P&#xe9;riph&#xe9;rique</value>
          <value name="Wide">P&#xe9;riph&#xe9;rique d&#x2019;entr&#xe9;e&#x2122; &#x101;&#x81;&#x1F600;</value>
          <array name="Names"><item>192.168.1.20</item><item>fe80::1</item><item>::1</item></array>
          <array name="NoNames"/>
          <array name="Codes"><item>3</item><item>8</item></array>
          <value name="On">true</value>
          <value name="Off">false</value>
          <value name="Huge">9223372036854775807</value>
          <value name="Ram">4293918720</value>
          <value name="Signed">-5</value>
          <value name="Byte">255</value>
          <value name="Ratio">0.5</value>
          <value name="When">20230512000000.000000+000</value>
          <value name="Path">\\PC\root\cimv2:Win32_LogicalDisk.DeviceID="C:"</value>
          <fail name="Memory" code="0x80041006"/>
          <fail name="Broken" code="0x80041001"/>
        </instance>
      </class>
    </machine>)";
  struct Case {
    const char* name;
    const char* value;
    const char* error;
  };
  // A property gives either text or an error. String arrays are joined with blanks, while the
  // number array Codes is refused. True is "-1", the value of VARIANT_TRUE. Ram arrives as
  // -1048576, and adding 2^32 gives 4293918720. In Wide the last three characters become one "?"
  // each, the emoji included although it takes two UTF-16 units. Its literal is split because a
  // hex escape would swallow a following "e".
  const Case cases[] = {
      {"Text", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", ""},
      {"Accented", "P\xE9riph\xE9rique", ""},
      // Windows-1252, not Latin-1: the quote and the trade mark have bytes of their own; what
      // the code page lacks, C1 controls included, becomes "?".
      {"Wide",
       "P\xE9riph\xE9rique d\x92"
       "entr\xE9"
       "e\x99 ???",
       ""},
      {"Null", "", ""},
      {"Names", "192.168.1.20 fe80::1 ::1", ""},
      {"NoNames", "", ""},
      {"NullNames", "", ""},
      {"Codes", "",
       "WmiComWrapperException caught.  Error is [Failed converting variant [Codes] property "
       "to bstr]"},
      {"On", "-1", ""},
      {"Off", "0", ""},
      {"Huge", "9223372036854775807", ""},
      // A uint32 from 2^31 on, which WMI hands over in a negative VT_I4.
      {"Ram", "4293918720", ""},
      {"Signed", "-5", ""},
      {"Byte", "255", ""},
      {"Ratio", "0.5", ""},
      {"When", "20230512000000.000000+000", ""},
      {"Path", "\\\\PC\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"C:\"", ""},
      {"Missing", "",
       "WmiComWrapperException caught.  Error is [WMI Property was NOT FOUND  [Missing] from "
       "object returned from the Enumerator. [0x80041002]]"},
      {"Memory", "",
       "WmiComWrapperException caught.  Error is [OUT OF MEMORY occured getting property  "
       "[Memory] from object returned from the Enumerator. [0x80041006]]"},
      {"Broken", "",
       "WmiComWrapperException caught.  Error is [Failed while getting WMI property  [Broken] "
       "from object returned from the Enumerator. [0x80041001]]"},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  // Four of the properties fail, yet the read as a whole succeeds: an error stays with its own
  // property.
  ASSERT_EQ(read(machine, "Select * From Win32_Test", names), "read");
  ASSERT_EQ(results_->size(), 1u);
  const PropertyMap& instance = *results_->front();
  // Failed properties have entries too, and nothing beyond the names asked for is added.
  EXPECT_EQ(instance.size(), names.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(instance.count(c.name), 1u);
    EXPECT_EQ(instance.at(c.name).value, c.value);
    EXPECT_EQ(instance.at(c.name).error, c.error);
  }
}

TEST_F(WmiComWrapperTest, ReadsEveryObjectInOrderIntoAnEmptiedList) {
  // A stale entry without any property, which the first read has to remove.
  results_->push_back(boost::make_shared<PropertyMap>());
  const char* machine = R"(
    <machine>
      <class name="Win32_LogicalDisk">
        <property name="DeviceID" type="string"/>
        <instance><value name="DeviceID">C:</value></instance>
        <instance><value name="DeviceID">D:</value></instance>
        <instance><value name="DeviceID">E:</value></instance>
      </class>
      <class name="Win32_CacheMemory">
        <property name="Name" type="string"/>
      </class>
    </machine>)";
  ASSERT_EQ(read(machine, "Select DeviceID From Win32_LogicalDisk", {"DeviceID"}), "read");
  EXPECT_EQ(values("DeviceID"), (std::vector<std::string>{"C:", "D:", "E:"}));
  // A class without instances is no error, and the three disks of the previous read must be gone.
  ASSERT_EQ(read(machine, "Select Name From Win32_CacheMemory", {"Name"}), "read");
  EXPECT_TRUE(results_->empty());
}

TEST_F(WmiComWrapperTest, AFailingEnumerationKeepsTheObjectsReadBefore) {
  const char* machine = R"(
    <machine>
      <class name="Win32_PnPEntity">
        <property name="Name" type="string"/>
        <instance><value name="Name">PCI Express Root Complex</value></instance>
        <instance><value name="Name">HID Keyboard Device</value></instance>
        <instance><value name="Name">never read</value></instance>
        <fault step="enumeration" after="2" code="0x80041015"/>
      </class>
    </machine>)";
  // Objects one and two arrive, and fetching the third fails. This message carries both the code
  // and the query.
  EXPECT_EQ(read(machine, "Select Name From Win32_PnPEntity", {"Name"}),
            "Failed Enumerating WMI Query Result [0x80041015] [Select Name From Win32_PnPEntity]");
  EXPECT_EQ(values("Name"),
            (std::vector<std::string>{"PCI Express Root Complex", "HID Keyboard Device"}));
}

TEST_F(WmiComWrapperTest, AnObjectLaterThanAMinuteEndsTheEnumerationQuietly) {
  struct Case {
    const char* delay;
    std::size_t objects;
  };
  // Delays in milliseconds. The limit is inclusive: at 60000 all three objects arrive, at 60001
  // only the one before the delay.
  const Case cases[] = {{"59999", 3}, {"60000", 3}, {"60001", 1}, {"3600000", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    // The first literal ends just after the opening quote of delay-ms, and the last begins with
    // the closing one. Instances without a value still count as objects.
    std::string machine = std::string(R"(
      <machine>
        <class name="Win32_DesktopMonitor">
          <property name="Name" type="string"/>
          <instance/><instance/><instance/>
          <fault step="enumeration" after="1" delay-ms=")") +
                          c.delay + R"("/>
        </class>
      </machine>)";
    EXPECT_EQ(read(machine, "Select Name From Win32_DesktopMonitor", {"Name"}), "read");
    EXPECT_EQ(results_->size(), c.objects);
  }
}

}  // namespace
