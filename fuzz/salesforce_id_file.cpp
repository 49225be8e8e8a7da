// The salesforce-file copy on any file: the text comes out as UTF-8 whatever encoding the file
// declares, and the file is read or refused with the XML reader's error.
#include "assessment/salesforce_id_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/property_tree/xml_parser.hpp>

#include "fuzz/input_file.h"
#include "platform/xml_document_text.h"

namespace {

bool isUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!isUtf8(xmlDocumentAsUtf8({reinterpret_cast<const char*>(data), size}))) std::abort();
  try {
    readSalesforceIdFile(writeInputFile(data, size).string());
  } catch (const boost::property_tree::xml_parser_error&) {
  }
  return 0;
}
