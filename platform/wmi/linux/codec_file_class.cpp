#include <string_view>
#include <system_error>

#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// The media frameworks' codec libraries stand in for the ACM and video codec files:
// GStreamer plugins in their plugin folders, libavcodec's real file elsewhere.
bool isCodecFile(const fs::path& folder, const std::string& name) {
  if (folder.filename() == "gstreamer-1.0") {
    constexpr std::string_view kPrefix = "libgst", kSuffix = ".so";
    return name.size() >= kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix) &&
           name.find_first_of("\n\r", kPrefix.size()) >= name.size() - kSuffix.size();
  }
  constexpr std::string_view kAvcodec = "libavcodec.so.";
  return name.starts_with(kAvcodec) &&
         consistsOf(std::string_view(name).substr(kAvcodec.size()),
                    [](char ch) { return isDecimalDigit(ch) || ch == '.'; });
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const fs::path& folder : machine.roots().codecFolders) {
    for (const auto& name : listDirectory(folder)) {
      std::error_code error;
      if (!isCodecFile(folder, name) ||
          fs::symlink_status(folder / name, error).type() != fs::file_type::regular) {
        continue;
      }
      const std::string path = (folder / name).string();
      WmiInstance instance;
      setText(instance, "Caption", path);
      setText(instance, "Name", path);
      setText(instance, "FileName", fs::path(name).stem().string());
      result.push_back(std::move(instance));
    }
  }
  return result;
}

}  // namespace

// ProductName is not a property of the Windows class; it is kept so that a query naming it
// lists the codecs with an empty product name.
LinuxClass codecFileClass() {
  return {classDefinition("Win32_CodecFile", {{"Caption", CIM_STRING},
                                              {"FileName", CIM_STRING},
                                              {"Name", CIM_STRING},
                                              {"ProductName", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
