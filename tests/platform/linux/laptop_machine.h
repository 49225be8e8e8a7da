#pragma once

#include <memory>

#include "platform/wmi/linux/linux_machine.h"
#include "tests/platform/linux/fake_device_names.h"
#include "tests/platform/linux/fake_machine_tree.h"

// A laptop: Intel chipset, NVMe and SATA disks behind AHCI, a USB stick, a HD audio codec, a USB
// receiver behind a hub, Ethernet and Wi-Fi, one connected monitor; host "x1carbon".
inline constexpr const char* kLaptopXhci = "pci0000:00/0000:00:14.0";
inline constexpr const char* kLaptopHub = "pci0000:00/0000:00:14.0/usb1/1-2";
inline constexpr const char* kLaptopReceiver = "pci0000:00/0000:00:14.0/usb1/1-2/1-2.1";
inline constexpr const char* kLaptopStick = "pci0000:00/0000:00:14.0/usb2/2-1";
inline constexpr const char* kLaptopNvme = "pci0000:00/0000:00:1d.0/0000:02:00.0";

void buildLaptop(const FakeMachineTree& tree);
platform::linuxwmi::SystemQueries laptopQueries();
std::shared_ptr<FakeDeviceNames> laptopNames();
