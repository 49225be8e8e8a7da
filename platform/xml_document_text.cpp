#include "platform/xml_document_text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/wmi/utf8_text.h"

namespace {

constexpr std::string_view kUtf8 = "UTF-8";
constexpr const char* kWideText = "WCHAR_T";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDeclarationStart = "<?xml";
constexpr std::string_view kDeclarationEnd = "?>";
constexpr std::string_view kEncodingAttribute = "encoding";
constexpr std::string_view kWhiteSpace = " \t\r\n";
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// The encoding named in the document's XML declaration, or empty when it names none.
std::string declaredEncoding(std::string_view document) {
  if (!document.starts_with(kDeclarationStart)) return "";
  const std::string_view declaration = document.substr(0, document.find(kDeclarationEnd));
  std::size_t at = declaration.find(kEncodingAttribute);
  if (at == std::string_view::npos) return "";
  at = declaration.find_first_not_of(kWhiteSpace, at + kEncodingAttribute.size());
  if (at == std::string_view::npos || declaration[at] != '=') return "";
  at = declaration.find_first_not_of(kWhiteSpace, at + 1);
  if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) {
    return "";
  }
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return "";
  return std::string(declaration.substr(at + 1, close - at - 1));
}

struct ConverterClose {
  void operator()(iconv_t converter) const { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, ConverterClose>;

std::optional<std::string> utf8FromEncoding(std::string_view bytes, const std::string& encoding) {
  const iconv_t opened = iconv_open(kUtf8.data(), encoding.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const Converter converter(opened);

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
    // An invalid or cut sequence: one replacement for its first byte, then go on after it.
    utf8 += kReplacementCharacter;
    ++in;
    --inLeft;
  }
  return utf8;
}

}  // namespace

std::string xmlDocumentAsUtf8(std::string_view document) {
  // A byte-order mark is UTF-8 whatever the declaration says; it stays as it is.
  const bool marked = document.starts_with(kUtf8ByteOrderMark);
  if (marked) document.remove_prefix(kUtf8ByteOrderMark.size());
  const std::string encoding = declaredEncoding(document);
  std::optional<std::string> utf8;
  if (!encoding.empty()) utf8 = utf8FromEncoding(document, encoding);
  if (!utf8) utf8 = utf8FromEncoding(document, std::string(kUtf8));
  // The C library's UTF-8 and UCS-4 decoders pass values past U+10FFFF, which are no
  // characters; a round through wide text replaces them as every other malformed sequence.
  const std::wstring wide = wideFromUtf8(*utf8);
  if (auto valid = utf8FromEncoding(
          {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)}, kWideText)) {
    utf8 = std::move(valid);
  }
  return marked ? std::string(kUtf8ByteOrderMark) + *utf8 : *utf8;
}
