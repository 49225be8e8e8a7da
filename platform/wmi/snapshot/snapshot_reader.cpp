/*
 * Parses the XML description of a machine into a SnapshotMachine and refuses with SnapshotError
 * whatever it does not understand. Control runs down the document: readSnapshot() takes the
 * classes and step faults, readClass() the properties, instances and class faults, and
 * readInstance() the values, which scalarOf() converts by their declared type. A Context travels
 * along and grows at each level, so a message tells where the fault lies. Nothing is returned
 * until the whole document has been accepted.
 */
#include "platform/wmi/snapshot/snapshot_reader.h"

#include <charconv>
#include <set>
#include <string_view>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "platform/wmi/real_number.h"
#include "platform/wmi/utf8_text.h"

namespace {

using boost::property_tree::ptree;

// Looked up by exact spelling, so "UInt32" is refused.
const std::map<std::string, CIMTYPE> kTypeNames = {
    {"sint8", CIM_SINT8},       {"uint8", CIM_UINT8},         {"sint16", CIM_SINT16},
    {"uint16", CIM_UINT16},     {"sint32", CIM_SINT32},       {"uint32", CIM_UINT32},
    {"sint64", CIM_SINT64},     {"uint64", CIM_UINT64},       {"real32", CIM_REAL32},
    {"real64", CIM_REAL64},     {"boolean", CIM_BOOLEAN},     {"string", CIM_STRING},
    {"datetime", CIM_DATETIME}, {"reference", CIM_REFERENCE}, {"char16", CIM_CHAR16}};

// The steps that fail for the whole machine. The query and enumeration faults belong to a class
// and are read in readClass().
const std::map<std::string, WmiStep> kStepNames = {{"com", WmiStep::ComInitialisation},
                                                   {"security", WmiStep::Security},
                                                   {"locator", WmiStep::Locator},
                                                   {"connect", WmiStep::Connect},
                                                   {"proxy-blanket", WmiStep::ProxyBlanket}};

// Builds messages that say where in the file a fault lies.
class Context {
 public:
  explicit Context(std::string where) : where_(std::move(where)) {}
  // Returns a longer copy and leaves this one unchanged, so siblings can start from the same
  // parent. Nesting gives texts such as "desktop.xml: class Win32_BIOS: instance 1: value Name".
  Context within(const std::string& part) const { return Context(where_ + ": " + part); }
  // Being noreturn, it lets the callers use an optional or iterator right after the test that
  // calls it.
  [[noreturn]] void fail(const std::string& what) const {
    throw SnapshotError(where_ + ": " + what);
  }

