#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// One piece of a document: a tag, other markup, or the character data between them.
struct XmlPiece {
  enum class Kind {
    startTag,         // opens an element that has content; also a tag cut off by the end
    emptyElementTag,  // "<a/>": an element with nothing in it
    endTag,
    otherMarkup,  // declaration, processing instruction, comment, CDATA section, document type
    characterData,
  };
  Kind kind;
  std::size_t offset;     // where the piece starts in the document
  std::string_view text;  // the piece, its angle brackets included
};

// Walks the markup of a document as the property tree's XML reader does: comments, processing
// instructions, CDATA sections and a document type with its internal subset open no element,
// quoted attribute values may hold '>', and the document ends at a zero byte, where that reader
// stops. Costs one pass and no memory beyond the scanner.
class XmlMarkupScanner {
 public:
  explicit XmlMarkupScanner(std::string_view document);

  // The piece after the previous one, or nullopt at the end.
  std::optional<XmlPiece> next();

 private:
  char peek(std::size_t ahead = 0) const;
  bool lookingAt(std::string_view literal) const;
  void skipPast(std::string_view terminator);
  bool skipOtherMarkup();
  void skipDocumentType();
  bool skipStartTag();

  std::string_view text_;
  std::size_t pos_ = 0;
};
