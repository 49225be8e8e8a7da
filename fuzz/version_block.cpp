// The version-block reader on any block that holds at least the length its first word gives, as
// GetFileVersionInfoW hands it over: a value it finds lies inside the block.
#include "platform/version_block.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

const std::u16string_view kPaths[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040904b0\\FileVersion",
    u"\\StringFileInfo\\040904B0\\ProductVersion",
    u"\\\\StringFileInfo\\\\040904b0\\\\CompanyName\\",
    u"\\StringFileInfo",
    u"",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The length word is part of the block it measures.
  const std::size_t declared = data[0] | (data[1] << 8);
  if (declared < 2 || declared > size) return 0;
  // Exactly the declared bytes, so that a read past them is noticed.
  const std::vector<unsigned char> block(data, data + declared);
  const unsigned char* end = block.data() + block.size();
  for (const std::u16string_view path : kPaths) {
    const auto value = platform::findVersionValue(block.data(), path);
    if (!value) continue;
    // The length counts bytes, or characters of text, which take two each: at least that many
    // bytes lie inside the block.
    const auto* first = static_cast<const unsigned char*>(value->data);
    if (first < block.data() || first + value->length > end) std::abort();
  }
  return 0;
}
