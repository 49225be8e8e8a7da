#include "platform/xml_document_text.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/utf32_units.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kDeclaredUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kUtf8Mark = "\xEF\xBB\xBF";
// "Zoë €" in UTF-8.
const std::string kZoeEuro = "Zo\xC3\xAB \xE2\x82\xAC";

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
      {"ISO-8859-1 keeps the C1 codes Windows-1252 leaves undefined",
       "<?xml version='1.0' encoding='ISO-8859-1'?>\x81\x9D\xFF",
       "<?xml version='1.0' encoding='ISO-8859-1'?>\xC2\x81\xC2\x9D\xC3\xBF"},
      {"blanks around the equals sign", "<?xml version=\"1.0\" encoding = \"latin1\" ?>\xE9",
       "<?xml version=\"1.0\" encoding = \"latin1\" ?>\xC3\xA9"},
      {"valid UTF-8 unchanged", "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9"},
      {"byte-order mark before the declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE9",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xC3\xA9"},
      {"declared UTF-8, invalid bytes replaced", kDeclaredUtf8 + "\xE9 \xC3",
       kDeclaredUtf8 + kReplacement + " " + kReplacement},
      {"byte-order mark means UTF-8, invalid bytes replaced", "\xEF\xBB\xBF<a>\xE9</a>",
       "\xEF\xBB\xBF<a>" + kReplacement + "</a>"},
      {"unknown encoding read as UTF-8", "<?xml version=\"1.0\" encoding=\"x-nothing\"?>\xE9",
       "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + kReplacement},
      {"surrogate replaced", kDeclaredUtf8 + "\xED\xA0\x80.",
       kDeclaredUtf8 + kReplacement + kReplacement + kReplacement + "."},
      {"past U+10FFFF replaced", kDeclaredUtf8 + "\xF4\x90\x80\x80.\xF5\xBE\x9C\x9C.",
       kDeclaredUtf8 + kReplacement + kReplacement + kReplacement + kReplacement + "." +
           kReplacement + kReplacement + kReplacement + kReplacement + "."},
      {"five-byte form replaced", kDeclaredUtf8 + "\xF8\x88\x80\x80\x80",
       kDeclaredUtf8 + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
      {"empty document", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlDocumentAsUtf8(c.document), c.expected);
  }
}

// Windows programs label their text with what is at hand, not with what it is; no text may be
// lost for that, and what is labelled right reads as before.
TEST(XmlDocumentAsUtf8, ReadsTheBytesAsWhatTheyAre) {
  const std::string utf16Declaration = "<?xml version=\"1.0\" encoding=\"utf-16\"?>";
  const std::string cafe = "Caf\xC3\xA9 M\xC3\xBCller";
  const struct {
    const char* name;
    std::string document;
    std::string expected;
  } cases[] = {
      {"UTF-16 declared over ASCII, as a writer to a string declares it",
       utf16Declaration + "<a>x</a>", utf16Declaration + "<a>x</a>"},
      {"UTF-16 declared over UTF-8", utf16Declaration + "<a>" + cafe + "</a>",
       utf16Declaration + "<a>" + cafe + "</a>"},
      {"UTF-16 declared over Windows-1252", utf16Declaration + "<a>Caf\xE9 M\xFCller</a>",
       utf16Declaration + "<a>" + cafe + "</a>"},
      {"UTF-16LE and UTF-32 declared over ASCII",
       "<?xml version='1.0' encoding='UTF-16LE'?><a/><?xml encoding='UTF-32'?>",
       "<?xml version='1.0' encoding='UTF-16LE'?><a/><?xml encoding='UTF-32'?>"},
      {"EBCDIC declared over ASCII", "<?xml version=\"1.0\" encoding=\"IBM037\"?><a>x</a>",
       "<?xml version=\"1.0\" encoding=\"IBM037\"?><a>x</a>"},
      {"UTF-16 little-endian with its byte-order mark",
       std::string("\xFF\xFE<\0?\0x\0m\0l\0?\0>\0\xE9\0\x3D\xD8\x00\xDE", 22),
       "<?xml?>\xC3\xA9\xF0\x9F\x98\x80"},
      {"UTF-16 big-endian with its byte-order mark, a lone surrogate replaced",
       std::string("\xFE\xFF\0<\0a\0>\xD8\x3D\0x", 12), "<a>" + kReplacement + "x"},
      {"ISO-8859-1 declared over Windows-1252 quotes and euro sign",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\x93x\x94 \x80",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE2\x80\x9Cx\xE2\x80\x9D \xE2\x82\xAC"},
      {"latin1 declared", "<?xml version='1.0' encoding='latin1'?>\x80",
       "<?xml version='1.0' encoding='latin1'?>\xE2\x82\xAC"},
      {"iso_8859-1 declared in another case", "<?xml version='1.0' encoding='iso_8859-1'?>\x80",
       "<?xml version='1.0' encoding='iso_8859-1'?>\xE2\x82\xAC"},
      {"US-ASCII declared over Windows-1252", "<?xml version='1.0' encoding='US-ASCII'?>\x80\xE9",
       "<?xml version='1.0' encoding='US-ASCII'?>\xE2\x82\xAC\xC3\xA9"},
      {"no declaration, Windows-1252", "<a>Caf\xE9 M\xFCller \x80</a>",
       "<a>" + cafe + " \xE2\x82\xAC</a>"},
      {"declaration without encoding, Windows-1252", "<?xml version=\"1.0\"?><a>\x93\xE9\x94</a>",
       "<?xml version=\"1.0\"?><a>\xE2\x80\x9C\xC3\xA9\xE2\x80\x9D</a>"},
      {"no declaration, UTF-8 stays UTF-8", "<a>" + cafe + "</a>", "<a>" + cafe + "</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlDocumentAsUtf8(c.document), c.expected);
  }
}

// The program that wrote the bytes put the mark before them; a declaration is often copied from
// elsewhere, so the mark decides.
TEST(XmlDocumentAsUtf8, AByteOrderMarkDecidesTheEncoding) {
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  const std::string windows1252 = "<?xml version='1.0' encoding='windows-1252'?>";
  const struct {
    const char* name;
    std::string document;
    std::string expected;
  } cases[] = {
      {"UTF-8 mark, ISO-8859-1 declared", kUtf8Mark + latin1 + "<a>" + kZoeEuro + "</a>",
       kUtf8Mark + latin1 + "<a>" + kZoeEuro + "</a>"},
      {"UTF-8 mark, windows-1252 declared", kUtf8Mark + windows1252 + "<a>" + kZoeEuro + "</a>",
       kUtf8Mark + windows1252 + "<a>" + kZoeEuro + "</a>"},
      {"UTF-8 mark, Shift_JIS declared",
       kUtf8Mark + "<?xml version='1.0' encoding='Shift_JIS'?><a>" + kZoeEuro + "</a>",
       kUtf8Mark + "<?xml version='1.0' encoding='Shift_JIS'?><a>" + kZoeEuro + "</a>"},
      {"UTF-8 mark over bytes that spell no UTF-8, windows-1252 declared",
       kUtf8Mark + windows1252 + "<a>Zo\xEB \x80</a>",
       kUtf8Mark + windows1252 + "<a>" + kZoeEuro + "</a>"},
      {"UTF-32 little-endian mark, windows-1252 declared",
       utf32Units(U"\uFEFF<?xml version='1.0' encoding='windows-1252'?><a>Zo\u00EB \u20AC</a>",
                  false),
       windows1252 + "<a>" + kZoeEuro + "</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlDocumentAsUtf8(c.document), c.expected);
  }
}

TEST(XmlDocumentAsUtf8, ReadsUtf32AfterItsByteOrderMark) {
  const std::u32string record =
      U"<?xml version=\"1.0\" encoding=\"UTF-32\"?><a>Zo\u00EB \u20AC</a>";
  const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-32\"?><a>" + kZoeEuro + "</a>";
  const struct {
    const char* name;
    std::string document;
    std::string expected;
  } cases[] = {
      {"little-endian", utf32Units(U"\uFEFF" + record, false), expected},
      {"big-endian", utf32Units(U"\uFEFF" + record, true), expected},
      {"beyond the 16-bit range", utf32Units(U"\uFEFF<a>\U0001F600</a>", false),
       "<a>\xF0\x9F\x98\x80</a>"},
      {"a surrogate, a value past U+10FFFF and a last unit cut short replaced",
       utf32Units(U"\uFEFFa", true) + std::string("\0\0\xD8\x00\0\x11\0\0\0\0", 10),
       "a" + kReplacement + kReplacement + kReplacement},
      {"the mark alone", utf32Units(U"\uFEFF", false), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlDocumentAsUtf8(c.document), c.expected);
  }
}

}  // namespace
