#include "platform/wmi/utf8_text.h"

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

}  // namespace
