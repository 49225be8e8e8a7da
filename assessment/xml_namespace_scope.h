#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/ptree.hpp>

// The namespace prefixes that an element of a copied XML file and its ancestors declare, which
// decide whether a colon of a name in it may stay: a namespace-aware reader takes a prefix only
// where a declaration in scope binds it. Names are as the file has them; an element's attributes
// come as the XML reader's tree gives them, with the values as the report writes them.
class XmlNamespaceScope {
 public:
  // The scope inside an element with these attributes. A declaration that a reader refuses
  // (xmlns bound, xml bound elsewhere than to its own namespace, a reserved or empty namespace
  // name, a prefix holding a colon) declares nothing, nor does a later one of the same prefix.
  XmlNamespaceScope inside(const boost::property_tree::ptree& attributes) const;

  // Whether the text before the first colon of an element name is a prefix bound here.
  bool bindsPrefixOf(std::string_view elementName) const;

  // For each of an element's attributes in order, whether the text before the first colon of its
  // name may stay a prefix: a declaration the reader takes, or a prefix bound here that gives no
  // earlier attribute of another name the same namespace and local name.
  std::vector<bool> attributePrefixesBound(const boost::property_tree::ptree& attributes) const;

 private:
  std::map<std::string, std::string, std::less<>> namespaces_ = initialNamespaces();

  static std::map<std::string, std::string, std::less<>> initialNamespaces();
};
