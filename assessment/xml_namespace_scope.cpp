#include "assessment/xml_namespace_scope.h"

#include <optional>
#include <set>
#include <utility>

#include "assessment/xml_name.h"
#include "platform/wmi/utf8_text.h"

namespace {

namespace pt = boost::property_tree;

constexpr std::string_view kXmlPrefix = "xml";
constexpr std::string_view kDeclarationPrefix = "xmlns";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kDeclarationNamespace = "http://www.w3.org/2000/xmlns/";

struct QualifiedName {
  std::string_view prefix;
  std::string_view local;
};

std::optional<QualifiedName> qualifiedName(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return QualifiedName{name.substr(0, colon), name.substr(colon + 1)};
}

bool isTakenDeclaration(std::string_view prefix, std::string_view namespaceName) {
  if (prefix.empty() || prefix.find(':') != std::string_view::npos ||
      prefix == kDeclarationPrefix || namespaceName.empty() ||
      namespaceName == kDeclarationNamespace) {
    return false;
  }
  return (prefix == kXmlPrefix) == (namespaceName == kXmlNamespace);
}

// A local name as any report writes it, so that two names that read differently in the file but
// alike in the report count as one.
std::string writtenLocalName(std::string_view local) {
  return asciiXmlName(xmlNameInCodePage(wideFromUtf8(local), false));
}

}  // namespace

std::map<std::string, std::string, std::less<>> XmlNamespaceScope::initialNamespaces() {
  return {{std::string(kXmlPrefix), std::string(kXmlNamespace)}};
}

XmlNamespaceScope XmlNamespaceScope::inside(const pt::ptree& attributes) const {
  XmlNamespaceScope inner = *this;
  std::set<std::string_view> declaredHere;
  for (const auto& [name, value] : attributes) {
    const auto qualified = qualifiedName(name);
    if (!qualified || qualified->prefix != kDeclarationPrefix) continue;
    if (!isTakenDeclaration(qualified->local, value.data())) continue;
    if (!declaredHere.insert(qualified->local).second) continue;
    inner.namespaces_[std::string(qualified->local)] = value.data();
  }
  return inner;
}

bool XmlNamespaceScope::bindsPrefixOf(std::string_view elementName) const {
  const auto qualified = qualifiedName(elementName);
  return qualified && namespaces_.contains(qualified->prefix);
}

std::vector<bool> XmlNamespaceScope::attributePrefixesBound(const pt::ptree& attributes) const {
  std::vector<bool> bound;
  // The reader takes no two attributes of one element with the same namespace and local name.
  std::map<std::pair<std::string, std::string>, std::string> expandedNames;
  for (const auto& [name, value] : attributes) {
    const auto qualified = qualifiedName(name);
    if (!qualified) {
      bound.push_back(false);
    } else if (qualified->prefix == kDeclarationPrefix) {
      bound.push_back(isTakenDeclaration(qualified->local, value.data()));
    } else if (const auto found = namespaces_.find(qualified->prefix); found != namespaces_.end()) {
      // The same name repeated is told apart when it is written.
      const auto [taken, isNew] =
          expandedNames.emplace(std::pair(found->second, writtenLocalName(qualified->local)), name);
      bound.push_back(isNew || taken->second == name);
    } else {
      bound.push_back(false);
    }
  }
  return bound;
}
