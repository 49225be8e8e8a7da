/*
 * Parses a query in one pass from left to right. The scanner holds the text and a position; its
 * steps skip blanks, consume what they match and report failure otherwise. parseWql calls them in
 * the order of the grammar and returns nullopt at the first one that must match and does not.
 * Blanks are needed only where two words would run together, so Select*From A is accepted.
 */
#include "platform/wmi/wql_query.h"

#include <boost/algorithm/string/predicate.hpp>

namespace {

bool isNameStart(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}
bool isNamePart(wchar_t c) { return isNameStart(c) || (c >= L'0' && c <= L'9'); }
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

class Scanner {
 public:
  explicit Scanner(std::wstring_view text) : text_(text) {}

  void skipBlanks() {
    while (position_ < text_.size() && isBlank(text_[position_])) ++position_;
  }

  bool atEnd() {
    skipBlanks();
    return position_ == text_.size();
  }

  bool symbol(wchar_t c) {
    skipBlanks();
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }

  std::optional<std::string> name() {
    skipBlanks();
    if (position_ == text_.size() || !isNameStart(text_[position_])) return std::nullopt;
    std::string result;
    while (position_ < text_.size() && isNamePart(text_[position_])) {
      // The cast loses nothing, since isNamePart admits only ASCII.
      result.push_back(static_cast<char>(text_[position_++]));
    }
    return result;
  }

  // A keyword must stand as a whole word.
  bool keyword(std::string_view word) {
    std::size_t start = position_;
    std::optional<std::string> found = name();
    if (found && boost::algorithm::iequals(*found, word)) return true;
    // Puts the word back. Otherwise a failed try for where would swallow the B of "Select * From A
    // B" and the query would pass.
    position_ = start;
    return false;
  }

  // The other kind of quote may stand inside. An unclosed string or a backslash with nothing after
  // it gives nullopt, while "" gives an empty text.
  std::optional<std::wstring> quoted() {
    skipBlanks();
    if (position_ == text_.size()) return std::nullopt;
    wchar_t quote = text_[position_];
    if (quote != L'"' && quote != L'\'') return std::nullopt;
    ++position_;
    std::wstring result;
    while (position_ < text_.size()) {
      wchar_t c = text_[position_++];
      if (c == quote) return result;
      if (c == L'\\') {
        if (position_ == text_.size()) return std::nullopt;
        c = text_[position_++];
      }
      result.push_back(c);
    }
    return std::nullopt;
  }

 private:
  std::wstring_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<WqlQuery> parseWql(std::wstring_view text) {
  Scanner scanner(text);
  WqlQuery query;
  if (!scanner.keyword("select")) return std::nullopt;
  if (!scanner.symbol(L'*')) {
    // Keywords are not reserved: "Select From A" takes From as a property, then fails because A is
    // not from.
    do {
      std::optional<std::string> property = scanner.name();
      if (!property) return std::nullopt;
      query.properties.push_back(*property);
    } while (scanner.symbol(L','));
  }
  if (!scanner.keyword("from")) return std::nullopt;
  std::optional<std::string> className = scanner.name();
  if (!className) return std::nullopt;
  query.className = *className;
  if (scanner.keyword("where")) {
    std::optional<std::string> property = scanner.name();
    if (!property || !scanner.symbol(L'=')) return std::nullopt;
    std::optional<std::wstring> literal = scanner.quoted();
    if (!literal) return std::nullopt;
    query.where = WqlQuery::Condition{*property, *literal};
  }
  if (!scanner.atEnd()) return std::nullopt;
  return query;
}
