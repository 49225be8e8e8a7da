/*
 * Checks how each logical disk gets the bus of the physical drive beneath it. The task has to join
 * four WMI classes: a letter leads to its partition, the partition to its drive, and the drive to
 * its InterfaceType. The machine function writes all four as one XML snapshot, and a Variation
 * changes a single spot in it. The interfaceTypes function then collects the logical disks with
 * the task attached and lists one text per disk, with a dash where the chain breaks.
 */
#include "inspection/disk_interface_mapping.h"

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/system_information_via_wmi.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

// The defaults describe the plain machine. Fault texts are pasted into their class as XML, so an
// empty one adds nothing.
struct Variation {
  // Changes only the letter named in the link. The logical disk itself stays C:, which is how a
  // link that fits no disk is made.
  std::string firstLinkLetter = "C:";
  std::string linksFault;       // inside the logical-disk-to-partition class
  std::string driveLinksFault;  // inside the drive-to-partition class
  std::string secondDriveType = "<null name=\"InterfaceType\"/>";

  // Takes a pointer to the member to change, so a case can build its variation within one
  // expression. The returned reference may point to a temporary, so it must be used before that
  // expression ends.
  Variation& set(std::string Variation::*field, std::string value) {
    this->*field = std::move(value);
    return *this;
  }
};

// A machine with four drive letters: C: and D: on the first disk, E: on a disk whose bus the
// machine leaves empty, F: a network share without partition, and a disk without DeviceID.
std::string machine(const Variation& variation = {}) {
  const std::string server = R"(\\DESKTOP-7QK2M1L\root\cimv2:)";
  // Builds one association instance from two full object paths, server prefix included, so the
  // task has to find the key inside a longer text.
  const auto link = [&](const std::string& antecedent, const std::string& dependent) {
    return "<instance><value name=\"Antecedent\">" + server + antecedent +
           "</value><value name=\"Dependent\">" + server + dependent + "</value></instance>";
  };
  // The quotes around a key are written as entities, which the XML reader turns back into plain
  // quotes within the path.
  const auto partition = [](const char* id) {
    return std::string("Win32_DiskPartition.DeviceID=&quot;") + id + "&quot;";
  };
  const auto letter = [](const std::string& id) {
    return "Win32_LogicalDisk.DeviceID=&quot;" + id + "&quot;";
  };
  // Backslashes are doubled inside an object path, while the drive class below gives its DeviceID
  // with single ones. The two texts match only after the doubling is undone.
  const auto drive = [](const char* index) {
    return std::string(R"(Win32_DiskDrive.DeviceID=&quot;\\\\.\\PHYSICALDRIVE)") + index + "&quot;";
  };
  // The partition is the Antecedent in the first link class but the Dependent in the second, so
  // the join has to change sides. Partition #0 of the first disk belongs to a drive but to no
  // letter, and must not produce an entry.
  return R"(<machine>
    <class name="Win32_LogicalDisk">
      <property name="DeviceID" type="string"/>
      <property name="DriveType" type="uint32"/>
      <instance><value name="DeviceID">C:</value><value name="DriveType">3</value></instance>
      <instance><value name="DeviceID">D:</value><value name="DriveType">3</value></instance>
      <instance><value name="DeviceID">E:</value><value name="DriveType">3</value></instance>
      <instance><value name="DeviceID">F:</value><value name="DriveType">4</value></instance>
      <instance><value name="DriveType">3</value></instance>
    </class>
    <class name="Win32_LogicalDiskToPartition">
      <property name="Antecedent" type="reference"/>
      <property name="Dependent" type="reference"/>)" +
         variation.linksFault +
         link(partition("Disk #0, Partition #1"), letter(variation.firstLinkLetter)) +
         link(partition("Disk #0, Partition #2"), letter("D:")) +
         link(partition("Disk #1, Partition #0"), letter("E:")) + R"(
    </class>
    <class name="Win32_DiskDriveToDiskPartition">
      <property name="Antecedent" type="reference"/>
      <property name="Dependent" type="reference"/>)" +
         variation.driveLinksFault + link(drive("0"), partition("Disk #0, Partition #0")) +
         link(drive("0"), partition("Disk #0, Partition #1")) +
         link(drive("0"), partition("Disk #0, Partition #2")) +
         link(drive("1"), partition("Disk #1, Partition #0")) + R"(
    </class>
    <class name="Win32_DiskDrive">
      <property name="DeviceID" type="string"/>
      <property name="InterfaceType" type="string"/>
      <instance>
        <value name="DeviceID">\\.\PHYSICALDRIVE0</value><value name="InterfaceType">IDE</value>
      </instance>
      <instance><value name="DeviceID">\\.\PHYSICALDRIVE1</value>)" +
         variation.secondDriveType + R"(</instance>
    </class>
  </machine>)";
}

