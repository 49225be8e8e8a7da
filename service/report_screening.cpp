#include "service/report_screening.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/wmi/utf8_text.h"
#include "platform/xml_document_text.h"
#include "platform/xml_markup_scanner.h"
#include "service/request_refused.h"

namespace {

constexpr unsigned kBadRequest = 400;
constexpr unsigned kContentTooLarge = 413;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

bool isXmlCharacter(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= kLastCodePoint);
}

std::string codePointName(std::uint32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

[[noreturn]] void refuse(unsigned status, const std::string& reason, std::string_view text,
                         std::size_t offset) {
  const auto line = std::count(text.begin(), text.begin() + offset, '\n') + 1;
  throw RequestRefused(status, "the report " + reason + " (line " + std::to_string(line) + ")");
}

void refuseForbiddenCharacters(std::string_view text) {
  for (std::size_t position = 0; position < text.size();) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte >= 0x20 && byte < 0x80) {
      ++position;
      continue;
    }
    const auto character = utf8CharacterAt(text, position);
    if (!character) refuse(kBadRequest, "holds bytes that are no UTF-8", text, position);
    const auto code = static_cast<std::uint32_t>(character->first);
    if (!isXmlCharacter(code)) {
      refuse(kBadRequest,
             "holds the character " + codePointName(code) + ", which XML does not allow", text,
             position);
    }
    position += character->second;
  }
}

// The value of a digit as the property tree's reader takes it, in decimal references too.
std::optional<std::uint32_t> digitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return std::nullopt;
}

// Character references in text and attribute values, read as the property tree's reader reads
// them: "&#;" gives U+0000, and a number too large wraps around, so it is taken as past U+10FFFF.
void refuseForbiddenReferences(std::string_view piece, std::string_view text,
                               std::size_t pieceOffset) {
  for (std::size_t at = piece.find("&#"); at != std::string_view::npos;
       at = piece.find("&#", at + 2)) {
    const bool hexadecimal = at + 2 < piece.size() && piece[at + 2] == 'x';
    const std::uint32_t base = hexadecimal ? 16 : 10;
    std::uint32_t code = 0;
    std::size_t end = at + (hexadecimal ? 3 : 2);
    for (; end < piece.size(); ++end) {
      const auto digit = digitValue(piece[end]);
      if (!digit) break;
      code = std::min(code * base + *digit, kLastCodePoint + 1);
    }
    if (!isXmlCharacter(code)) {
      refuse(kBadRequest,
             "holds the reference " + std::string(piece.substr(at, end + 1 - at)) +
                 " to a character XML does not allow",
             text, pieceOffset + at);
    }
  }
}

// Elements nested too deep or too many, and references to characters XML does not allow.
void refuseCostlyOrForbiddenMarkup(std::string_view text) {
  XmlMarkupScanner scanner(text);
  std::size_t depth = 0;
  std::size_t elements = 0;
  while (const auto piece = scanner.next()) {
    switch (piece->kind) {
      case XmlPiece::Kind::startTag:
        if (++depth > kDeepestReportNesting) {
          refuse(
              kBadRequest,
              "nests its elements deeper than " + std::to_string(kDeepestReportNesting) + " levels",
              text, piece->offset);
        }
        [[fallthrough]];
      case XmlPiece::Kind::emptyElementTag:
        if (++elements > kMostReportElements) {
          refuse(kContentTooLarge,
                 "holds more than " + std::to_string(kMostReportElements) + " elements", text,
                 piece->offset);
        }
        [[fallthrough]];
      case XmlPiece::Kind::characterData:
        refuseForbiddenReferences(piece->text, text, piece->offset);
        break;
      case XmlPiece::Kind::endTag:
        if (depth > 0) --depth;
        break;
      case XmlPiece::Kind::otherMarkup:
        break;
    }
  }
}

}  // namespace

std::string screenedReportText(std::string_view part) {
  // The markup of the encodings the checker writes is ASCII, so the bytes as they came show a
  // costly shape before anything else is done; the characters show it for the others (UTF-16).
  refuseCostlyOrForbiddenMarkup(part);
  // Bytes that spell no UTF-8 under a UTF-8 declaration become U+FFFD here: the checker declares
  // UTF-8 over its code page's bytes where the system names no code set.
  std::string text = xmlDocumentAsUtf8(part);
  refuseCostlyOrForbiddenMarkup(text);
  refuseForbiddenCharacters(text);
  return text;
}
