#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The WQL this system speaks: Select a,b From Class, or Select * From Class, with an optional
// Where Prop="text" (or 'text'). Keywords and names are case-insensitive; inside a string a
// backslash takes the next character literally, so \\ is one backslash and \" a quote.
struct WqlQuery {
  std::vector<std::string> properties;  // empty for *
  std::string className;
  struct Condition {
    std::string property;
    std::wstring text;
  };
  std::optional<Condition> where;
};

// The parsed query, or nullopt when the text is not of that form.
std::optional<WqlQuery> parseWql(std::wstring_view text);
