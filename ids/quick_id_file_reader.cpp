#include "ids/quick_id_file_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::int64_t kNotKept = -1;

bool isWhitespace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// A subset of what the full reader takes in names; anything else is left to it.
constexpr auto kNameChars = [] {
  std::array<bool, 256> table{};
  for (char ch = 'a'; ch <= 'z'; ++ch) table[static_cast<unsigned char>(ch)] = true;
  for (char ch = 'A'; ch <= 'Z'; ++ch) table[static_cast<unsigned char>(ch)] = true;
  for (char ch = '0'; ch <= '9'; ++ch) table[static_cast<unsigned char>(ch)] = true;
  for (char ch : {'_', '-', '.', ':'}) table[static_cast<unsigned char>(ch)] = true;
  return table;
}();

bool isNameChar(char ch) { return kNameChars[static_cast<unsigned char>(ch)]; }

struct NamedEntity {
  std::string_view text;
  char replacement;
};

constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}};

class QuickReader {
 public:
  QuickReader(std::string text, std::string_view rootElementName)
      : text_(std::move(text)), rootElementName_(rootElementName) {}

  QuickReadResult read() && {
    if (text_.size() >= std::numeric_limits<std::uint32_t>::max()) return {};
    // The full reader stops at a zero byte; such text is its business.
    if (text_.find('\0') != std::string::npos) return {};
    elements_.reserve(std::count(text_.begin(), text_.end(), '<'));
    if (!readDocument()) return {};
    if (elements_.empty()) return {true, std::nullopt};
    return {true, IdTree(std::move(text_), elements_)};
  }

 private:
  struct OpenElement {
    std::int64_t element;  // index in elements_, or kNotKept
    int level;
  };

  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool lookingAt(std::string_view literal) const {
    return text_.compare(pos_, literal.size(), literal) == 0;
  }
  void skipWhitespace() {
    while (isWhitespace(peek())) ++pos_;
  }
  TextSpan takeName() {
    const std::size_t start = pos_;
    while (isNameChar(peek())) ++pos_;
    return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos_ - start)};
  }
  std::string_view textOf(TextSpan span) const {
    return std::string_view(text_).substr(span.offset, span.length);
  }
  bool skipPast(std::string_view terminator) {
    const std::size_t found = text_.find(terminator, pos_);
    if (found == std::string::npos) return false;
    pos_ = found + terminator.size();
    return true;
  }

  bool readDocument() {
    while (true) {
      if (open_.empty()) {
        skipWhitespace();
        if (pos_ == text_.size()) return true;
        if (peek() != '<') return false;
        ++pos_;
        if (!readMarkup()) return false;
      } else if (peek() != '<') {
        if (!skipText()) return false;
      } else if (peek(1) == '/') {
        if (!readClosingTag()) return false;
      } else {
        ++pos_;
        if (!readMarkup()) return false;
      }
    }
  }

  // After '<': a declaration or processing instruction, a comment, or an element.
  bool readMarkup() {
    if (peek() == '?') {
      ++pos_;
      return skipPast("?>");
    }
    if (lookingAt("!--")) {
      pos_ += 3;
      return skipPast("-->");
    }
    if (peek() == '!') return false;
    return readElementStart();
  }

  bool readElementStart() {
    const TextSpan key = takeName();
    if (key.length == 0) return false;
    if (!isWhitespace(peek()) && peek() != '/' && peek() != '>') return false;
    skipWhitespace();

    std::optional<TextSpan> name;
    while (isNameChar(peek())) {
      const TextSpan attribute = takeName();
      skipWhitespace();
      if (peek() != '=') return false;
      ++pos_;
      skipWhitespace();
      const std::optional<TextSpan> value = readAttributeValue();
      if (!value) return false;
      if (!name && textOf(attribute) == "name") name = value;
      skipWhitespace();
    }

    bool hasContent = true;
    if (lookingAt("/>")) {
      pos_ += 2;
      hasContent = false;
    } else if (peek() == '>') {
      ++pos_;
    } else {
      return false;
    }
    const OpenElement opened = keep(key, name);
    if (hasContent) open_.push_back(opened);
    return true;
  }

  OpenElement keep(TextSpan key, std::optional<TextSpan> name) {
    if (open_.empty()) {
      if (!elements_.empty() || textOf(key) != rootElementName_) return {kNotKept, 0};
      elements_.push_back({0, key, name});
      return {0, 0};
    }
    const OpenElement& parent = open_.back();
    if (parent.element == kNotKept || parent.level == kDeepestKeptLevel) return {kNotKept, 0};
    elements_.push_back({static_cast<std::uint32_t>(parent.element), key, name});
    return {static_cast<std::int64_t>(elements_.size() - 1), parent.level + 1};
  }

  // Decodes the value in place, behind the reading position.
  std::optional<TextSpan> readAttributeValue() {
    const char quote = peek();
    if (quote != '"' && quote != '\'') return std::nullopt;
    ++pos_;
    const char stopChars[] = {quote, '&'};
    const std::string_view stops(stopChars, sizeof stopChars);
    const std::size_t start = pos_;
    std::size_t out = pos_;
    while (true) {
      const std::size_t stop = text_.find_first_of(stops, pos_);
      if (stop == std::string::npos) return std::nullopt;
      if (out != pos_) std::copy(text_.begin() + pos_, text_.begin() + stop, text_.begin() + out);
      out += stop - pos_;
      pos_ = stop;
      if (text_[pos_] == quote) break;
      if (peek(1) == '#') return std::nullopt;  // character references are the full reader's
      const NamedEntity* entity = namedEntityHere();
      text_[out++] = entity ? entity->replacement : '&';
      pos_ += entity ? entity->text.size() : 1;
    }
    ++pos_;
    return TextSpan{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(out - start)};
  }

  const NamedEntity* namedEntityHere() const {
    for (const NamedEntity& entity : kNamedEntities) {
      if (lookingAt(entity.text)) return &entity;
    }
    return nullptr;
  }

  // Text content is not kept; only a character reference could make it fail.
  bool skipText() {
    while (pos_ < text_.size() && text_[pos_] != '<') {
      if (text_[pos_] == '&' && peek(1) == '#') return false;
      ++pos_;
    }
    return pos_ < text_.size();
  }

  // The full reader does not compare the closing name with the opening one; nor does this.
  bool readClosingTag() {
    pos_ += 2;
    takeName();
    if (!isWhitespace(peek()) && peek() != '>') return false;
    skipWhitespace();
    if (peek() != '>') return false;
    ++pos_;
    open_.pop_back();
    return true;
  }

  std::string text_;
  std::string_view rootElementName_;
  std::size_t pos_ = 0;
  std::vector<OpenElement> open_;
  std::vector<IdElement> elements_;
};

}  // namespace

QuickReadResult quickReadIdFile(std::string text, std::string_view rootElementName) {
  return QuickReader(std::move(text), rootElementName).read();
}
