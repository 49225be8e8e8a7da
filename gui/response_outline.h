#pragma once

#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "gui/device.h"
#include "gui/url_link_info.h"

class TavloCompatibility;

// What of a compatibility response is shown, shared by the window and the console verdict so
// that the two read a response alike.

// A hardware category element and its sub-category elements.
struct HardwareCategory {
  const char* name;
  std::vector<const char*> subCategories;
};

// The categories with their sub-categories in the order the window builds their rows. Each row
// lands above those built before it, so the window reads them from the last to the first.
extern const std::array<HardwareCategory, 5> kHardwareCategories;

// The element that holds the overall verdict, its display name and its note.
inline constexpr char kOverallTag[] = "Overall";

// The links shown: the response's first seven, in document order.
QList<URLLinkInfo> linksShown(const TavloCompatibility& reader);

// The text of a device's row: its description, else its caption, else "No description found.".
QString deviceRowText(const Device& device);