 private:
  std::string where_;
};

std::optional<std::string> attribute(const ptree& element, const std::string& name) {
  // The property tree keeps the attributes of an element under a child named "<xmlattr>".
  auto value = element.get_optional<std::string>("<xmlattr>." + name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::string requiredAttribute(const ptree& element, const std::string& name,
                              const Context& context) {
  auto value = attribute(element, name);
  // An empty attribute counts as missing.
  if (!value || value->empty()) context.fail("attribute \"" + name + "\" missing");
  return *value;
}

template <class Number>
std::optional<Number> wholeNumber(std::string_view text, int base = 10) {
  Number number{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  // The number must fill the text and fit its type. from_chars takes no leading space or plus
  // sign, and no minus for an unsigned type, so " 5", "+5" and an unsigned "-5" are all refused.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

HRESULT failureCode(const ptree& element, const Context& context) {
  std::string text = requiredAttribute(element, "code", context);
  std::optional<std::uint32_t> pattern;
  if (boost::algorithm::istarts_with(text, "0x")) {
    // from_chars does not know the 0x prefix, so it is cut off first. A text without the prefix
    // leaves the pattern empty and is refused below.
    pattern = wholeNumber<std::uint32_t>(std::string_view(text).substr(2), 16);
  }
  // A success code is refused as well: 0x80041001 has its top bit set and passes, while 0x00000001
  // does not.
  if (!pattern || !FAILED(hresultOf(*pattern))) {
    context.fail("code \"" + text + "\" is not a failure code such as 0x80041001");
  }
  return hresultOf(*pattern);
}

// CIM datetime: yyyymmddHHMMSS.mmmmmmsUUU.
bool isCimDatetime(std::string_view text) {
  // Only the shape is checked. "20240131120000.000000+060" passes with 25 characters, the point at
  // index 14 and the sign at index 21.
  if (text.size() != 25 || text[14] != '.' || (text[21] != '+' && text[21] != '-')) return false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (index == 14 || index == 21) continue;
    if (text[index] < '0' || text[index] > '9') return false;
  }
  return true;
}

WmiValue::Scalar scalarOf(CIMTYPE type, const std::string& text, const Context& context) {
  // Never returns, as fail() throws; the return type only lets it stand in the conditional
  // expressions below.
  auto refuse = [&]() -> WmiValue::Scalar {
    context.fail("\"" + text + "\" is not a value of its type");
  };
  switch (type) {
    case CIM_STRING:
    case CIM_REFERENCE:
      return wideFromUtf8(text);
    case CIM_DATETIME:
      if (!isCimDatetime(text)) refuse();
      return wideFromUtf8(text);
    case CIM_BOOLEAN:
      if (boost::algorithm::iequals(text, "true")) return true;
      if (boost::algorithm::iequals(text, "false")) return false;
      return refuse();
    case CIM_UINT64: {
      // Read apart from the other integers because the upper half of the range, from
      // 9223372036854775808 on, does not fit the signed type used for them.
      auto number = wholeNumber<std::uint64_t>(text);
      return number ? WmiValue::Scalar(*number) : refuse();
    }
    case CIM_REAL32:
    case CIM_REAL64: {
      const std::optional<double> number = parseReal(text);
      return number ? WmiValue::Scalar(*number) : refuse();
    }
    default: {
      auto number = wholeNumber<std::int64_t>(text);
      // The narrower integers are parsed in 64 bits first and then tested against their own type.
      // CIM_CHAR16 comes here too, so a character is written as its number.
      if (!number || !fitsCimType(type, WmiValue::Scalar(*number))) refuse();
      return *number;
    }
  }
}

WmiPropertyDefinition readProperty(const ptree& element, const Context& context) {
  std::string name = requiredAttribute(element, "name", context);
  Context here = context.within("property " + name);
  std::string typeName = requiredAttribute(element, "type", here);
  auto type = kTypeNames.find(typeName);
  if (type == kTypeNames.end()) here.fail("unknown type \"" + typeName + "\"");
  std::string array = attribute(element, "array").value_or("false");
  if (array != "true" && array != "false") here.fail("array must be true or false");
  // The array flag is added to the element type; isCimArray() and cimElementType() take the two
  // apart again when values are read.
  return {name, array == "true" ? (type->second | CIM_FLAG_ARRAY) : type->second};
}

WmiInstance readInstance(const ptree& element, const WmiClassDefinition& wmiClass,
                         const Context& context) {
  WmiInstance instance;
  // Holds the names as the class spells them. Values and failures go into separate maps, so only
  // this set notices a property given once as a value and once as a failure.
  std::set<std::string> seen;
  for (const auto& [tag, child] : element) {
    if (tag == "<xmlattr>" || tag == "<xmlcomment>") continue;
    std::string name = requiredAttribute(child, "name", context.within(tag));
    Context here = context.within(tag + " " + name);
    const WmiPropertyDefinition* property = wmiClass.findProperty(name);
    if (!property) here.fail("the class has no such property");
    if (!seen.insert(property->name).second) here.fail("property given twice");
    if (tag == "value") {
      if (isCimArray(property->type)) here.fail("an array property takes <array>");
      instance.values.emplace(
          property->name,
          WmiValue::of(property->type, scalarOf(property->type, child.data(), here)));
    } else if (tag == "array") {
      if (!isCimArray(property->type)) here.fail("not an array property");
      std::vector<WmiValue::Scalar> elements;
      for (const auto& [itemTag, item] : child) {
        if (itemTag == "<xmlattr>" || itemTag == "<xmlcomment>") continue;
        if (itemTag != "item") here.fail("unexpected element <" + itemTag + ">");
        // Items share the context of their property, so a bad item is reported under the
        // property's name.
        elements.push_back(scalarOf(cimElementType(property->type), item.data(), here));
      }
      instance.values.emplace(property->name,
                              WmiValue::array(cimElementType(property->type), elements));
    } else if (tag == "null") {
      instance.values.emplace(property->name, WmiValue::null(property->type));
    } else if (tag == "fail") {
      // Recorded apart from the values, to be returned by Get for this property alone.
      instance.getFailures.emplace(property->name, failureCode(child, here));
    } else {
      here.fail("unexpected element <" + tag + ">");
    }
  }
  return instance;
}

WmiEnumerationFault readEnumerationFault(const ptree& element, const Context& context) {
  auto after = wholeNumber<std::size_t>(requiredAttribute(element, "after", context));
  if (!after) context.fail("after must be a number of objects");
  WmiEnumerationFault fault{*after};
  auto delay = attribute(element, "delay-ms");
  // Equal answers mean that both attributes are present or both absent, and either case is
  // refused.
  if (delay.has_value() == attribute(element, "code").has_value()) {
    context.fail("give either code or delay-ms");
  }
  if (delay) {
    auto milliseconds = wholeNumber<std::int64_t>(*delay);
    if (!milliseconds || *milliseconds < 0) context.fail("delay-ms must be a number");
    fault.delay = std::chrono::milliseconds(*milliseconds);
  } else {
    fault.failure = failureCode(element, context);
  }
  return fault;
}

SnapshotClass readClass(const ptree& element, const Context& context) {
  SnapshotClass snapshotClass;
  snapshotClass.definition.name = requiredAttribute(element, "name", context.within("class"));
  Context here = context.within("class " + snapshotClass.definition.name);
  // The properties are collected in a pass of their own, so an instance may stand before the
  // declarations it relies on.
  for (const auto& [tag, child] : element) {
    if (tag != "property") continue;
    WmiPropertyDefinition property = readProperty(child, here);
    if (snapshotClass.definition.findProperty(property.name)) {
      here.fail("property " + property.name + " declared twice");
    }
    snapshotClass.definition.properties.push_back(property);
  }
  for (const auto& [tag, child] : element) {
    if (tag == "instance") {
      // Counts from 1, as the instance is appended only after it has been read.
      Context instanceContext =
          here.within("instance " + std::to_string(snapshotClass.instances.size() + 1));
      snapshotClass.instances.push_back(
          readInstance(child, snapshotClass.definition, instanceContext));
    } else if (tag == "fault") {
      std::string step = requiredAttribute(child, "step", here.within("fault"));
      Context faultContext = here.within("fault " + step);
      if (step == "query") {
        // A repeated fault for the same step replaces the earlier one.
        snapshotClass.queryFault = failureCode(child, faultContext);
      } else if (step == "enumeration") {
        snapshotClass.enumerationFault = readEnumerationFault(child, faultContext);
      } else {
        faultContext.fail("a class fault is a query or enumeration fault");
      }
    } else if (tag != "property" && tag != "<xmlattr>" && tag != "<xmlcomment>") {
      here.fail("unexpected element <" + tag + ">");
    }
  }
  return snapshotClass;
}

}  // namespace

SnapshotMachine readSnapshot(std::istream& xml, const std::string& sourceName) {
  Context context(sourceName);
  ptree document;
  try {
    boost::property_tree::read_xml(xml, document);
  } catch (const boost::property_tree::xml_parser_error& error) {
    context.fail("not readable XML: " + error.message() + " at line " +
                 std::to_string(error.line()));
  }
  auto root = document.get_child_optional("machine");
  // The tree keeps comments as children of the document, so they are allowed for; a second element
  // beside <machine> makes the count too large.
  if (!root || document.size() != 1 + document.count("<xmlcomment>")) {
    context.fail("the document element must be <machine>");
  }

  SnapshotMachine machine;
  for (const auto& [tag, child] : *root) {
    if (tag == "class") {
      SnapshotClass snapshotClass = readClass(child, context);
      for (const SnapshotClass& known : machine.classes) {
        // Compared without case, as the provider looks classes up; a second spelling of the same
        // name could never be found there.
        if (boost::algorithm::iequals(known.definition.name, snapshotClass.definition.name)) {
          context.fail("class " + snapshotClass.definition.name + " described twice");
        }
      }
      machine.classes.push_back(std::move(snapshotClass));
    } else if (tag == "fault") {
      std::string step = requiredAttribute(child, "step", context.within("fault"));
      auto known = kStepNames.find(step);
      if (known == kStepNames.end()) {
        context.fail("fault step \"" + step +
                     "\" is not com, security, locator, connect or proxy-blanket");
      }
      // The last fault given for a step is the one that counts.
      machine.stepFaults[known->second] = failureCode(child, context.within("fault " + step));
    } else if (tag != "<xmlattr>" && tag != "<xmlcomment>") {
      context.fail("unexpected element <" + tag + ">");
    }
  }
  return machine;
}
