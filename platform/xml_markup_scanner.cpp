#include "platform/xml_markup_scanner.h"

#include <algorithm>

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

}  // namespace

XmlMarkupScanner::XmlMarkupScanner(std::string_view document)
    // The reader stops at a zero byte, as at the end of the text.
    : text_(document.substr(0, std::min(document.find('\0'), document.size()))) {}

std::optional<XmlPiece> XmlMarkupScanner::next() {
  if (pos_ >= text_.size()) return std::nullopt;
  const std::size_t start = pos_;
  const auto piece = [&](XmlPiece::Kind kind) {
    return XmlPiece{kind, start, text_.substr(start, pos_ - start)};
  };
  if (text_[pos_] != '<') {
    pos_ = std::min(text_.find('<', pos_), text_.size());
    return piece(XmlPiece::Kind::characterData);
  }
  ++pos_;
  if (skipOtherMarkup()) return piece(XmlPiece::Kind::otherMarkup);
  if (peek() == '/') {
    skipPast(">");
    return piece(XmlPiece::Kind::endTag);
  }
  return piece(skipStartTag() ? XmlPiece::Kind::startTag : XmlPiece::Kind::emptyElementTag);
}

char XmlMarkupScanner::peek(std::size_t ahead) const {
  return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

bool XmlMarkupScanner::lookingAt(std::string_view literal) const {
  return text_.compare(pos_, literal.size(), literal) == 0;
}

void XmlMarkupScanner::skipPast(std::string_view terminator) {
  const std::size_t found = text_.find(terminator, pos_);
  pos_ = found == std::string_view::npos ? text_.size() : found + terminator.size();
}

// After '<': declarations, processing instructions, comments, CDATA sections and document
// types, which open no element. True when one was skipped.
bool XmlMarkupScanner::skipOtherMarkup() {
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
void XmlMarkupScanner::skipDocumentType() {
  while (pos_ < text_.size() && text_[pos_] != '>') {
    if (text_[pos_++] != '[') continue;
    for (int brackets = 1; brackets > 0 && pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '[') ++brackets;
      if (text_[pos_] == ']') --brackets;
    }
  }
  pos_ = std::min(pos_ + 1, text_.size());
}

// Past the end of a start tag, whose quoted attribute values may hold '>'. True when the
// element has content, so that it stays open.
bool XmlMarkupScanner::skipStartTag() {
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
