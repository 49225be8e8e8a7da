#include "platform/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <type_traits>

namespace platform {
namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kWideText = "WCHAR_T";
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

struct ConverterClose {
  void operator()(iconv_t converter) const { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, ConverterClose>;

}  // namespace

std::optional<std::string> utf8FromEncoding(std::string_view bytes, const char* encoding,
                                            std::size_t unitSize) {
  const iconv_t opened = iconv_open(kUtf8, encoding);
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const Converter converter(opened);

  // Reading goes on one code unit after a sequence that is no character.
  std::string utf8;
  utf8.reserve(bytes.size());
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t converted = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, out);
    if (converted != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    utf8 += kReplacementCharacter;
    const std::size_t skipped = std::min(unitSize, inLeft);
    in += skipped;
    inLeft -= skipped;
  }
  return utf8;
}

std::string utf8FromWide(std::wstring_view wide) {
  return *utf8FromEncoding(
      {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)}, kWideText);
}

}  // namespace platform
