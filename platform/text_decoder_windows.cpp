#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text_decoder.h"
#include "platform/utf32_text.h"
#include "platform/wmi/ascii_case.h"

namespace platform {
namespace {

constexpr UINT kUtf16LittleEndian = 1200;
constexpr UINT kUtf16BigEndian = 1201;
constexpr UINT kUtf16ByBom = 0;

// The system converts by code page number; these are the names XML declarations use for them.
constexpr std::array<std::pair<std::string_view, UINT>, 44> kCodePages = {{
    {"utf-8", CP_UTF8},      {"utf8", CP_UTF8},      {"utf-16", kUtf16ByBom},
    {"utf-16le", 1200},      {"utf-16be", 1201},     {"us-ascii", 20127},
    {"iso-8859-1", 28591},   {"iso-8859-2", 28592},  {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},   {"iso-8859-5", 28595},  {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},   {"iso-8859-8", 28598},  {"iso-8859-9", 28599},
    {"iso-8859-13", 28603},  {"iso-8859-15", 28605}, {"windows-1250", 1250},
    {"windows-1251", 1251},  {"windows-1252", 1252}, {"windows-1253", 1253},
    {"windows-1254", 1254},  {"windows-1255", 1255}, {"windows-1256", 1256},
    {"windows-1257", 1257},  {"windows-1258", 1258}, {"cp1250", 1250},
    {"cp1251", 1251},        {"cp1252", 1252},       {"ibm437", 437},
    {"ibm850", 850},         {"cp850", 850},         {"koi8-r", 20866},
    {"koi8-u", 21866},       {"shift_jis", 932},     {"sjis", 932},
    {"euc-jp", 20932},       {"gb2312", 936},        {"gbk", 936},
    {"gb18030", 54936},      {"big5", 950},          {"euc-kr", 949},
    {"ks_c_5601-1987", 949}, {"macintosh", 10000},
}};

// Code pages that give the C1 controls U+0080 to U+009F to bytes of their own.
bool hasControlCharacters(UINT codePage) {
  return codePage == CP_UTF8 || (codePage >= 28591 && codePage <= 28605);
}

// One character at a time, so that a sequence that is no character costs one replacement and
// reading goes on `unitSize` bytes after it.
std::wstring wideFromCodePage(std::string_view bytes, UINT codePage, std::size_t unitSize) {
  constexpr int kLongestSequence = 4;
  std::wstring wide;
  std::size_t at = 0;
  while (at < bytes.size()) {
    int taken = 0;
    wchar_t units[2];
    int produced = 0;
    for (int length = 1; length <= kLongestSequence && at + length <= bytes.size(); ++length) {
      produced =
          MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data() + at, length, units, 2);
      if (produced == 0) continue;
      // The system gives a byte its code page leaves unused the C1 control of the same value.
      if (produced == 1 && units[0] >= 0x80 && units[0] <= 0x9F && !hasControlCharacters(codePage))
        break;
      taken = length;
      break;
    }
    if (taken > 0) {
      wide.append(units, static_cast<std::size_t>(produced));
      at += static_cast<std::size_t>(taken);
    } else {
      wide += L'\xFFFD';
      at += std::min(std::max<std::size_t>(unitSize, 1), bytes.size() - at);
    }
  }
  return wide;
}

std::string utf8FromUtf16(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// UTF-16 units in the given byte order; an odd last byte is no character.
std::string utf8FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
  std::wstring wide;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    wide += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  if (bytes.size() % 2) wide += L'\xFFFD';
  return utf8FromUtf16(wide);
}

// The system converts no UTF-32; the names mean here what they mean to the Linux build's decoder.
std::optional<std::string> utf8FromUtf32Named(std::string_view bytes, std::string_view encoding) {
  if (equalsIgnoringAsciiCase(encoding, "utf-32le")) return utf8FromUtf32(bytes, false);
  if (equalsIgnoringAsciiCase(encoding, "utf-32be")) return utf8FromUtf32(bytes, true);
  if (!equalsIgnoringAsciiCase(encoding, "utf-32")) return std::nullopt;
  // As for UTF-16, a byte-order mark says the order; without one the order is big-endian.
  const bool littleEndian = bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4));
  if (littleEndian || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    bytes.remove_prefix(4);
  }
  return utf8FromUtf32(bytes, !littleEndian);
}

}  // namespace

std::optional<std::string> utf8FromEncoding(std::string_view bytes, const char* encoding,
                                            std::size_t unitSize) {
  if (auto utf8 = utf8FromUtf32Named(bytes, encoding)) return utf8;
  const auto known = std::find_if(kCodePages.begin(), kCodePages.end(), [&](const auto& entry) {
    return equalsIgnoringAsciiCase(entry.first, encoding);
  });
  if (known == kCodePages.end()) return std::nullopt;
  UINT codePage = known->second;
  if (codePage == kUtf16ByBom) {
    // A byte-order mark says the order and is no character; without one the order is big-endian.
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (littleEndian || bytes.starts_with("\xFE\xFF")) bytes.remove_prefix(2);
    codePage = littleEndian ? kUtf16LittleEndian : kUtf16BigEndian;
  }
  if (codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian) {
    return utf8FromUtf16Bytes(bytes, codePage == kUtf16BigEndian);
  }
  if (!IsValidCodePage(codePage)) return std::nullopt;
  return utf8FromUtf16(wideFromCodePage(bytes, codePage, unitSize));
}

std::string utf8FromWide(std::wstring_view wide) { return utf8FromUtf16(wide); }

}  // namespace platform
