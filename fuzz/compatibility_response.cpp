// The compatibility-response reader on any file: it loads the document or throws its error, and
// answers every query the window asks.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/input_file.h"
#include "gui/compatibility_response_error.h"
#include "gui/tavlo_compatibility.h"

namespace {

struct Category {
  const char* tag;
  const char* subCategories[2];
};

// The categories of the window's rows, with their sub-categories.
const Category kCategories[] = {
    {"Other", {"Audio", "Disk"}},      {"Network", {"Ethernet", nullptr}},
    {"Display", {"Monitor", "Video"}}, {"Memory", {"SDRAM", nullptr}},
    {"CPU", {"Processor", nullptr}},
};

void askEverything(const TavloCompatibility& response) {
  QString text;
  response.GetOverallCompatibility(text);
  response.GetTagNote("Overall");
  response.GetCategoryDisplayText("Overall");
  for (const Category& category : kCategories) {
    response.GetCompatibility(category.tag, text);
    response.GetCategoryDisplayText(category.tag);
    for (const char* sub : category.subCategories) {
      if (!sub) continue;
      response.GetCategoryDisplayText(QString(category.tag) + "/" + sub);
      for (const Device& device : response.GetDevices(category.tag, sub)) {
        TavloCompatibility::InterpretCompatibleStatus(device.CompatibleStatusCode.toLower());
      }
    }
  }
  response.GetLinks();
  response.GetCompatiblityServerVersion();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = QString::fromStdString(writeInputFile(data, size).string());
  try {
    askEverything(TavloCompatibility(path));
  } catch (const CompatibilityResponseError&) {
  }
  return 0;
}
