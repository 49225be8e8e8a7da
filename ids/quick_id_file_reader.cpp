#include "ids/quick_id_file_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/xml_nesting.h"

namespace {

constexpr int kNotKept = -1;  // the level of an element that is not kept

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

// The value with the five named entities decoded; `scratch` holds it when it differs from the
// text. An '&' that starts none of them stays as it is.
std::string_view decoded(std::string_view value, std::string& scratch) {
  std::size_t ampersand = value.find('&');
  if (ampersand == std::string_view::npos) return value;
  scratch.clear();
  std::size_t done = 0;
  while (ampersand != std::string_view::npos) {
    scratch.append(value.substr(done, ampersand - done));
    const auto entity = std::find_if(
        std::begin(kNamedEntities), std::end(kNamedEntities),
        [&](const NamedEntity& named) { return value.substr(ampersand).starts_with(named.text); });
    const bool named = entity != std::end(kNamedEntities);
    scratch += named ? entity->replacement : '&';
    done = ampersand + (named ? entity->text.size() : 1);
    ampersand = value.find('&', done);
  }
  scratch.append(value.substr(done));
  return scratch;
}

class QuickReader {
 public:
  // `childExtents`, when given, receives the extents of the elements at level 1.
  QuickReader(std::string_view text, std::string_view rootElementName, int deepestKeptLevel,
              std::vector<TextExtent>* childExtents)
      : text_(text),
        atEnd_(true),
        rootElementName_(rootElementName),
        deepestKeptLevel_(deepestKeptLevel),
        childExtents_(childExtents) {}
  // Reads the text from `source` a piece at a time.
  QuickReader(const TextSource& source, std::string_view rootElementName, int deepestKeptLevel,
              std::vector<TextExtent>* childExtents)
      : source_(&source),
        buffer_(kPieceSize, '\0'),
        rootElementName_(rootElementName),
        deepestKeptLevel_(deepestKeptLevel),
        childExtents_(childExtents) {}

  QuickReadResult read() && {
    if (!acceptable(text_)) return {};
    if (!readDocument()) return {};
    QuickReadResult result;
    result.understood = true;
    if (rootKept_) result.root = std::move(tree_).finish();
    return result;
  }

 private:
  // The end of the text reads as a zero byte, which no check accepts.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  char peekNext() const { return pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'; }
  bool lookingAt(std::string_view literal) const { return text_.substr(pos_).starts_with(literal); }
  // Scans run on locals, which a store to pos_ cannot be taken to change.
  template <typename Accepts>
  std::string_view takeWhile(Accepts accepts) {
    const char* const begin = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    const char* next = begin;
    while (next != end && accepts(*next)) ++next;
    pos_ += next - begin;
    return {begin, static_cast<std::size_t>(next - begin)};
  }
  void skipWhitespace() { takeWhile(isWhitespace); }
  std::string_view takeName() { return takeWhile(isNameChar); }
  bool skipPast(std::string_view terminator) {
    const std::size_t found = text_.find(terminator, pos_);
    if (found == std::string_view::npos) return false;
    pos_ = found + terminator.size();
    return true;
  }

