/*
 * Decides which parts of a response are shown: categories, links and device text.
 */
#include "gui/response_outline.h"

#include "gui/tavlo_compatibility.h"

namespace {

constexpr qsizetype kMaximumLinks = 7;
const QString kNoDescription = QStringLiteral("No description found.");

}  // namespace

const std::array<HardwareCategory, 5> kHardwareCategories = {{
    {"Other", {"Audio", "Disk"}},
    {"Network", {"Ethernet"}},
    {"Display", {"Monitor", "Video"}},
    {"Memory", {"SDRAM"}},
    {"CPU", {"Processor"}},
}};

QList<URLLinkInfo> linksShown(const TavloCompatibility& reader) {
  // A shorter list is returned whole, and an empty one stays empty.
  return reader.GetLinks().mid(0, kMaximumLinks);
}

QString deviceRowText(const Device& device) {
  // A null string counts as empty too, but one of spaces alone is shown.
  if (!device.Description.isEmpty()) return device.Description;
  if (!device.Caption.isEmpty()) return device.Caption;
  return kNoDescription;
}
