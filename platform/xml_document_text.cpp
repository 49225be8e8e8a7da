#include "platform/xml_document_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/text_decoder.h"
#include "platform/utf32_text.h"
#include "platform/wmi/ansi_code_page.h"
#include "platform/wmi/ascii_case.h"
#include "platform/wmi/utf8_text.h"

namespace {

using platform::utf8FromEncoding;

constexpr const char* kUtf16 = "UTF-16";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 2> kUtf16ByteOrderMarks = {"\xFF\xFE", "\xFE\xFF"};
constexpr std::size_t kUtf16UnitSize = 2;
// Checked before UTF-16's: the little-endian mark begins with UTF-16's, and no XML document
// begins with U+0000.
constexpr std::string_view kUtf32LittleEndianMark("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BigEndianMark("\0\0\xFE\xFF", 4);
constexpr std::string_view kDeclarationStart = "<?xml";
constexpr std::string_view kDeclarationEnd = "?>";
constexpr std::string_view kEncodingAttribute = "encoding";
constexpr std::string_view kWhiteSpace = " \t\r\n";

// Names of ISO-8859-1 and US-ASCII that web browsers read as Windows-1252: programs on Windows
// write their ANSI code page under these names, so quotes and the euro sign come labelled so.
constexpr std::array<std::string_view, 14> kReadAsWindows1252 = {
    "iso-8859-1",  "iso8859-1", "iso88591", "iso_8859-1",     "iso_8859-1:1987",
    "iso-ir-100",  "latin1",    "l1",       "cp819",          "ibm819",
    "csisolatin1", "us-ascii",  "ascii",    "ansi_x3.4-1968",
};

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

// Names of Windows-1252 itself and of UTF-8 that the system's decoders read just as the code page
// table and the UTF-8 reader here do; text under them is converted here, in one pass.
constexpr std::array<std::string_view, 2> kWindows1252 = {"windows-1252", "cp1252"};
constexpr std::array<std::string_view, 2> kUtf8 = {"utf-8", "utf8"};

template <std::size_t size>
bool isOneOf(const std::array<std::string_view, size>& names, std::string_view encoding) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    return equalsIgnoringAsciiCase(name, encoding);
  });
}

// The text of a document without byte-order mark (`markedUtf8` when it had a UTF-8 one).
std::string documentText(std::string_view document, bool markedUtf8) {
  // The mark is written by the program that wrote the text; a declaration is often copied from
  // elsewhere. Only bytes that spell no UTF-8 show the mark to be the wrong one.
  if (markedUtf8 && isUtf8(document)) return std::string(document);
  const std::string encoding = declaredEncoding(document);
  if (isOneOf(kReadAsWindows1252, encoding)) {
    return utf8FromAnsiCodePage(document, UndefinedByte::kept);
  }
  if (isOneOf(kWindows1252, encoding)) {
    return utf8FromAnsiCodePage(document, UndefinedByte::replaced);
  }
  if (isOneOf(kUtf8, encoding) && isUtf8(document)) return std::string(document);
  if (!encoding.empty()) {
    auto utf8 = utf8FromEncoding(document, encoding.c_str());
    if (!utf8) return repairedUtf8(std::string(document));
    // A declaration read in the encoding it names spells itself. A writer to a string in memory
    // declares the string's UTF-16 over text that is then saved in single bytes. The C
    // library's decoders pass values past U+10FFFF, which repairedUtf8 replaces as it should.
    if (utf8->starts_with(kDeclarationStart)) return repairedUtf8(std::move(*utf8));
  }
  if (markedUtf8) return repairedUtf8(std::string(document));
  if (isUtf8(document)) return std::string(document);
  // Undeclared text that is no UTF-8 comes from a program that wrote its ANSI code page.
  return utf8FromAnsiCodePage(document, UndefinedByte::kept);
}

}  // namespace

std::string xmlDocumentAsUtf8(std::string_view document) {
  for (const bool bigEndian : {false, true}) {
    const std::string_view mark = bigEndian ? kUtf32BigEndianMark : kUtf32LittleEndianMark;
    if (document.starts_with(mark)) return utf8FromUtf32(document.substr(mark.size()), bigEndian);
  }
  if (std::any_of(kUtf16ByteOrderMarks.begin(), kUtf16ByteOrderMarks.end(),
                  [&](std::string_view mark) { return document.starts_with(mark); })) {
    return *utf8FromEncoding(document, kUtf16, kUtf16UnitSize);
  }
  const bool markedUtf8 = document.starts_with(kUtf8ByteOrderMark);
  if (markedUtf8) document.remove_prefix(kUtf8ByteOrderMark.size());
  std::string utf8 = documentText(document, markedUtf8);
  if (markedUtf8) utf8.insert(0, kUtf8ByteOrderMark);
  return utf8;
}
