#include "platform/xml_nesting.h"

#include <optional>
#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "tests/support/hostile_xml.h"

namespace {

using boost::property_tree::xml_parser_error;

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(XmlNesting, RefusesOnlyWhatNestsTooDeep) {
  const std::string deepest = std::to_string(kDeepestXmlNesting);
  const int limit = static_cast<int>(kDeepestXmlNesting);
  struct Case {
    const char* name;
    std::string document;
    std::optional<unsigned long> line;  // where it is refused; nullopt: accepted
  };
  const Case cases[] = {
      {"at the limit", nestedElements(limit), std::nullopt},
      {"one level more", nestedElements(limit + 1), 1},
      {"100 000 levels", nestedElements(100000), 1},
      {"line of the first element too deep",
       "<?xml version=\"1.0\"?>\n<r>\n" + repeated("<a>\n", limit) + "</r>", limit + 2},
      {"empty elements open no level", repeated("<a>", limit) + "<b/><c x='1' />", std::nullopt},
      {"closed elements give their level back", repeated(nestedElements(limit), 3), std::nullopt},
      {"markup that opens no element",
       "<!DOCTYPE r [<!ENTITY e \"" + repeated("<a>", 5) + "\"> <!ELEMENT r ANY>]>" +
           repeated("<a>", limit - 1) + "<!--" + repeated("<a>", 5) + "--><![CDATA[" +
           repeated("<a>", 5) + "]]><?pi " + repeated("<a>", 5) + "?><!other <a>>" +
           "<b x='>' y=\"<a>\">",
       std::nullopt},
      {"document type keyword needs a blank", repeated("<a>", limit) + "<!DOCTYPEx <a>>",
       std::nullopt},
      {"the reader stops at a zero byte", repeated("<a>", limit) + std::string(1, '\0') + "<a>",
       std::nullopt},
      {"a tag cut off by the end", repeated("<a>", limit) + "<b x='", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      rejectDeepXmlNesting(c.document, "ids.xml");
      EXPECT_FALSE(c.line) << "accepted";
    } catch (const xml_parser_error& error) {
      ASSERT_TRUE(c.line) << error.what();
      EXPECT_EQ(error.message(), "elements nested deeper than " + deepest + " levels");
      EXPECT_EQ(error.filename(), "ids.xml");
      EXPECT_EQ(error.line(), *c.line);
    }
  }
}

// What passes is safe for the property tree's reader, which descends by recursion.
TEST(XmlNesting, WhatPassesTheReaderReads) {
  const std::string document = nestedElements(static_cast<int>(kDeepestXmlNesting));
  rejectDeepXmlNesting(document, "ids.xml");
  std::istringstream in(document);
  boost::property_tree::ptree tree;
  boost::property_tree::read_xml(in, tree);
  std::string path = "a";
  for (std::size_t level = 1; level < kDeepestXmlNesting; ++level) path += ".a";
  EXPECT_TRUE(tree.get_child_optional(path));
}

}  // namespace
