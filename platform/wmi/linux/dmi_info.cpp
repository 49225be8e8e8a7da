/*
 * Reads the firmware's identification from three places beneath the sysfs root: text attributes,
 * the raw SMBIOS entry point and the ACPI table headers. The three readers share no state and can
 * be called in any order.
 */
#include "platform/wmi/linux/dmi_info.h"

#include <cstdint>
#include <system_error>

#include "platform/regular_file.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Firmware writes blanks for fields it leaves empty; those are no value, not a value.
std::optional<std::string> field(const fs::path& folder, const char* name) {
  auto text = readAttribute(folder / name);
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

DmiInfo readDmiInfo(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "class/dmi/id";
  DmiInfo info;
  std::error_code error;
  // The error_code overload does not throw; a failed lookup counts as no folder, and all fields
  // then stay nullopt.
  info.present = fs::is_directory(folder, error);
  if (!info.present) return info;
  info.biosVendor = field(folder, "bios_vendor");
  info.biosVersion = field(folder, "bios_version");
  info.biosDate = field(folder, "bios_date");
  info.systemVendor = field(folder, "sys_vendor");
  info.productName = field(folder, "product_name");
  info.productVersion = field(folder, "product_version");
  info.productSerial = field(folder, "product_serial");
  info.productUuid = field(folder, "product_uuid");
  return info;
}

std::optional<SmbiosVersion> readSmbiosVersion(const fs::path& sysRoot) {
  const auto entry = readRegularFile(sysRoot / "firmware/dmi/tables/smbios_entry_point");
  if (!entry) return std::nullopt;
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>((*entry)[i]); };
  // The two anchors have different layouts: major and minor are bytes 7 and 8 after "_SM3_", but
  // bytes 6 and 7 after "_SM_". The size checks keep byteAt inside the data.
  if (entry->starts_with("_SM3_") && entry->size() > 8) return SmbiosVersion{byteAt(7), byteAt(8)};
  if (entry->starts_with("_SM_") && entry->size() > 7) return SmbiosVersion{byteAt(6), byteAt(7)};
  return std::nullopt;
}

std::optional<std::string> readAcpiOemVersion(const fs::path& sysRoot) {
  for (const char* table : {"XSDT", "RSDT", "FACP"}) {
    const auto bytes = readRegularFile(sysRoot / "firmware/acpi/tables" / table);
    // The revision ends at byte 27, so 28 bytes are enough for all reads below. An unreadable or
    // shorter table passes the turn to the next name.
    if (!bytes || bytes->size() < 28) continue;
    std::string oemId = bytes->substr(10, 6);
    // The explicit length 2 keeps the NUL among the padding characters. An id of padding only
    // gives npos, and npos + 1 wraps to 0, so it becomes empty and is then filled with six spaces.
    oemId.resize(oemId.find_last_not_of(std::string(" \0", 2)) + 1);
    oemId.resize(6, ' ');
    std::uint32_t revision = 0;
    // The revision is stored little-endian, so the loop starts at its highest byte: 09 20 07 01
    // gives 0x01072009.
    for (int i = 3; i >= 0; --i)
      revision = (revision << 8) | static_cast<unsigned char>((*bytes)[24 + i]);
    return oemId + " - " + toUpper(hexTextShort(revision));
  }
  return std::nullopt;
}

}  // namespace platform::linuxwmi
