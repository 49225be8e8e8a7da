#include "checker/collection_plan.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "assessment/assessment_controller.h"
#include "ids/id_resolver.h"
#include "inspection/derived_device_facts.h"
#include "inspection/disk_interface_mapping.h"
#include "inspection/system_information_via_miscellaneous.h"
#include "inspection/system_information_via_wmi.h"
#include "platform/os_version.h"

namespace {

using Names = std::vector<std::string>;

boost::shared_ptr<Names> names(std::initializer_list<const char*> list) {
  auto result = boost::make_shared<Names>();
  for (const char* name : list) result->push_back(name);
  return result;
}

}  // namespace

bool isNewerThanWindows52(unsigned majorVersion, unsigned minorVersion) {
  return majorVersion > 5 || (majorVersion == 5 && minorVersion > 2);
}

bool isNewerThanWindows52() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  GetVersionExW(&info);
  return isNewerThanWindows52(info.dwMajorVersion, info.dwMinorVersion);
}

void buildCollectionPlan(const boost::shared_ptr<AssessmentController>& controller,
                         const boost::shared_ptr<PciIdResolver>& pciResolver,
                         const boost::shared_ptr<UsbIdResolver>& usbResolver,
                         const boost::function<bool()>& newerThanWindows52) {
  using boost::placeholders::_1;
  const auto add = [&](const boost::shared_ptr<SystemInformationCollector>& collector) {
    controller->addTask(collector);
  };

  auto processor =
      names({"AddressWidth", "Architecture", "Caption", "CurrentClockSpeed", "CurrentVoltage",
             "DataWidth", "Description", "DeviceID", "Family", "L2CacheSize", "L2CacheSpeed"});
  if (newerThanWindows52()) {
    processor->push_back("L3CacheSize");
    processor->push_back("L3CacheSpeed");
  }
  for (const char* name :
       {"Manufacturer", "Name", "NumberOfCores", "NumberOfLogicalProcessors", "ProcessorId",
        "ProcessorType", "SocketDesignation", "SystemName", "Version"}) {
    processor->push_back(name);
  }
  add(makeWmiCollector("CPU_Information", "CPU", "Win32_Processor", processor,
                       boost::bind(&addProcessorFacts, _1, true, true)));

  add(makeWmiCollector(
      "BIOS_Information", "BIOS", "Win32_BIOS",
      names({"Caption", "Description", "Manufacturer", "Name", "PrimaryBIOS", "ReleaseDate",
             "SerialNumber", "SMBIOSBIOSVersion", "SMBIOSMajorVersion", "SMBIOSMinorVersion",
             "SMBIOSPresent", "Version"})));

  add(makeWmiCollector("CacheMemory_Information", "CacheMemory", "Win32_CacheMemory",
                       names({"InstalledSize", "Level", "MaxCacheSize", "Name", "Status"}),
                       boost::bind(&addCacheType, _1)));

  add(makeWmiCollector("DeviceManager_Information", "Device", "Win32_PnPEntity",
                       names({"Manufacturer", "Name", "PNPDeviceID"}),
                       boost::bind(&addPciNames, _1, pciResolver)));

  add(makeWmiCollector("PciDevice_Information", "PciDevice", "Win32_PnPEntity",
                       names({"Manufacturer", "Name", "PNPDeviceID", "Status", "StatusInfo"}),
                       boost::bind(&keepPciDevices, _1, pciResolver, true)));

  add(makeWmiCollector("UsbDevice_Information", "UsbDevice", "Win32_PnPEntity",
                       names({"Manufacturer", "Name", "PNPDeviceID"}),
                       boost::bind(&keepUsbDevices, _1, usbResolver, true)));

  add(makeWmiCollector(
      "Monitor_Information", "Monitor", "Win32_DesktopMonitor",
      names({"Description", "DeviceID", "MonitorType", "Name", "PixelsPerYLogicalInch",
             "PixelsPerXLogicalInch", "ScreenHeight", "ScreenWidth"})));

  add(makeWmiCollector("Disk_Information", "Drive", "Win32_LogicalDisk",
                       names({"Caption", "Description", "DeviceID", "FileSystem", "FreeSpace",
                              "Size", "VolumeSerialNumber", "DriveType"}),
                       boost::bind(&addDiskInterfaceTypes, _1)));

  add(makeWmiCollector("NetworkAdapter_Information", "NetworkAdapter", "Win32_NetworkAdapter",
                       names({"AdapterType", "Description", "MACAddress", "Manufacturer", "Name",
                              "NetConnectionID", "PNPDeviceID", "Speed", "Availability"}),
                       boost::bind(&addPciNames, _1, pciResolver)));

  add(makeWmiCollector(
      "NetworkAdapterConfiguration_Information", "NetworkAdapterConfiguration",
      "Win32_NetworkAdapterConfiguration",
      names({"Description", "DNSHostName", "IPAddress", "IPEnabled", "MACAddress"})));

  add(makeWmiCollector("OperatingSystem_Information", "OperatingSystem", "Win32_OperatingSystem",
                       names({"BuildNumber", "Caption", "CSDVersion", "FreePhysicalMemory",
                              "TotalVisibleMemorySize", "Version", "CodeSet"})));

  add(makeWmiCollector("SystemDriver_Information", "SystemDriver", "Win32_SystemDriver",
                       names({"DisplayName", "PathName", "ServiceType"})));

  add(makeWmiCollector(
      "VideoController_Information", "VideoController", "Win32_VideoController",
      names({"AdapterCompatibility", "AdapterRAM", "Caption", "CurrentBitsPerPixel",
             "CurrentHorizontalResolution", "CurrentNumberOfColors", "CurrentVerticalResolution",
             "Description", "DeviceID", "DriverVersion", "InstalledDisplayDrivers", "Name",
             "PNPDeviceID", "VideoModeDescription", "VideoProcessor", "Availability"}),
      boost::bind(&addPciNames, _1, pciResolver)));

  add(makeWmiCollector("AudioDevice_Information", "AudioDevice", "Win32_SoundDevice",
                       names({"Caption", "Description", "Manufacturer", "Name", "PNPDeviceID",
                              "ProductName", "Status", "StatusInfo"}),
                       boost::bind(&addAudioFacts, _1, pciResolver, usbResolver)));

  add(makeWmiCollector("Codec_Information", "CodecFile", "Win32_CodecFile",
                       names({"Caption", "Name", "ProductName"})));

  add(makeWmiCollector("ComputerSystem_Information", "ComputerSystem",
                       "Win32_ComputerSystemProduct",
                       names({"IdentifyingNumber", "Name", "UUID", "Vendor", "Version"})));

  add(makeWmiCollector("IdeController_Information", "IdeController", "Win32_IDEController",
                       names({"Manufacturer", "Name", "PNPDeviceID"}),
                       boost::bind(&addPciNames, _1, pciResolver)));

  add(makeWmiCollector("SCSIController_Information", "SCSIController", "Win32_SCSIController",
                       names({"DriverName", "HardwareVersion", "Manufacturer", "MaxTransferRate",
                              "Name", "PNPDeviceID"}),
                       boost::bind(&addPciNames, _1, pciResolver)));

  add(boost::make_shared<SystemInformationViaMiscellaneous>(
      "Version_Information", "Version", names({"TavloReadyVersion", "DotNetVersionInstalled"})));
}
