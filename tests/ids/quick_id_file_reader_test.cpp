/*
 * Runs XML texts through the quick reader and through Boost's property tree, and demands the same
 * names wherever the quick reader accepts a text. Apart from the one on a failing source, the
 * tests share kCases, whose flag says whether the quick reader takes a text itself or leaves it.
 * The first tests settle the flag and the names; the later ones repeat the comparison for reading
 * in pieces, for the tree read in sections and for the tree built from a parsed document. A new
 * row is therefore checked in all these ways at once.
 */
#include "ids/quick_id_file_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include "ids/id_tree_from_document.h"
#include "tests/ids/id_lookup_paths.h"
#include "tests/support/hostile_xml.h"

namespace {

using boost::property_tree::ptree;

const std::string kRoot = "PciIds";

// A false flag does not mean bad XML: a document type or a character reference is valid and merely
// left to the full reader.
struct Case {
  const char* name;
  std::string text;
  bool understood;  // whether the quick reader is expected to read it itself
};

// A text without the root is still understood and just gives no root; of several roots the first
// counts. In the row on closing names, the end tag of b closes a, so c is a sibling of a and not
// its child. The zero-byte row states its length, 9 for the element plus 2 more bytes, because a
// plain C string would end at the zero. Nesting counts the root: 999 elements inside it make 1000
// levels and are accepted, 1000 make 1001 and are not.
const Case kCases[] = {
    {"as the converter writes",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PciIds>\n\t<0001 name=\"SafeNet\"/>\n"
     "\t<8086 name=\"Intel\">\n\t\t<1e31 name=\"xHCI\">\n\t\t\t<17aa21fa name=\"T430\"/>\n"
     "\t\t</1e31>\n\t</8086>\n</PciIds>\n",
     true},
    {"duplicates at every level",
     "<PciIds><a name=\"1\"><b name=\"2\"><c name=\"3\"/><c name=\"4\"/></b><b name=\"5\">"
     "<d name=\"6\"/></b></a><a name=\"7\"><e name=\"8\"/></a></PciIds>",
     true},
    {"comments, instructions, text and deeper levels",
     "<!-- head -- with dashes --><PciIds><?pi inside?>text<a name=\"1\">more<!--x-->"
     "<b name=\"2\"><c name=\"3\"><d name=\"4\"/></c></b></a>tail</PciIds><!-- end -->",
     true},
    {"attributes in every spelling",
     "<PciIds x='1'><a\tother = \"o\"  name = 'q\"uoted'/><b name=\"&lt;&gt;&amp;&quot;&apos;"
     "&x;&amp\"/><c name=\"one\"name=\"two\"/><d name=\"\"/><e/></PciIds>",
     true},
    {"closing names not compared", "<PciIds><a name=\"1\"></b><c name=\"2\"></ ></PciIds>", true},
    {"several top-level elements",
     "<Other><a name=\"no\"/></Other>\n<PciIds><a name=\"yes\"/></PciIds><PciIds><b "
     "name=\"no\"/></PciIds>",
     true},
    {"no root element", "<?xml version=\"1.0\"?><UsbIds><a name=\"1\"/></UsbIds>", true},
    {"empty text", "", true},
    {"empty name before any other", "<PciIds name=\"\"/>", true},
    {"byte order mark", "\xEF\xBB\xBF<PciIds><a name=\"1\"/></PciIds>", false},
    {"document type", "<!DOCTYPE PciIds><PciIds><a name=\"1\"/></PciIds>", false},
    {"character data", "<PciIds><![CDATA[<a name=\"1\"/>]]><a name=\"2\"/></PciIds>", false},
    {"character reference", "<PciIds><a name=\"&#233;\"/></PciIds>", false},
    {"character reference in text", "<PciIds>&#233;<a name=\"1\"/></PciIds>", false},
    {"unusual name characters", "<PciIds><a$b name=\"1\"/><a name=\"2\"/></PciIds>", false},
    {"zero byte after the root", std::string("<PciIds/>\0<", 11), false},
    {"element not closed", "<PciIds><a name=\"1\">", false},
    {"attribute not closed", "<PciIds><a name=\"1/></PciIds>", false},
    {"attribute without quotes", "<PciIds><a name=1/></PciIds>", false},
    {"text before the root", "x<PciIds/>", false},
    {"comment not closed", "<PciIds/><!-- open", false},
    {"instruction not closed", "<?xml version=\"1.0\"<PciIds/>", false},
    {"nested as deep as the full reader goes", "<PciIds>" + nestedElements(999) + "</PciIds>",
     true},
    {"nested deeper", "<PciIds>" + nestedElements(1000) + "</PciIds>", false},
};

TEST(QuickIdFileReader, UnderstandsPlainIdFilesAndLeavesTheRest) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quickReadIdFile(c.text, kRoot).understood, c.understood);
  }
}

