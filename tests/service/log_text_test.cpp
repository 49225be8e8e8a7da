#include "service/log_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LogText, TextFromARequestCannotForgeALineOrSendEscapes) {
  const struct {
    const char* name;
    std::string text;
    std::string logged;
  } cases[] = {
      {"plain", "GET /?verdict=no -> 200", "GET /?verdict=no -> 200"},
      {"line end", "x\"\nPOST /qdppost.php -> 200", "x\"\\x0aPOST /qdppost.php -> 200"},
      {"carriage return", "a\rb", "a\\x0db"},
      {"terminal escape", "\x1b[31mred", "\\x1b[31mred"},
      {"delete and NUL", std::string("a\x7f\0b", 4), "a\\x7f\\x00b"},
      {"C1 control in UTF-8",
       "a\xC2\x9B"
       "31m",
       "a\\xc2\\x9b31m"},
      {"byte that is no UTF-8", "caf\xE9", "caf\\xe9"},
      {"backslash, so escapes stay unambiguous", "a\\x0a", "a\\\\x0a"},
      {"UTF-8 kept", "Z\xC3\xB6\xC3\xAB \xE2\x82\xAC", "Z\xC3\xB6\xC3\xAB \xE2\x82\xAC"},
      {"tab", "a\tb", "a\\x09b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printableInLog(c.text), c.logged);
  }
}

}  // namespace
