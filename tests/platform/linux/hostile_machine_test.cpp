// The Linux provider on a laptop whose /sys, /proc and neighbours were tampered with: entries
// that cannot be read as files, link loops, huge attributes and NUL bytes. Each case says what
// it changes in the rows of the untouched laptop; everything else must stay as it was.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/laptop_machine.h"
#include "tests/platform/linux/provider_rows.h"

using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Every class's rows, by class name; paths into the tree start at "<top>".
using MachineRows = std::map<std::string, std::vector<Row>>;

MachineRows allRows(const FakeMachineTree& tree) {
  const LinuxWmiProvider provider(
      std::make_shared<LinuxMachine>(tree.roots(), laptopQueries(), laptopNames()));
  const std::string top = tree.top().string();
  MachineRows rows;
  for (const auto& linuxClass : platform::linuxwmi::linuxClasses()) {
    std::vector<Row> found = rowsOf(provider, linuxClass.definition.name);
    for (Row& row : found) {
      for (auto& [property, value] : row) {
        for (auto at = value.find(top); at != std::string::npos; at = value.find(top, at)) {
          value.replace(at, top.size(), "<top>");
        }
      }
    }
    rows[linuxClass.definition.name] = std::move(found);
  }
  return rows;
}

const MachineRows& untouchedLaptop() {
  static const MachineRows rows = [] {
    FakeMachineTree tree;
    buildLaptop(tree);
    return allRows(tree);
  }();
  return rows;
}

