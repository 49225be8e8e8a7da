#include "platform/xml_nesting.h"

#include <algorithm>
#include <optional>

#include <boost/property_tree/xml_parser.hpp>

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Walks the markup of a document as the property tree's reader does, counting open elements.
class NestingScanner {
 public:
  explicit NestingScanner(std::string_view document)
      // The reader stops at a zero byte, as at the end of the text.
      : text_(document.substr(0, std::min(document.find('\0'), document.size()))) {}

  // The offset of the first start tag that opens an element deeper than `deepest`.
  std::optional<std::size_t> firstTooDeep(std::size_t deepest) {
    std::size_t depth = 0;
    while ((pos_ = text_.find('<', pos_)) != std::string_view::npos) {
      const std::size_t tagStart = pos_++;
      if (skipOtherMarkup()) continue;
      if (peek() == '/') {
        skipPast(">");
        if (depth > 0) --depth;
        continue;
      }
      if (!skipStartTag()) continue;
      if (++depth > deepest) return tagStart;
    }
    return std::nullopt;
  }

 private:
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool lookingAt(std::string_view literal) const {
    return text_.compare(pos_, literal.size(), literal) == 0;
  }
  void skipPast(std::string_view terminator) {
    const std::size_t found = text_.find(terminator, pos_);
    pos_ = found == std::string_view::npos ? text_.size() : found + terminator.size();
  }

  // After '<': declarations, processing instructions, comments, CDATA sections and document
  // types, which open no element. True when one was skipped.
  bool skipOtherMarkup() {
    if (peek() == '?') {
      skipPast("?>");
    } else if (lookingAt("!--")) {
      pos_ += 3;
      skipPast("-->");
    } else if (lookingAt("![CDATA[")) {
      pos_ += 8;
      skipPast("]]>");
    } else if (lookingAt("!DOCTYPE") && isBlank(peek(8))) {
      pos_ += 9;
      skipDocumentType();
    } else if (peek() == '!') {
      skipPast(">");
    } else {
      return false;
    }
    return true;
  }

  // To the '>' that ends the document type, passing its bracketed internal subset whole.
  void skipDocumentType() {
    while (pos_ < text_.size() && text_[pos_] != '>') {
      if (text_[pos_++] != '[') continue;
      for (int brackets = 1; brackets > 0 && pos_ < text_.size(); ++pos_) {
        if (text_[pos_] == '[') ++brackets;
        if (text_[pos_] == ']') --brackets;
      }
    }
    ++pos_;
  }

  // Past the end of a start tag, whose quoted attribute values may hold '>'. True when the
  // element has content, so that it stays open.
  bool skipStartTag() {
    while (pos_ < text_.size()) {
      const char ch = text_[pos_++];
      if (ch == '"' || ch == '\'') {
        const std::size_t closing = text_.find(ch, pos_);
        pos_ = closing == std::string_view::npos ? text_.size() : closing + 1;
      } else if (ch == '>') {
        return text_[pos_ - 2] != '/';
      }
    }
    // A tag cut off by the end still counts: the reader descends before it meets the end.
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

void rejectDeepXmlNesting(std::string_view document, const std::string& fileName) {
  const std::optional<std::size_t> tooDeep =
      NestingScanner(document).firstTooDeep(kDeepestXmlNesting);
  if (!tooDeep) return;
  const auto line = std::count(document.begin(), document.begin() + *tooDeep, '\n') + 1;
  throw boost::property_tree::xml_parser_error(
      "elements nested deeper than " + std::to_string(kDeepestXmlNesting) + " levels", fileName,
      static_cast<unsigned long>(line));
}
