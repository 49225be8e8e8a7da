#include "platform/xml_document_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(XmlDocumentAsUtf8, ConvertsFromTheDeclaredEncoding) {
  const struct {
    const char* name;
    std::string document;
    std::string expected;
  } cases[] = {
      {"Windows-1252 letters and euro sign",
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a>caf\xE9 \x80</a>",
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a>caf\xC3\xA9 \xE2\x82\xAC</a>"},
      {"Windows-1252 unused code", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\x81",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + kReplacement},
      {"ISO-8859-1 keeps the C1 range", "<?xml version='1.0' encoding='ISO-8859-1'?>\x80\xFF",
       "<?xml version='1.0' encoding='ISO-8859-1'?>\xC2\x80\xC3\xBF"},
      {"blanks around the equals sign", "<?xml version=\"1.0\" encoding = \"latin1\" ?>\xE9",
       "<?xml version=\"1.0\" encoding = \"latin1\" ?>\xC3\xA9"},
      {"valid UTF-8 unchanged", "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9"},
      {"byte-order mark before the declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE9",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xC3\xA9"},
      {"no declaration means UTF-8, invalid bytes replaced", "no declaration \xE9 \xC3",
       "no declaration " + kReplacement + " " + kReplacement},
      {"unknown encoding read as UTF-8", "<?xml version=\"1.0\" encoding=\"x-nothing\"?>\xE9",
       "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + kReplacement},
      {"surrogate replaced", "\xED\xA0\x80.", kReplacement + kReplacement + kReplacement + "."},
      {"past U+10FFFF replaced", "\xF4\x90\x80\x80.\xF5\xBE\x9C\x9C.",
       kReplacement + kReplacement + kReplacement + kReplacement + "." + kReplacement +
           kReplacement + kReplacement + kReplacement + "."},
      {"five-byte form replaced", "\xF8\x88\x80\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
      {"empty document", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlDocumentAsUtf8(c.document), c.expected);
  }
}

}  // namespace
