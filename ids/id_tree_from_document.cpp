#include "ids/id_tree_from_document.h"

#include <cstdint>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace {

constexpr const char* kAttributes = "<xmlattr>";

// The reader files attributes, comments and text under keys like these; they are not elements.
bool isElementKey(const std::string& key) {
  return key != kAttributes && key != "<xmlcomment>" && key != "<xmltext>";
}

class Collector {
 public:
  void add(const std::string& key, const boost::property_tree::ptree& element, std::uint32_t parent,
           int level) {
    std::optional<TextSpan> name;
    if (const auto attributes =
            element.get_child_optional(boost::property_tree::ptree::path_type(kAttributes, '\0'))) {
      if (const auto value = attributes->get_child_optional(
              boost::property_tree::ptree::path_type("name", '\0'))) {
        name = append(value->data());
      }
    }
    const auto index = static_cast<std::uint32_t>(elements_.size());
    elements_.push_back({parent, append(key), name});
    if (level == kDeepestKeptLevel) return;
    for (const auto& [childKey, child] : element) {
      if (isElementKey(childKey)) add(childKey, child, index, level + 1);
    }
  }

  IdTree take() && { return IdTree(std::move(text_), elements_); }

 private:
  TextSpan append(const std::string& part) {
    const TextSpan span{static_cast<std::uint32_t>(text_.size()),
                        static_cast<std::uint32_t>(part.size())};
    text_ += part;
    return span;
  }

  std::string text_;
  std::vector<IdElement> elements_;
};

}  // namespace

std::optional<IdTree> idTreeFromDocument(const boost::property_tree::ptree& document,
                                         const std::string& rootElementName) {
  for (const auto& [key, element] : document) {
    if (key != rootElementName) continue;
    Collector collector;
    collector.add(key, element, 0, 0);
    return std::move(collector).take();
  }
  return std::nullopt;
}
