#include "tests/platform/linux/provider_rows.h"

#include <stdexcept>
#include <type_traits>

namespace {

std::string narrow(const std::wstring& text) {
  std::string result;
  for (const wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

std::string scalarText(const WmiValue::Scalar& scalar) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::wstring>)
          return narrow(value);
        else if constexpr (std::is_same_v<T, bool>)
          return value ? "TRUE" : "FALSE";
        else
          return std::to_string(value);
      },
      scalar);
}

std::string valueText(const WmiValue& value) {
  if (value.isNull()) return kNull;
  if (!value.isArray()) return scalarText(value.scalar());
  std::string text = "{";
  for (const auto& element : value.elements())
    text += (text.size() > 1 ? "," : "") + scalarText(element);
  return text + "}";
}

}  // namespace

std::vector<Row> rowsOf(const WmiProvider& provider, const std::string& className) {
  const auto definition = provider.findClass(className);
  if (!definition) throw std::runtime_error("no class " + className);
  std::vector<Row> rows;
  for (const WmiInstance& instance : provider.instances(*definition)) {
    Row row;
    for (const auto& property : definition->properties) {
      const auto found = instance.values.find(property.name);
      if (found == instance.values.end()) {
        row[property.name] = kNull;
      } else if (found->second.type() != property.type) {
        row[property.name] = "<type mismatch>";
      } else {
        row[property.name] = valueText(found->second);
      }
    }
    for (const auto& [name, value] : instance.values) {
      if (!definition->findProperty(name)) row[name] = "<undeclared>";
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> joined(const std::vector<Row>& rows,
                                std::initializer_list<const char*> names) {
  std::vector<std::string> lines;
  for (const Row& row : rows) {
    std::string line;
    for (const char* name : names) line += (line.empty() ? "" : " | ") + row.at(name);
    lines.push_back(line);
  }
  return lines;
}