// Whatever it reads itself, the full reader reads too, with the same names at every path.
TEST(QuickIdFileReader, AgreesWithThePropertyTree) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QuickReadResult quick = quickReadIdFile(c.text, kRoot);
    const std::optional<ptree> document = readWithPropertyTree(c.text);
    if (!quick.understood) continue;
    // An ASSERT because the lines below use the document; it ends the whole test and not just this
    // row.
    ASSERT_TRUE(document.has_value()) << "the full reader refuses what the quick one read";
    ASSERT_EQ(quick.root.has_value(), document->count(kRoot) > 0);
    if (!quick.root) continue;
    for (const KeyPath& keys : pathsOf(*document)) {
      SCOPED_TRACE(describe(keys));
      EXPECT_EQ(nameInTree(*quick.root, keys), nameInDocument(*document, kRoot, keys));
    }
  }
}

// A source that gives the text a few bytes at a time, so that pieces end anywhere.
TextSource inPieces(const std::string& text, std::size_t pieceSize) {
  // The lambda keeps its position in next between calls, so a source can be read through once. The
  // text is held by reference and must outlive the source. A count of zero means the end, an
  // absent value a failure.
  return [&text, pieceSize, next = std::size_t{0}](
             char* into, std::size_t room) mutable -> std::optional<std::size_t> {
    // Takes the smallest of the piece, the room offered and what is left. With room enough, ten
    // bytes in pieces of 7 come as 7, then 3, then 0.
    const std::size_t count = std::min({pieceSize, room, text.size() - next});
    text.copy(into, count, next);
    next += count;
    return count;
  };
}

bool sameExtents(const std::vector<TextExtent>& left, const std::vector<TextExtent>& right) {
  // With both ends given, std::equal also compares the lengths, so a list that is only the
  // beginning of the other does not match.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [](const TextExtent& a, const TextExtent& b) {
                      return a.offset == b.offset && a.length == b.length;
                    });
}

// Read a piece at a time, every text is understood or not as when read whole, and gives the
// same vendors where they lie; so does one with a name longer than the reader's buffer.
TEST(QuickIdFileReader, ReadsTheSameInPieces) {
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.push_back({"name longer than a piece",
                   "<PciIds><a name=\"" + std::string(200000, 'x') +
                       "\"><b name=\"1\"/></a>"
                       "<c name=\"2\"/></PciIds>",
                   true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuickReadResult whole = quickIndexIdFile(c.text, kRoot);
    // One byte at a time cuts between all bytes, 7 puts the cuts elsewhere, and 1048576 lets the
    // reader's own room decide for the long name.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(pieceSize);
      const QuickReadResult pieces = quickIndexIdFile(inPieces(c.text, pieceSize), kRoot);
      EXPECT_EQ(pieces.understood, c.understood);
      ASSERT_EQ(pieces.root.has_value(), whole.root.has_value());
      EXPECT_TRUE(sameExtents(pieces.childExtents, whole.childExtents));
      if (pieces.root) {
        EXPECT_EQ(pieces.root->findName({"a"}), whole.root->findName({"a"}));
        EXPECT_EQ(pieces.root->findName({"c"}), whole.root->findName({"c"}));
      }
    }
  }
}

TEST(QuickIdFileReader, SourceThatFailsLeavesTheTextToTheFullReader) {
  // Fails on the first call. That must not look like an empty text, which is a count of zero and
  // is understood.
  const TextSource failing = [](char*, std::size_t) -> std::optional<std::size_t> {
    return std::nullopt;
  };
  EXPECT_FALSE(quickIndexIdFile(failing, kRoot).understood);
}

// The resolver holds only the root and its children, and reads the text of a child when a
// lookup first goes below it; the names are those of the whole tree.
TEST(SectionedIdTree, AgreesWithThePropertyTree) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Texts left to the full reader get their tree from the parsed document instead, which the
    // next test covers.
    if (!quickReadIdFile(c.text, kRoot).understood) continue;
    const std::optional<ptree> document = readWithPropertyTree(c.text);
    ASSERT_TRUE(document.has_value());
    // One tree answers all the paths of a row, so later lookups also meet children that were
    // already read.
    const std::optional<SectionedIdTree> tree = sectionedTreeOf(c.text, kRoot);
    ASSERT_EQ(tree.has_value(), document->count(kRoot) > 0);
    if (!tree) continue;
    for (const KeyPath& keys : pathsOf(*document)) {
      SCOPED_TRACE(describe(keys));
      EXPECT_EQ(nameInTree(*tree, keys), nameInDocument(*document, kRoot, keys));
    }
  }
}

TEST(IdTreeFromDocument, AgreesWithThePropertyTree) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<ptree> document = readWithPropertyTree(c.text);
    // The filter here is what the full reader accepts, so texts the quick one leaves, such as one
    // with a document type, are compared as well.
    if (!document) continue;
    const std::optional<IdTree> tree = idTreeFromDocument(*document, kRoot);
    ASSERT_EQ(tree.has_value(), document->count(kRoot) > 0);
    if (!tree) continue;
    for (const KeyPath& keys : pathsOf(*document)) {
      SCOPED_TRACE(describe(keys));
      EXPECT_EQ(nameInTree(*tree, keys), nameInDocument(*document, kRoot, keys));
    }
  }
}

}  // namespace
