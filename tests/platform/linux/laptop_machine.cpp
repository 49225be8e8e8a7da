#include "tests/platform/linux/laptop_machine.h"

#include <string>
#include <tuple>

#include "tests/platform/linux/module_file.h"

void buildLaptop(const FakeMachineTree& tree) {
  tree.addPciFunction("pci0000:00/0000:00:00.0", 0x8086, 0x3e34, 0, 0, 0x0c, 0x060000,
                      std::nullopt);
  tree.addPciFunction("pci0000:00/0000:00:02.0", 0x8086, 0x3ea0, 0x17aa, 0x2292, 0x02, 0x030000,
                      "i915");
  tree.write("sys/devices/pci0000:00/0000:00:02.0/resource",
             "0x00000000a0000000 0x00000000a0ffffff 0x0000000000140204\n"
             "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
             "0x0000000090000000 0x000000009fffffff 0x000000000014220c");
  tree.addPciFunction(kLaptopXhci, 0x8086, 0x9ded, 0x17aa, 0x2292, 0x30, 0x0c0330, "xhci_hcd");
  tree.addPciFunction("pci0000:00/0000:00:14.3", 0x8086, 0x9df0, 0x8086, 0x0034, 0x30, 0x028000,
                      "iwlwifi");
  tree.addPciFunction("pci0000:00/0000:00:17.0", 0x8086, 0x9dd3, 0x17aa, 0x2292, 0x30, 0x010601,
                      "ahci");
  tree.addPciFunction("pci0000:00/0000:00:1d.0", 0x8086, 0x9db0, 0x17aa, 0x2292, 0xf0, 0x060400,
                      "pcieport");
  tree.addPciFunction("pci0000:00/0000:00:1f.3", 0x8086, 0x9dc8, 0x17aa, 0x2292, 0x30, 0x040380,
                      "snd_hda_intel");
  tree.addPciFunction("pci0000:00/0000:00:1f.6", 0x8086, 0x15be, 0x17aa, 0x2292, 0x30, 0x020000,
                      "e1000e");
  tree.addPciFunction(kLaptopNvme, 0x144d, 0xa808, 0x144d, 0xa801, 0x00, 0x010802, "nvme");

  tree.addDevice("LNXSYSTM:00", {{"hid", "LNXSYSTM"}});
  tree.link("sys/bus/acpi/devices/LNXSYSTM:00", "sys/devices/LNXSYSTM:00");
  tree.addDevice("LNXSYSTM:00/PNP0C0A:00", {{"hid", "PNP0C0A"}, {"uid", "1"}, {"status", "31"}});
  tree.link("sys/bus/acpi/devices/PNP0C0A:00", "sys/devices/LNXSYSTM:00/PNP0C0A:00");
  tree.addDevice("LNXSYSTM:00/PNP0C0E:00", {{"hid", "PNP0C0E"}, {"status", "0"}});
  tree.link("sys/bus/acpi/devices/PNP0C0E:00", "sys/devices/LNXSYSTM:00/PNP0C0E:00");

  tree.addUsbDevice(std::string(kLaptopXhci) + "/usb1",
                    {{"idVendor", "1d6b"},
                     {"idProduct", "0002"},
                     {"bcdDevice", "0601"},
                     {"bDeviceClass", "09"},
                     {"speed", "480"},
                     {"product", "xHCI Host Controller"},
                     {"manufacturer", "Linux 6.1.0-18-amd64 xhci-hcd"}});
  tree.addUsbDevice(std::string(kLaptopXhci) + "/usb2", {{"idVendor", "1d6b"},
                                                         {"idProduct", "0003"},
                                                         {"bcdDevice", "0601"},
                                                         {"bDeviceClass", "09"},
                                                         {"speed", "5000"}});
  tree.addUsbDevice(kLaptopHub,
                    {{"idVendor", "05e3"},
                     {"idProduct", "0610"},
                     {"bcdDevice", "9398"},
                     {"bDeviceClass", "09"},
                     {"product", "USB2.0 Hub"}},
                    "usb");
  tree.addUsbDevice(std::string(kLaptopHub) + "/1-2:1.0",
                    {{"bInterfaceNumber", "00"}, {"bInterfaceClass", "09"}}, "hub");
  tree.addUsbDevice(kLaptopReceiver, {{"idVendor", "046d"},
                                      {"idProduct", "c52b"},
                                      {"bcdDevice", "1211"},
                                      {"bDeviceClass", "00"},
                                      {"manufacturer", "Logitech"},
                                      {"product", "USB Receiver"}});
  for (const char* number : {"0", "1", "2"}) {
    tree.addUsbDevice(std::string(kLaptopReceiver) + "/1-2.1:1." + number,
                      {{"bInterfaceNumber", std::string("0") + number}, {"bInterfaceClass", "03"}},
                      "usbhid");
  }
  tree.addUsbDevice(kLaptopStick, {{"idVendor", "0781"},
                                   {"idProduct", "5583"},
                                   {"bcdDevice", "0100"},
                                   {"bDeviceClass", "00"},
                                   {"serial", "4C530001231115117172"}});
  tree.addUsbDevice(std::string(kLaptopStick) + "/2-1:1.0",
                    {{"bInterfaceNumber", "00"}, {"bInterfaceClass", "08"}}, "usb-storage");

  tree.addDevice("pci0000:00/0000:00:1f.3/hdaudioC0D0",
                 {{"vendor_id", "0x10ec0257"},
                  {"subsystem_id", "0x17aa2292"},
                  {"revision_id", "0x100001"},
                  {"afg", "0x1"},
                  {"mfg", "0x0"},
                  {"vendor_name", "Realtek"},
                  {"chip_name", "ALC257"}},
                 "snd_hda_codec_realtek");
  tree.link("sys/bus/hdaudio/devices/hdaudioC0D0",
            "sys/devices/pci0000:00/0000:00:1f.3/hdaudioC0D0");

  tree.addDevice("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0",
                 {{"model", "Samsung SSD 860 "}, {"vendor", "ATA     "}});
  tree.addDisk("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "sda", "8:0", 976773168,
               false, {{"sda1", "8:1", 2048, 976771072}});
  tree.write("run/udev/data/b8:0",
             "E:ID_MODEL_ENC=Samsung\\x20SSD\\x20860\\x20EVO\\x20500GB\\x20\\x20\\x20\n"
             "E:ID_SERIAL_SHORT=S3Z9NB0K123456A");
  tree.addDevice(std::string(kLaptopStick) + "/2-1:1.0/host1/target1:0:0/1:0:0:0",
                 {{"model", "Ultra           "}, {"vendor", "SanDisk "}});
  tree.addDisk(std::string(kLaptopStick) + "/2-1:1.0/host1/target1:0:0/1:0:0:0", "sdb", "8:16",
               60063744, true, {{"sdb1", "8:17", 32, 60063712}});
  tree.addDevice(std::string(kLaptopNvme) + "/nvme/nvme0",
                 {{"model", "Samsung SSD 970 EVO Plus 1TB"}, {"serial", "S4EWNX0N123456"}});
  tree.addDisk(std::string(kLaptopNvme) + "/nvme/nvme0", "nvme0n1", "259:0", 1953525168, false,
               {{"nvme0n1p1", "259:1", 2048, 1048576},
                {"nvme0n1p2", "259:2", 1050624, 32768},
                {"nvme0n1p3", "259:3", 1083392, 98916608},
                {"nvme0n1p4", "259:4", 100000000, 1853525168}});
  tree.write("run/udev/data/b259:1", "E:ID_FS_UUID=1a2b-3c4d");
  tree.write("run/udev/data/b259:2", "E:ID_PART_ENTRY_TYPE=e3c9e316-0b5c-4db8-817d-f92df00215ae");
  tree.write("run/udev/data/b259:3", "E:ID_FS_UUID=0a1b2c3d-1111-2222-3333-444455556666");
  tree.addDisk("virtual/block", "loop0", "7:0", 1000, false, {});

  tree.write("proc/self/mountinfo",
             "21 1 259:3 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p3 rw\n"
             "22 21 0:5 / /proc rw - proc proc rw\n"
             "23 21 0:21 / /sys rw - sysfs sysfs rw\n"
             "24 21 0:25 / /run rw - tmpfs tmpfs rw\n"
             "25 21 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
             "26 21 259:4 / /home rw - ext4 /dev/nvme0n1p4 rw\n"
             "27 21 8:1 / /data\\040disk rw - ext4 /dev/sda1 rw\n"
             "28 21 259:3 /var/lib/images /srv/images rw - ext4 /dev/nvme0n1p3 rw\n"
             "29 21 8:17 / /media/user/STICK rw - vfat /dev/sdb1 rw\n"
             "30 21 0:45 / /mnt/share rw - nfs4 server:/export rw\n"
             "31 21 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro");

  tree.addNetworkInterface("virtual", "lo",
                           {{"ifindex", "1"},
                            {"type", "772"},
                            {"addr_len", "6"},
                            {"address", "00:00:00:00:00:00"},
                            {"flags", "0x9"}});
  tree.addNetworkInterface("pci0000:00/0000:00:1f.6", "enp0s31f6",
                           {{"ifindex", "2"},
                            {"type", "1"},
                            {"addr_len", "6"},
                            {"address", "8c:16:45:aa:bb:cc"},
                            {"carrier", "0"},
                            {"flags", "0x1003"}});
  tree.addNetworkInterface("pci0000:00/0000:00:14.3", "wlp0s20f3",
                           {{"ifindex", "3"},
                            {"type", "1"},
                            {"addr_len", "6"},
                            {"address", "a0:51:0b:11:22:33"},
                            {"carrier", "1"},
                            {"flags", "0x1003"},
                            {"wireless/.present", ""}});
  tree.addNetworkInterface("", "docker0",
                           {{"ifindex", "4"},
                            {"type", "1"},
                            {"addr_len", "6"},
                            {"address", "02:42:ac:11:00:01"},
                            {"carrier", "0"},
                            {"flags", "0x1003"},
                            {"speed", "-1"}});

  tree.write("sys/class/dmi/id/bios_vendor", "LENOVO");
  tree.write("sys/class/dmi/id/bios_version", "N2HET46W (1.29 )");
  tree.write("sys/class/dmi/id/bios_date", "03/09/2021");
  tree.write("sys/class/dmi/id/sys_vendor", "LENOVO");
  tree.write("sys/class/dmi/id/product_name", "20R1S0AB00");
  tree.write("sys/class/dmi/id/product_version", "ThinkPad X1 Carbon 7th");

  std::string cpuinfo;
  for (int cpu = 0; cpu < 8; ++cpu) {
    cpuinfo += "processor\t: " + std::to_string(cpu) +
               "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 142\n"
               "model name\t: Intel(R) Core(TM) i7-10510U CPU @ 1.80GHz\nstepping\t: 12\n"
               "cpu MHz\t\t: 2300.000\nflags\t\t: fpu vme lm vmx\n\n";
    const std::string folder = "sys/devices/system/cpu/cpu" + std::to_string(cpu);
    const std::string core = std::to_string(cpu % 4) + "," + std::to_string(cpu % 4 + 4);
    tree.write(folder + "/topology/physical_package_id", "0");
    tree.write(folder + "/topology/core_cpus_list", core);
    const std::tuple<const char*, const char*, const char*, std::string> caches[] = {
        {"1", "Data", "32K", core},
        {"1", "Instruction", "32K", core},
        {"2", "Unified", "256K", core},
        {"3", "Unified", "8192K", "0-7"}};
    for (int i = 0; i < 4; ++i) {
      const std::string index = folder + "/cache/index" + std::to_string(i);
      tree.write(index + "/level", std::get<0>(caches[i]));
      tree.write(index + "/type", std::get<1>(caches[i]));
      tree.write(index + "/size", std::get<2>(caches[i]));
      tree.write(index + "/shared_cpu_list", std::get<3>(caches[i]));
    }
  }
  tree.write("proc/cpuinfo", cpuinfo);
  tree.write("sys/devices/system/cpu/online", "0-7");

  tree.addDevice("pci0000:00/0000:00:02.0/drm/card0", {});
  tree.link("sys/class/drm/card0", "sys/devices/pci0000:00/0000:00:02.0/drm/card0");
  tree.addDevice("pci0000:00/0000:00:02.0/drm/card0/card0-eDP-1",
                 {{"status", "connected"}, {"enabled", "enabled"}});
  tree.writeBytes("sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-eDP-1/edid",
                  std::string("\x00\xff\xff\xff\xff\xff\xff\x00\x30\xae", 10));
  tree.link("sys/class/drm/card0-eDP-1",
            "sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-eDP-1");
  tree.addDevice("pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1", {{"status", "disconnected"}});
  tree.link("sys/class/drm/card0-HDMI-A-1",
            "sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1");
  tree.addDevice("pci0000:00/0000:00:02.0/graphics/fb0",
                 {{"virtual_size", "1920,1080"}, {"bits_per_pixel", "32"}});
  tree.link("sys/devices/pci0000:00/0000:00:02.0/graphics/fb0/device",
            "sys/devices/pci0000:00/0000:00:02.0");
  tree.link("sys/class/graphics/fb0", "sys/devices/pci0000:00/0000:00:02.0/graphics/fb0");

  tree.write("proc/meminfo",
             "MemTotal:       16159096 kB\nMemFree:         1234567 kB\n"
             "MemAvailable:    9876543 kB\nBuffers:          345678 kB");
  tree.write("etc/os-release",
             "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"");
  tree.write("proc/modules",
             "e1000e 286720 0 - Live 0x0000000000000000\n"
             "ext4 937984 2 - Live 0x0000000000000000");
  tree.write("proc/filesystems", "nodev\tsysfs\n\text4\n\tvfat");
  tree.write("lib/modules/test/modules.dep",
             "kernel/drivers/net/ethernet/intel/e1000e/e1000e.ko:\n"
             "kernel/fs/ext4/ext4.ko.xz: kernel/fs/jbd2/jbd2.ko.xz");
  tree.writeBytes("lib/modules/test/kernel/drivers/net/ethernet/intel/e1000e/e1000e.ko",
                  moduleFileWithModinfo(std::string("license=GPL v2\0description=Intel(R) PRO/1000 "
                                                    "Network Driver\0author=Intel\0",
                                                    73)));
  tree.writeBytes("lib/modules/test/kernel/fs/ext4/ext4.ko.xz",
                  "\xfd"
                  "7zXZ");
  tree.write("lib/modules/test/modules.builtin", "kernel/drivers/ata/ahci.ko");
  tree.writeBytes(
      "lib/modules/test/modules.builtin.modinfo",
      std::string("ahci.license=GPL\0ahci.description=AHCI SATA low-level driver\0", 62));
  tree.write("sys/module/ahci/parameters/marvell_enable", "1");
  tree.write("sys/module/printk/parameters/time", "N");

  tree.writeBytes("usr/lib/gstreamer-1.0/libgstvorbis.so", "plugin");
  tree.writeBytes("usr/lib/gstreamer-1.0/notes.txt", "not a plugin");
  tree.writeBytes("usr/lib/multiarch/libavcodec.so.59.37.100", "codec");
  tree.writeBytes("usr/lib/multiarch/libgstreamer-1.0.so.0", "core library");
}

platform::linuxwmi::SystemQueries laptopQueries() {
  platform::linuxwmi::SystemQueries queries;
  queries.facts = [] {
    return platform::linuxwmi::SystemFacts{"x1carbon.example.org", "6.1.0-18-amd64", "x86_64"};
  };
  queries.space =
      [](const std::string& mountPoint) -> std::optional<platform::linuxwmi::SpaceFigures> {
    if (mountPoint == "/") return platform::linuxwmi::SpaceFigures{50643697664, 20123456512};
    if (mountPoint == "/boot/efi") return platform::linuxwmi::SpaceFigures{535805952, 530000000};
    return std::nullopt;
  };
  queries.addresses = [] {
    return std::vector<platform::linuxwmi::InterfaceAddress>{
        {"lo", false, "127.0.0.1"},
        {"wlp0s20f3", true, "fe80::a251:bff:fe11:2233"},
        {"wlp0s20f3", false, "192.168.1.23"},
        {"docker0", false, "172.17.0.1"}};
  };
  queries.cpuid = [](std::uint32_t leaf,
                     std::uint32_t subleaf) -> std::optional<platform::linuxwmi::CpuidRegisters> {
    if (leaf != 1 || subleaf != 0) return std::nullopt;
    return platform::linuxwmi::CpuidRegisters{0x000806EC, 0x00100800, 0x7FFAFBBF, 0xBFEBFBFF};
  };
  return queries;
}

std::shared_ptr<FakeDeviceNames> laptopNames() {
  auto names = std::make_shared<FakeDeviceNames>();
  names->pciVendors = {{0x8086, "Intel Corporation"}, {0x144d, "Samsung Electronics Co Ltd"}};
  names->pciDevices = {{{0x8086, 0x15be}, "Ethernet Connection (6) I219-V"},
                       {{0x8086, 0x9df0}, "Cannon Point-LP CNVi [Wireless-AC]"},
                       {{0x8086, 0x3ea0}, "WhiskeyLake-U GT2 [UHD Graphics 620]"},
                       {{0x8086, 0x9dd3}, "Cannon Point-LP SATA Controller [AHCI Mode]"},
                       {{0x144d, 0xa808}, "NVMe SSD Controller SM981/PM981/PM983"}};
  names->usbVendors = {
      {0x046d, "Logitech, Inc."}, {0x05e3, "Genesys Logic, Inc."}, {0x0781, "SanDisk Corp."}};
  names->usbProducts = {{{0x046d, 0xc52b}, "Unifying Receiver"}, {{0x0781, 0x5583}, "Ultra Fit"}};
  return names;
}
