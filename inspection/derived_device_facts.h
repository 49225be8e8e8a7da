#pragma once

#include <boost/shared_ptr.hpp>

#include "ids/id_resolver.h"
#include "inspection/collected_results.h"
#include "inspection/system_information_via_wmi.h"

// The derived tasks: each edits the instances of `collector` in place, from inside its
// collect(), without taking its lock. Keys are either inserted (an existing entry stays as it
// is) or set (the value is replaced); new entries have an empty error text.

// Inserts Vendor_Id, Device_Id, Vendor_Name, Device_Name and, unless the subsystem is eight
// zeros, SubSystem_Id and SubSystem_Name for every instance whose PNPDeviceID carries
// VEN_, DEV_ and SUBSYS_ fields. Returns true.
bool addPciNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<PciIdResolver>& pciResolver);

// Inserts Vendor_Id, Device_Id, Vendor_Name, Device_Name for every instance whose PNPDeviceID
// begins USB\VID_xxxx&PID_xxxx. Returns true.
bool addUsbNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<UsbIdResolver>& usbResolver);

// Whether the instance's PNPDeviceID begins PCI\ (USB\), case-sensitively.
bool isPciDevice(const PropertyMap& instance);
bool isUsbDevice(const PropertyMap& instance);

// Drops every instance that is not a PCI (USB) device, keeping the order of the rest; then
// adds the names when `lookUpNames` and returns what that gives, else returns false.
bool keepPciDevices(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                    const boost::shared_ptr<PciIdResolver>& pciResolver, bool lookUpNames);
bool keepUsbDevices(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                    const boost::shared_ptr<UsbIdResolver>& usbResolver, bool lookUpNames);

// PCI names, USB names, then StatusInfoText for StatusInfo 1 to 5 (inserted). True only if
// both name steps succeeded.
bool addAudioFacts(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                   const boost::shared_ptr<PciIdResolver>& pciResolver,
                   const boost::shared_ptr<UsbIdResolver>& usbResolver);

// Sets Cache_Type from the Level code. False if any Level is not a whole integer.
bool addCacheType(const boost::shared_ptr<SystemInformationViaWmi>& collector);

// Runs the steps the flags ask for. False only when the collector or its results are missing.
bool addProcessorFacts(const boost::shared_ptr<SystemInformationViaWmi>& collector, bool setWidth,
                       bool setVirtualisation);

// Sets CpuWidth ("32", "64" or "Unknown") in every instance, from CPUID.
bool setCpuWidth(const boost::shared_ptr<SystemInformationViaWmi>& collector);

// Sets VmxSupport ("1" or "0") in every instance, from hasHardwareVirtualisation().
bool setVmxSupport(const boost::shared_ptr<SystemInformationViaWmi>& collector);

// Whether the processor offers VMX (Intel) or SVM (AMD); false for any other vendor. Whether
// the firmware has it switched on is not tested.
bool hasHardwareVirtualisation();