// A named pipe without a writer where a file was: opening it to read would wait for ever.
void replaceWithPipe(const FakeMachineTree& tree, const std::string& relativePath) {
  const fs::path path = tree.top() / relativePath;
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

void replaceWithFolder(const FakeMachineTree& tree, const std::string& relativePath) {
  const fs::path path = tree.top() / relativePath;
  fs::remove(path);
  fs::create_directories(path / "inside");
}

// A link at `relativePath` to `targetPath` in the tree, which need not exist: it may be the
// link itself or lead back to it.
void linkLoop(const FakeMachineTree& tree, const std::string& relativePath,
              const std::string& targetPath) {
  const fs::path at = tree.top() / relativePath;
  fs::create_directories(at.parent_path());
  fs::create_symlink((tree.top() / targetPath).lexically_relative(at.parent_path()), at);
}

struct Case {
  const char* name;
  std::function<void(const FakeMachineTree&)> spoil;
  std::function<void(MachineRows&)> change;  // what the spoiled entries change
};

void expectOnlyTheChange(const Case& c) {
  SCOPED_TRACE(c.name);
  MachineRows expected = untouchedLaptop();
  c.change(expected);
  FakeMachineTree spoiled;
  buildLaptop(spoiled);
  c.spoil(spoiled);
  const MachineRows found = allRows(spoiled);
  for (const auto& [className, rows] : expected) {
    SCOPED_TRACE(className);
    EXPECT_EQ(found.at(className), rows);
  }
}

const auto kNoChange = [](MachineRows&) {};

// Where a file is expected, a pipe or a folder is not read: the facts it holds are missing,
// and the run goes on instead of waiting for a writer.
TEST(HostileMachine, EntriesThatAreNoFilesGiveMissingFacts) {
  const Case cases[] = {
      {"DMI attribute is a pipe",
       [](auto& tree) { replaceWithPipe(tree, "sys/class/dmi/id/product_name"); },
       [](MachineRows& rows) { rows["Win32_ComputerSystemProduct"][0]["Name"] = kNull; }},
      {"DMI attribute is a folder",
       [](auto& tree) { replaceWithFolder(tree, "sys/class/dmi/id/sys_vendor"); },
       [](MachineRows& rows) { rows["Win32_ComputerSystemProduct"][0]["Vendor"] = kNull; }},
      {"cpuinfo is a pipe", [](auto& tree) { replaceWithPipe(tree, "proc/cpuinfo"); },
       [](MachineRows& rows) {
         Row& processor = rows["Win32_Processor"][0];
         for (const char* fact : {"Caption", "CurrentClockSpeed", "Description", "Level",
                                  "Manufacturer", "MaxClockSpeed", "Name", "Revision"}) {
           processor[fact] = kNull;
         }
         processor["Family"] = "2";  // unknown
       }},
      {"mountinfo is a pipe", [](auto& tree) { replaceWithPipe(tree, "proc/self/mountinfo"); },
       [](MachineRows& rows) {
         rows["Win32_LogicalDisk"].clear();
         rows["Win32_LogicalDiskToPartition"].clear();
       }},
      {"meminfo is a folder", [](auto& tree) { replaceWithFolder(tree, "proc/meminfo"); },
       [](MachineRows& rows) {
         rows["Win32_OperatingSystem"][0]["FreePhysicalMemory"] = kNull;
         rows["Win32_OperatingSystem"][0]["TotalVisibleMemorySize"] = kNull;
       }},
      {"udev data is a pipe", [](auto& tree) { replaceWithPipe(tree, "run/udev/data/b8:0"); },
       [](MachineRows& rows) {
         Row& disk = rows["Win32_DiskDrive"][0];
         disk["Caption"] = disk["Model"] = "Samsung SSD 860";
         disk["SerialNumber"] = kNull;
       }},
      {"kernel module is a pipe",
       [](auto& tree) {
         replaceWithPipe(tree,
                         "lib/modules/test/kernel/drivers/net/ethernet/intel/e1000e/e1000e.ko");
       },
       [](MachineRows& rows) { rows["Win32_SystemDriver"][1]["DisplayName"] = "e1000e"; }},
      {"graphics resources are a pipe",
       [](auto& tree) { replaceWithPipe(tree, "sys/devices/pci0000:00/0000:00:02.0/resource"); },
       [](MachineRows& rows) { rows["Win32_VideoController"][0]["AdapterRAM"] = kNull; }},
      {"codec library is a pipe",
       [](auto& tree) { replaceWithPipe(tree, "usr/lib/gstreamer-1.0/libgstvorbis.so"); },
       [](MachineRows& rows) { rows["Win32_CodecFile"].erase(rows["Win32_CodecFile"].begin()); }},
  };
  for (const Case& c : cases) expectOnlyTheChange(c);
}

// Links that lead to themselves, to each other or back up the tree are never followed round.
TEST(HostileMachine, LinkLoopsChangeNothing) {
  expectOnlyTheChange({"loops",
                       [](auto& tree) {
                         linkLoop(tree, "sys/bus/pci/devices/0000:00:1f.7",
                                  "sys/bus/pci/devices/0000:00:1f.7");
                         linkLoop(tree, "sys/class/net/bond0", "sys/class/net/bond1");
                         linkLoop(tree, "sys/class/net/bond1", "sys/class/net/bond0");
                         linkLoop(tree, "sys/block/sdz", "sys/block/sdz");
                         linkLoop(tree, "sys/class/drm/card1", "sys/class/drm/card1");
                         linkLoop(tree, "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/up",
                                  "sys/devices/pci0000:00/0000:00:14.0/usb1");
                         linkLoop(tree, "sys/devices/pci0000:00/0000:00:1f.3/hdaudioC0D0/up",
                                  "sys/devices/pci0000:00/0000:00:1f.3");
                         linkLoop(tree, "sys/bus/hdaudio/devices/hdaudioC0D9",
                                  "sys/devices/pci0000:00/0000:00:1f.3/hdaudioC0D0/up");
                         linkLoop(tree, "sys/devices/system/cpu/cpu8", "sys/devices/system/cpu");
                         linkLoop(tree, "sys/class/dmi/id/board_name", "sys/class/dmi/id");
                       },
                       kNoChange});
}

// Attributes far larger than the kernel writes are read whole, NUL bytes inside a value are
// kept for the report to replace, and NUL bytes at its end go with the blanks.
TEST(HostileMachine, HugeAttributesAndNulBytesKeepTheirBytes) {
  const std::string mega(1024 * 1024, 'A');
  const Case cases[] = {
      {"1 MB DMI attribute",
       [&](auto& tree) { tree.write("sys/class/dmi/id/product_version", mega); },
       [&](MachineRows& rows) { rows["Win32_ComputerSystemProduct"][0]["Version"] = mega; }},
      {"1 MB EDID",
       [&](auto& tree) {
         tree.writeBytes("sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-eDP-1/edid", mega);
       },
       kNoChange},
      {"1 MB mount line", [&](auto& tree) { tree.write("proc/self/mountinfo", mega); },
       [](MachineRows& rows) {
         rows["Win32_LogicalDisk"].clear();
         rows["Win32_LogicalDiskToPartition"].clear();
       }},
      {"NUL byte inside a DMI attribute",
       [](auto& tree) { tree.writeBytes("sys/class/dmi/id/product_name", "20R1\0S0AB00\n"s); },
       [](MachineRows& rows) { rows["Win32_ComputerSystemProduct"][0]["Name"] = "20R1\0S0AB00"s; }},
      {"NUL bytes ending a DMI attribute",
       [](auto& tree) { tree.writeBytes("sys/class/dmi/id/sys_vendor", "LENOVO\0\0\0"s); },
       kNoChange},
  };
  for (const Case& c : cases) expectOnlyTheChange(c);
}

}  // namespace
