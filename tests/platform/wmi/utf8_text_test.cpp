#include "platform/wmi/utf8_text.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, IsUtf8OnlyWhenEveryByteBelongsToACharacter) {
  const struct Case {
    const char* name;
    std::string text;
    bool utf8;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "<a>x</a>", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"last character, U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"Windows-1252 letter", "Caf\xE9", false},
      {"cut sequence at the end", "\xE2\x82", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte form", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"continuation byte alone", "\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isUtf8(c.text), c.utf8);
  }
}

TEST(Utf8Text, RepairedUtf8ReplacesWhatWideFromUtf8Replaces) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct Case {
    const char* name;
    std::string text;
    std::string repaired;
  } cases[] = {
      {"empty", "", ""},
      {"valid text unchanged", "<a>\xC3\xA9\xF4\x8F\xBF\xBF</a>",
       "<a>\xC3\xA9\xF4\x8F\xBF\xBF</a>"},
      {"Windows-1252 letter", "Caf\xE9!", "Caf" + replacement + "!"},
      {"cut sequence at the end", "x\xE2\x82", "x" + replacement + replacement},
      {"surrogate, one per byte", "\xED\xA0\x80", replacement + replacement + replacement},
      {"past U+10FFFF between characters", "\xC3\xA9\xF4\x90\x80\x80\xC3\xA9",
       "\xC3\xA9" + replacement + replacement + replacement + replacement + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string repaired = repairedUtf8(c.text);
    EXPECT_EQ(repaired, c.repaired);
    EXPECT_EQ(wideFromUtf8(repaired), wideFromUtf8(c.text));
  }
}

TEST(Utf8Text, AppendUtf8WritesTheShortestForm) {
  const struct Case {
    const char* name;
    std::uint32_t code;
    std::string utf8;
  } cases[] = {
      {"ASCII", 0x41, "A"},
      {"two bytes", 0xE9, "\xC3\xA9"},
      {"three bytes", 0x20AC, "\xE2\x82\xAC"},
      {"last character", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string utf8 = "<";
    appendUtf8(utf8, c.code);
    EXPECT_EQ(utf8, "<" + c.utf8);
  }
}

}  // namespace
