/*
 * Turns each codec folder on the HD audio bus into one entry per function group, with a
 * Windows-style instance id. The facts common to a codec are read once into a base record, which
 * is then copied for its audio and modem groups. The id also depends on the PCI controller above
 * the codec, so the PCI devices must have been read before this runs.
 */
#include "platform/wmi/linux/hda_codecs.h"

#include <cstdio>

#include "platform/wmi/linux/device_ancestor.h"
#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Packs the ids into fixed-width fields: vendorId 0x10ec0887 splits into VEN 10ec and DEV 0887,
// and revisionId 0x100302 loses its low byte to give REV 1003. The last four digits are codec
// address and node, so address 0 with node 1 ends in 0001.
std::string instanceId(const HdaFunction& function, unsigned address, std::uint64_t node,
                       const PciDevice* controller) {
  // A codec sits one level below its controller. Without a known controller, the depth of a root
  // bus function (3) is assumed, giving 4, and the codec's own place is hashed instead of the
  // controller's id.
  const int depth = (controller ? pciDepth(controller->place) : 3) + 1;
  const std::string parentKey = controller ? controller->instanceId : function.place.string();
  return std::string("HDAUDIO\\FUNC_") + (function.modem ? "02" : "01") + "&VEN_" +
         hexText(function.vendorId >> 16, 4) + "&DEV_" + hexText(function.vendorId & 0xFFFF, 4) +
         "&SUBSYS_" + hexText(function.subsystemId, 8) + "&REV_" +
         hexText((function.revisionId >> 8) & 0xFFFF, 4) + "\\" + std::to_string(depth) + "&" +
         parentHash(parentKey) + "&0&" + hexText(address, 2) + hexText(node, 2);
}

}  // namespace

std::vector<HdaFunction> readHdaFunctions(const fs::path& sysRoot,
                                          const std::vector<PciDevice>& pciDevices) {
  std::vector<HdaFunction> functions;
  const fs::path folder = sysRoot / "bus/hdaudio/devices";
  for (const auto& name : listDirectory(folder)) {
    const fs::path entry = folder / name;
    unsigned card = 0, address = 0;
    // "hdaudioC0D2" gives address 2; the card number is parsed only to check the form of the name.
    if (std::sscanf(name.c_str(), "hdaudioC%uD%u", &card, &address) != 2) continue;
    const auto place = resolveUnder(sysRoot, entry);
    const auto vendorId = readHex(entry / "vendor_id");
    // The place and the vendor id are required, while missing subsystem and revision ids become 0.
    if (!place || !vendorId) continue;
    HdaFunction base;
    base.place = *place;
    base.vendorId = static_cast<std::uint32_t>(*vendorId);
    base.subsystemId = static_cast<std::uint32_t>(readHex(entry / "subsystem_id").value_or(0));
    base.revisionId = static_cast<std::uint32_t>(readHex(entry / "revision_id").value_or(0));
    base.vendorName = readAttribute(entry / "vendor_name");
    base.chipName = readAttribute(entry / "chip_name");
    base.driver = linkName(entry / "driver");
    const PciDevice* controller = findAncestor(pciDevices, base.place);
    // A codec lists the node of each function group it has; 0 means it has none of that kind.
    for (const bool modem : {false, true}) {
      const auto node = readHex(entry / (modem ? "mfg" : "afg"));
      if (!node || *node == 0) continue;
      HdaFunction function = base;
      function.modem = modem;
      function.instanceId = instanceId(function, address, *node, controller);
      functions.push_back(std::move(function));
    }
  }
  return functions;
}

}  // namespace platform::linuxwmi
