/*
 * Builds the single Win32_BIOS instance from the machine's DMI data, plus the SMBIOS and ACPI
 * versions read under the sysfs root. biosClass() pairs the property list with a pointer to
 * instances(), so no value is read until that function is called. A property set in instances()
 * has to appear in that list with the matching CIM type.
 */
#include <cstdio>

#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

// The firmware writes MM/DD/YYYY (or MM/DD/YY for 19YY); WMI gives a CIM datetime at UTC.
std::optional<std::string> releaseDate(const std::optional<std::string>& biosDate) {
  if (!biosDate) return std::nullopt;
  unsigned month = 0, day = 0, year = 0;
  int used = 0;
  // %n stores how many characters were consumed and is not counted in sscanf's result, hence the
  // test against 3. Comparing `used` with the string's size refuses trailing text, as in
  // "03/14/2019x".
  if (std::sscanf(biosDate->c_str(), "%u/%u/%u%n", &month, &day, &year, &used) != 3 ||
      static_cast<std::size_t>(used) != biosDate->size() || month < 1 || month > 12 || day < 1 ||
      day > 31) {
    return std::nullopt;
  }
  // "05/06/98" becomes 1998 here and ends as "19980506000000.000000+000".
  if (year < 100) year += 1900;
  // Even a ten-digit year fits: 10 + 4 digits of date, 17 fixed characters and the terminator make
  // 32.
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u000000.000000+000", year, month, day);
  return text;
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const DmiInfo& dmi = machine.dmi();
  WmiInstance instance;
  setText(instance, "Caption", dmi.biosVersion);
  setText(instance, "Description", dmi.biosVersion);
  setText(instance, "Name", dmi.biosVersion);
  setText(instance, "SMBIOSBIOSVersion", dmi.biosVersion);
  setText(instance, "Manufacturer", dmi.biosVendor);
  setBoolean(instance, "PrimaryBIOS", true);
  setDatetime(instance, "ReleaseDate", releaseDate(dmi.biosDate));
  setText(instance, "SerialNumber", dmi.productSerial);
  // Major and minor are set together or not at all.
  if (const auto version = readSmbiosVersion(machine.roots().sys)) {
    setInteger(instance, "SMBIOSMajorVersion", CIM_UINT16, version->major);
    setInteger(instance, "SMBIOSMinorVersion", CIM_UINT16, version->minor);
  }
  setBoolean(instance, "SMBIOSPresent", dmi.present);
  setText(instance, "Version", readAcpiOemVersion(machine.roots().sys));
  return {instance};
}

}  // namespace

LinuxClass biosClass() {
  return {classDefinition("Win32_BIOS", {{"Caption", CIM_STRING},
                                         {"Description", CIM_STRING},
                                         {"Manufacturer", CIM_STRING},
                                         {"Name", CIM_STRING},
                                         {"PrimaryBIOS", CIM_BOOLEAN},
                                         {"ReleaseDate", CIM_DATETIME},
                                         {"SerialNumber", CIM_STRING},
                                         {"SMBIOSBIOSVersion", CIM_STRING},
                                         {"SMBIOSMajorVersion", CIM_UINT16},
                                         {"SMBIOSMinorVersion", CIM_UINT16},
                                         {"SMBIOSPresent", CIM_BOOLEAN},
                                         {"Version", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