  // Text this reader leaves to the full one wherever it stands.
  bool acceptable(std::string_view piece) const {
    if (base_ + text_.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    // The full reader stops at a zero byte; such text is its business.
    return piece.find('\0') == std::string_view::npos;
  }

  // Step by step; a step changes nothing until it has read all it needs, so that one which
  // runs into the end of a piece can start again once more text is there.
  bool readDocument() {
    while (true) {
      const std::size_t stepStart = pos_;
      if (open_.empty()) {
        skipWhitespace();
        if (pos_ == text_.size() && atEnd_) return true;
        if (peek() == '<') {
          ++pos_;
          if (readMarkup()) continue;
        }
      } else if (peek() != '<') {
        if (skipText()) continue;
      } else if (peekNext() == '/') {
        if (readClosingTag()) continue;
      } else {
        ++pos_;
        if (readMarkup()) continue;
      }
      pos_ = stepStart;
      if (atEnd_ || !readMore()) return false;
    }
  }

  // Keeps the text from pos_ on at the front of the buffer, growing the buffer when that fills
  // it, and reads more after it; false when the source fails or gives what is left alone.
  bool readMore() {
    const std::size_t kept = text_.size() - pos_;
    const std::size_t from = pos_;
    if (from == 0 && kept == buffer_.size()) buffer_.resize(2 * buffer_.size());
    std::memmove(buffer_.data(), buffer_.data() + from, kept);
    base_ += from;
    pos_ = 0;
    const std::optional<std::size_t> got = (*source_)(buffer_.data() + kept, buffer_.size() - kept);
    if (!got || *got > buffer_.size() - kept) return false;
    const std::string_view added(buffer_.data() + kept, *got);
    atEnd_ = added.empty();
    text_ = std::string_view(buffer_.data(), kept + *got);
    return acceptable(added);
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
    const std::size_t start = base_ + pos_ - 1;  // at the '<'
    const std::string_view key = takeName();
    if (key.empty()) return false;
    if (!isWhitespace(peek()) && peek() != '/' && peek() != '>') return false;
    skipWhitespace();

    std::optional<std::string_view> name;
    while (isNameChar(peek())) {
      const std::string_view attribute = takeName();
      skipWhitespace();
      if (peek() != '=') return false;
      ++pos_;
      skipWhitespace();
      const std::optional<AttributeValue> value = readAttributeValue();
      if (!value) return false;
      if (!name && attribute == "name") {
        name = value->hasAmpersand ? decoded(value->raw, scratch_) : value->raw;
      }
      skipWhitespace();
    }

    bool hasContent = true;
    if (peek() == '/' && peekNext() == '>') {
      pos_ += 2;
      hasContent = false;
    } else if (peek() == '>') {
      ++pos_;
    } else {
      return false;
    }
    // Deeper nesting is refused before the full reader would read it, so leave it to that.
    if (hasContent && open_.size() == kDeepestXmlNesting) return false;
    const int level = keep(key, name);
    if (level == 1 && childExtents_ != nullptr) {
      childExtents_->push_back({static_cast<std::uint32_t>(start),
                                static_cast<std::uint32_t>(hasContent ? 0 : base_ + pos_ - start)});
    }
    if (hasContent) open_.push_back(level);
    return true;
  }

  // The level of the element below the root, or kNotKept.
  int keep(std::string_view key, const std::optional<std::string_view>& name) {
    int level = kNotKept;
    if (open_.empty()) {
      if (!rootKept_ && key == rootElementName_) {
        level = 0;
        rootKept_ = true;
      }
    } else if (open_.back() != kNotKept && open_.back() < deepestKeptLevel_) {
      level = open_.back() + 1;
    }
    if (level != kNotKept) tree_.add(level, key, name);
    return level;
  }

  struct AttributeValue {
    std::string_view raw;
    bool hasAmpersand;  // may hold entities to decode
  };

  // The raw text of a quoted value. Entities hold no quote, so the first quote after the
  // opening one closes it; nullopt when none does, or when the value holds a character
  // reference, which is the full reader's business.
  std::optional<AttributeValue> readAttributeValue() {
    const char quote = peek();
    if (quote != '"' && quote != '\'') return std::nullopt;
    const std::size_t start = pos_ + 1;
    const std::size_t close = text_.find(quote, start);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view raw = text_.substr(start, close - start);
    const bool hasAmpersand = raw.find('&') != std::string_view::npos;
    if (hasAmpersand && raw.find("&#") != std::string_view::npos) return std::nullopt;
    pos_ = close + 1;
    return AttributeValue{raw, hasAmpersand};
  }

  // Text content is not kept; only a character reference could make it fail.
  bool skipText() {
    while (true) {
      takeWhile([](char ch) { return ch != '<' && ch != '&'; });
      if (peek() != '&') return peek() == '<';
      if (peekNext() == '#') return false;
      ++pos_;
    }
  }

  // The full reader does not compare the closing name with the opening one; nor does this.
  bool readClosingTag() {
    pos_ += 2;
    takeName();
    if (!isWhitespace(peek()) && peek() != '>') return false;
    skipWhitespace();
    if (peek() != '>') return false;
    ++pos_;
    if (open_.back() == 1 && childExtents_ != nullptr) {
      TextExtent& closed = childExtents_->back();
      closed.length = static_cast<std::uint32_t>(base_ + pos_ - closed.offset);
    }
    open_.pop_back();
    return true;
  }

  static constexpr std::size_t kPieceSize = 64 * 1024;

  const TextSource* source_ = nullptr;  // null when text_ is the whole text
  std::string buffer_;                  // what text_ shows when reading from source_
  std::string_view text_;               // the text from base_ on, as far as it has been read
  std::size_t base_ = 0;
  bool atEnd_ = false;  // text_ reaches the end of the text
  std::string_view rootElementName_;
  int deepestKeptLevel_;
  std::vector<TextExtent>* childExtents_;
  std::size_t pos_ = 0;
  std::vector<int> open_;  // the levels of the open elements
  bool rootKept_ = false;  // only the first top-level element with the root's name is kept
  IdTree::Builder tree_;
  std::string scratch_;
};

}  // namespace

QuickReadResult quickReadIdFile(std::string_view text, std::string_view rootElementName,
                                int deepestKeptLevel) {
  return QuickReader(text, rootElementName, deepestKeptLevel, nullptr).read();
}

namespace {

template <typename Text>
QuickReadResult indexed(const Text& text, std::string_view rootElementName) {
  std::vector<TextExtent> childExtents;
  QuickReadResult result = QuickReader(text, rootElementName, 1, &childExtents).read();
  if (result.root) result.childExtents = std::move(childExtents);
  return result;
}

}  // namespace

QuickReadResult quickIndexIdFile(std::string_view text, std::string_view rootElementName) {
  return indexed(text, rootElementName);
}

QuickReadResult quickIndexIdFile(const TextSource& source, std::string_view rootElementName) {
  return indexed(source, rootElementName);
}
