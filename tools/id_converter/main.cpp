// Turns the public pci.ids or usb.ids text into the id file the checker ships with.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "ids/id_resolver.h"
#include "platform/id_database_reader.h"
#include "tools/id_converter/id_xml_file.h"

namespace {

constexpr const char* kUsage = "usage: id_converter pci|usb <input .ids file> <output .xml file>";

int convert(platform::IdDatabaseKind kind, const std::filesystem::path& input,
            const std::filesystem::path& output) {
  const auto database = platform::readIdDatabaseFile(input, kind);
  if (!database) {
    std::cerr << "id_converter: cannot open " << input.string() << '\n';
    return 1;
  }
  if (database->oddLines > 0) {
    std::cerr << "id_converter: " << input.string() << ": skipped " << database->oddLines
              << " line(s) that fit no entry\n";
  }
  // Written aside and renamed, so that a failed run never leaves a partial id file.
  std::filesystem::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const char* root = kind == platform::IdDatabaseKind::kPci ? kPciRootElement : kUsbRootElement;
    if (!out || !writeIdXml(*database, root, out)) {
      std::cerr << "id_converter: cannot write " << partial.string() << '\n';
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::cerr << "id_converter: cannot write " << output.string() << ": " << error.message()
              << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::cerr << kUsage << '\n';
    return 1;
  }
  const std::string kind = argv[1];
  if (kind != "pci" && kind != "usb") {
    std::cerr << kUsage << '\n';
    return 1;
  }
  return convert(kind == "pci" ? platform::IdDatabaseKind::kPci : platform::IdDatabaseKind::kUsb,
                 argv[2], argv[3]);
}