// The "InterfaceType" of each logical disk after the task, "-" where it has none.
std::vector<std::string> interfaceTypes(const std::string& machineXml) {
  // Has to exist before the collection and outlive it, since the task runs further queries against
  // the same machine.
  ScopedSnapshot snapshot(SnapshotProvider::fromXml(machineXml));
  // InterfaceType is not requested from the class, so finding it on an instance proves that the
  // task put it there.
  const auto names = boost::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"DeviceID", "DriveType"});
  const auto collector = makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk", names,
                                          &addDiskInterfaceTypes);
  EXPECT_TRUE(collector->collect());
  std::vector<std::string> types;
  for (const auto& instance : *collector->results()) {
    const auto found = instance->find("InterfaceType");
    types.push_back(found == instance->end() ? "-" : found->second.value);
    if (found != instance->end()) {
      EXPECT_EQ(found->second.error, "");
    }
    EXPECT_EQ(instance->at("DriveType").error, "");
    // Two requested properties plus at most the inserted one: the task must not leave helper
    // entries behind, nor add an empty InterfaceType where it found no bus.
    EXPECT_EQ(instance->size(), found == instance->end() ? 2u : 3u);
  }
  return types;
}

TEST(DiskInterfaceMapping, LettersFollowTheirPartitionToTheDrive) {
  // D: shares the first disk with C:; E:'s disk has no bus; F: and the unnamed disk have no link.
  EXPECT_EQ(interfaceTypes(machine()), (std::vector<std::string>{"IDE", "IDE", "-", "-", "-"}));
}

// Placed inside a class element, this makes the query for that class fail.
constexpr char kQueryFault[] = R"(<fault step="query" code="0x80041001"/>)";

// A failed link query costs the bus entries, but the collection still succeeds and keeps all five
// disks. An empty interface type counts like a null one and adds nothing. Letters are compared
// case-sensitively, so a link to c: does not reach C:. In the two-key cases the inserted text
// closes the first quoted key and opens a second, giving DeviceID="Z:" followed by DeviceID="C:"
// in one path.
TEST(DiskInterfaceMapping, EdgeCases) {
  const struct Case {
    const char* name;
    std::string machine;
    std::vector<std::string> expected;
  } cases[] = {
      {"failing links query",
       machine(Variation().set(&Variation::linksFault, kQueryFault)),
       {"-", "-", "-", "-", "-"}},
      {"failing drive links query",
       machine(Variation().set(&Variation::driveLinksFault, kQueryFault)),
       {"-", "-", "-", "-", "-"}},
      {"empty interface type",
       machine(
           Variation().set(&Variation::secondDriveType, R"(<value name="InterfaceType"></value>)")),
       {"IDE", "IDE", "-", "-", "-"}},
      {"lower-case letter in a link",
       machine(Variation().set(&Variation::firstLinkLetter, "c:")),
       {"-", "IDE", "-", "-", "-"}},
      // A path names the object of its last key.
      {"two keys in a link, the last for C:",
       machine(Variation().set(&Variation::firstLinkLetter,
                               "Z:&quot;,Win32_LogicalDisk.DeviceID=&quot;C:")),
       {"IDE", "IDE", "-", "-", "-"}},
      {"two keys in a link, the last for Z:",
       machine(Variation().set(&Variation::firstLinkLetter,
                               "C:&quot;,Win32_LogicalDisk.DeviceID=&quot;Z:")),
       {"-", "IDE", "-", "-", "-"}},
      {"second drive answers",
       machine(Variation().set(&Variation::secondDriveType,
                               R"(<value name="InterfaceType">USB</value>)")),
       {"IDE", "IDE", "USB", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(interfaceTypes(c.machine), c.expected);
  }
}

// Without a collector there is nothing to extend, and this task reports that as success, whereas
// the processor tasks return false.
TEST(DiskInterfaceMapping, MissingCollectorChangesNothing) {
  EXPECT_TRUE(addDiskInterfaceTypes(boost::shared_ptr<SystemInformationViaWmi>()));
}

}  // namespace
