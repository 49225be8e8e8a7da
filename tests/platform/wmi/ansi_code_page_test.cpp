#include "platform/wmi/ansi_code_page.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/wmi/utf8_text.h"

namespace {

bool undefinedInWindows1252(int byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

TEST(AnsiCodePage, TheWindows1252CharactersOfTheUpperHalf) {
  const struct Case {
    const char* name;
    std::wstring wide;
    std::string narrow;
  } cases[] = {
      {"euro and trade mark", L"\u20AC \u2122", "\x80 \x99"},
      {"quotes and dashes", L"\u201A\u201E\u2018\u2019\u201C\u201D\u2013\u2014",
       "\x82\x84\x91\x92\x93\x94\x96\x97"},
      {"letters with caron and ligatures", L"\u0160\u0161\u017D\u017E\u0152\u0153\u0178",
       "\x8A\x9A\x8E\x9E\x8C\x9C\x9F"},
      {"Latin-1 letters keep their byte", L"M\u00FCller & S\u00F6hne", "M\xFCller & S\xF6hne"},
      {"C1 controls are no characters of the code page", L"\u0080\u0081\u009F", "???"},
      {"beyond the code page", L"\u0101\u4E2D\U0001F600", "???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(narrowToAnsiCodePage(c.wide), c.narrow);
  }
}

TEST(AnsiCodePage, EveryDefinedByteComesBackAndTheUndefinedAreNeverWritten) {
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const std::string narrow(1, static_cast<char>(byte));
    const std::wstring wide = wideFromAnsiCodePage(narrow);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(narrowToAnsiCodePage(wide), undefinedInWindows1252(byte) ? "?" : narrow);
  }
}

TEST(AnsiCodePage, Utf8FromAnsiCodePageSpellsTheWideCharacters) {
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const std::string narrow = std::string("a") + static_cast<char>(byte);
    EXPECT_EQ(wideFromUtf8(utf8FromAnsiCodePage(narrow, UndefinedByte::kept)),
              wideFromAnsiCodePage(narrow));
    EXPECT_EQ(wideFromUtf8(utf8FromAnsiCodePage(narrow, UndefinedByte::replaced)),
              undefinedInWindows1252(byte) ? L"a\uFFFD" : wideFromAnsiCodePage(narrow));
  }
}

}  // namespace
