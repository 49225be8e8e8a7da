#include "service/rules_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <boost/algorithm/string/case_conv.hpp>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/read_only_file.h"

namespace {

constexpr const char* kFormat = "1";
constexpr std::size_t kLargestRulesFile = 16 * 1024 * 1024;

struct DocumentRelease {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ParserRelease {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct TextRelease {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

const char* nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Runs of white space made one blank, none at either end, so that a long note may be wrapped.
std::string collapsedWhiteSpace(const std::string& text) {
  std::string collapsed;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = !collapsed.empty();
      continue;
    }
    if (blank) collapsed += ' ';
    blank = false;
    collapsed += c;
  }
  return collapsed;
}

// The parser goes on after some errors; the first one is where the file went wrong.
struct FirstError {
  std::string message;
  int line = 0;
};

void noteFirstError(void* parser, xmlError* error) {
  auto* first = static_cast<FirstError*>(static_cast<xmlParserCtxt*>(parser)->_private);
  if (!first->message.empty() || error == nullptr || error->message == nullptr) return;
  first->message = error->message;
  while (!first->message.empty() && first->message.back() == '\n') first->message.pop_back();
  first->line = error->line;
}

// Reads the elements of one rules file, each error naming the file and the element's line.
class RulesReader {
 public:
  explicit RulesReader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void fail(const xmlNode* node, const std::string& what) const {
    throw RulesFileError(file_ + ":" + std::to_string(xmlGetLineNo(node)) + ": " + what);
  }

  std::vector<const xmlNode*> children(const xmlNode* element) const {
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        found.push_back(child);
      } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        if (!ownText(child).empty()) {
          fail(child, "text directly inside <" + std::string(nameOf(element)) + ">");
        }
      }
    }
    return found;
  }

  // Refuses attributes other than `known`, so that a misspelt name is not silently ignored.
  void expectAttributes(const xmlNode* element, std::initializer_list<const char*> known) const {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
      const std::string name = reinterpret_cast<const char*>(attribute->name);
      bool expected = false;
      for (const char* candidate : known) expected = expected || name == candidate;
      if (!expected)
        fail(element, "<" + std::string(nameOf(element)) + "> has no attribute " + name);
    }
  }

  std::optional<std::string> optionalAttribute(const xmlNode* element, const char* name) const {
    std::unique_ptr<xmlChar, TextRelease> value(
        xmlGetProp(element, reinterpret_cast<const xmlChar*>(name)));
    if (!value) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value.get()));
  }

  std::string attribute(const xmlNode* element, const char* name) const {
    auto value = optionalAttribute(element, name);
    if (!value) fail(element, "<" + std::string(nameOf(element)) + "> needs the attribute " + name);
    return *value;
  }

  std::uint64_t numberAttribute(const xmlNode* element, const char* name) const {
    const std::string digits = attribute(element, name);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      fail(element, "<" + std::string(nameOf(element)) + "> " + name +
                        " is not a whole number: \"" + digits + "\"");
    }
    return value;
  }

  Verdict verdictAttribute(const xmlNode* element) const {
    const std::string word = attribute(element, "verdict");
    const auto verdict = verdictOfStatusWord(word);
    if (!verdict) {
      fail(element, "verdict \"" + word + "\" is not one of yes, next, unknown, no");
    }
    return *verdict;
  }

  // The element's text, white space collapsed.
  std::string text(const xmlNode* element) const {
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        fail(child, "<" + std::string(nameOf(element)) + "> holds text only");
      }
    }
    std::unique_ptr<xmlChar, TextRelease> content(xmlNodeGetContent(element));
    return collapsedWhiteSpace(content ? reinterpret_cast<const char*>(content.get()) : "");
  }

  // The notes among `noteElements` (<note case="..."> children of `element`): each of `required`
  // exactly once, each of `optional` at most once.
  std::map<std::string, std::string> notesAmong(
      const xmlNode* element, const std::vector<const xmlNode*>& noteElements,
      std::initializer_list<const char*> required,
      std::initializer_list<const char*> optional = {}) const {
    std::map<std::string, std::string> found;
    for (const xmlNode* note : noteElements) {
      expectName(note, "note");
      expectAttributes(note, {"case"});
      const std::string which = attribute(note, "case");
      bool known = false;
      for (const char* candidate : required) known = known || which == candidate;
      for (const char* candidate : optional) known = known || which == candidate;
      if (!known) fail(note, "<" + std::string(nameOf(element)) + "> has no note case " + which);
      if (!found.emplace(which, text(note)).second) fail(note, "a second note for " + which);
    }
    for (const char* wanted : required) {
      if (found.count(wanted) == 0) {
        fail(element, "<" + std::string(nameOf(element)) + "> lacks the note for " + wanted);
      }
    }
    return found;
  }

  // The notes of an element that holds nothing else.
  std::map<std::string, std::string> notes(const xmlNode* element,
                                           std::initializer_list<const char*> required,
                                           std::initializer_list<const char*> optional = {}) const {
    return notesAmong(element, children(element), required, optional);
  }

  // An attribute that must not be empty.
  std::string filledAttribute(const xmlNode* element, const char* name) const {
    std::string value = attribute(element, name);
    if (value.empty())
      fail(element, "<" + std::string(nameOf(element)) + "> " + name + " is empty");
    return value;
  }

  void expectName(const xmlNode* element, const char* name) const {
    if (std::strcmp(nameOf(element), name) != 0) {
      fail(element, "<" + std::string(nameOf(element)) + "> where <" + name + "> belongs");
    }
  }

 private:
  static std::string ownText(const xmlNode* node) {
    return collapsedWhiteSpace(node->content ? reinterpret_cast<const char*>(node->content) : "");
  }

  std::string file_;
};

ProcessorRules readProcessor(const RulesReader& reader, const xmlNode* element) {
  reader.expectAttributes(element, {"width", "virtualisation"});
  ProcessorRules rules;
  rules.requiredWidth = static_cast<unsigned>(reader.numberAttribute(element, "width"));
  const std::string virtualisation = reader.attribute(element, "virtualisation");
  if (virtualisation != "required" && virtualisation != "optional") {
    reader.fail(element,
                "virtualisation \"" + virtualisation + "\" is neither required nor optional");
  }
  rules.virtualisationRequired = virtualisation == "required";
  std::vector<const xmlNode*> noteElements;
  for (const xmlNode* child : reader.children(element)) {
    const std::string name = nameOf(child);
    if (name == "note") {
      noteElements.push_back(child);
    } else if (name == "virtualisation-known") {
      reader.expectAttributes(child, {"name-contains"});
      rules.virtualisationKnown.push_back(
          boost::algorithm::to_lower_copy(reader.filledAttribute(child, "name-contains")));
    } else {
      reader.fail(child, "<processor> holds <note> and <virtualisation-known>, not <" + name + ">");
    }
  }
  auto notes =
      reader.notesAmong(element, noteElements, {"too-narrow", "no-virtualisation", "not-reported"},
                        {"virtualisation-off", "virtual-machine"});
  rules.tooNarrowNote = notes["too-narrow"];
  rules.noVirtualisationNote = notes["no-virtualisation"];
  rules.virtualisationOffNote = notes["virtualisation-off"];
  rules.virtualMachineNote = notes["virtual-machine"];
  rules.notReportedNote = notes["not-reported"];
  return rules;
}

MemoryRules readMemory(const RulesReader& reader, const xmlNode* element) {
  reader.expectAttributes(element, {"required-kb", "recommended-kb"});
  MemoryRules rules;
  rules.requiredKb = reader.numberAttribute(element, "required-kb");
  rules.recommendedKb = reader.numberAttribute(element, "recommended-kb");
  if (rules.recommendedKb < rules.requiredKb) {
    reader.fail(element, "recommended-kb is below required-kb");
  }
  auto notes = reader.notes(element, {"below-required", "below-recommended", "not-reported"});
  rules.belowRequiredNote = notes["below-required"];
  rules.belowRecommendedNote = notes["below-recommended"];
  rules.notReportedNote = notes["not-reported"];
  return rules;
}

DeviceClassRules readDeviceClass(const RulesReader& reader, const xmlNode* element) {
  DeviceClassRules rules;
  for (const xmlNode* vendor : reader.children(element)) {
    reader.expectName(vendor, "vendor");
    reader.expectAttributes(vendor, {"id"});
    const std::string id = boost::algorithm::to_lower_copy(reader.attribute(vendor, "id"));
    if (id.size() != 4 || id.find_first_not_of("0123456789abcdef") != std::string::npos) {
      reader.fail(vendor, "vendor id \"" + id + "\" is not four hexadecimal digits");
    }
    rules.supportedVendors.insert(id);
  }
  return rules;
}

DriveRules readDrives(const RulesReader& reader, const xmlNode* element) {
  reader.expectAttributes(element, {});
  DriveRules rules;
  bool otherwiseSeen = false;
  for (const xmlNode* child : reader.children(element)) {
    const std::string name = nameOf(child);
    if (name == "bus") {
      reader.expectAttributes(child, {"name", "verdict"});
      const std::string bus = boost::algorithm::to_upper_copy(reader.attribute(child, "name"));
      if (!rules.buses
               .emplace(bus, DriveOutcome{reader.verdictAttribute(child), reader.text(child)})
               .second) {
        reader.fail(child, "bus " + bus + " is named twice");
      }
    } else if (name == "drive-type") {
      reader.expectAttributes(child, {"code", "verdict"});
      const std::string code = std::to_string(reader.numberAttribute(child, "code"));
      if (!rules.driveTypes
               .emplace(code, DriveOutcome{reader.verdictAttribute(child), reader.text(child)})
               .second) {
        reader.fail(child, "drive type " + code + " is named twice");
      }
    } else if (name == "otherwise") {
      reader.expectAttributes(child, {"verdict"});
      if (otherwiseSeen) reader.fail(child, "a second <otherwise>");
      otherwiseSeen = true;
      rules.otherwise = DriveOutcome{reader.verdictAttribute(child), reader.text(child)};
    } else {
      reader.fail(child, "<drives> holds <bus>, <drive-type> and <otherwise>, not <" + name + ">");
    }
  }
  if (!otherwiseSeen) reader.fail(element, "<drives> lacks <otherwise>");
  return rules;
}

std::vector<RulesLink> readLinks(const RulesReader& reader, const xmlNode* element) {
  reader.expectAttributes(element, {});
  std::vector<RulesLink> links;
  for (const xmlNode* link : reader.children(element)) {
    reader.expectName(link, "link");
    reader.expectAttributes(link, {"url"});
    links.push_back({reader.attribute(link, "url"), reader.text(link)});
  }
  return links;
}

SoftwareDevices readSoftware(const RulesReader& reader, const xmlNode* element) {
  reader.expectAttributes(element, {});
  SoftwareDevices software;
  std::vector<const xmlNode*> noteElements;
  for (const xmlNode* child : reader.children(element)) {
    const std::string name = nameOf(child);
    if (name == "note") {
      noteElements.push_back(child);
    } else if (name == "instance-id") {
      reader.expectAttributes(child, {"prefix"});
      software.instanceIdPrefixes.push_back(
          boost::algorithm::to_upper_copy(reader.filledAttribute(child, "prefix")));
    } else {
      reader.fail(child, "<software> holds <instance-id> and <note>, not <" + name + ">");
    }
  }
  auto notes = reader.notesAmong(element, noteElements, {"device", "nothing-to-judge"});
  software.note = notes["device"];
  software.nothingToJudge = notes["nothing-to-judge"];
  return software;
}

std::vector<VirtualMachineEvidence> readVirtualMachine(const RulesReader& reader,
                                                       const xmlNode* element) {
  reader.expectAttributes(element, {});
  std::vector<VirtualMachineEvidence> evidence;
  for (const xmlNode* child : reader.children(element)) {
    reader.expectName(child, "evidence");
    reader.expectAttributes(child, {"section", "property", "contains", "is", "hypervisor"});
    const auto contains = reader.optionalAttribute(child, "contains");
    const auto is = reader.optionalAttribute(child, "is");
    if (contains.has_value() == is.has_value()) {
      reader.fail(child, "<evidence> needs either contains or is");
    }
    const std::string text = contains ? *contains : *is;
    if (text.empty()) reader.fail(child, "<evidence> has nothing to look for");
    evidence.push_back({reader.filledAttribute(child, "section"),
                        reader.filledAttribute(child, "property"),
                        boost::algorithm::to_lower_copy(text), is.has_value(),
                        reader.filledAttribute(child, "hypervisor")});
  }
  return evidence;
}

CompatibilityRules readRules(const RulesReader& reader, const xmlNode* root) {
  reader.expectName(root, "compatibility-rules");
  reader.expectAttributes(root, {"format"});
  const std::string format = reader.attribute(root, "format");
  if (format != kFormat) {
    reader.fail(root, "format " + format + " is not known; this service reads format " + kFormat);
  }
  CompatibilityRules rules;
  std::set<std::string> seen;
  for (const xmlNode* child : reader.children(root)) {
    std::string name = nameOf(child);
    if (name == "devices") name += " class=" + reader.attribute(child, "class");
    if (!seen.insert(name).second) reader.fail(child, "a second <" + name + ">");
    if (name == "identity") {
      reader.expectAttributes(child, {"name", "version", "date"});
      rules.identity = {reader.attribute(child, "name"), reader.attribute(child, "version"),
                        reader.attribute(child, "date")};
    } else if (name == "processor") {
      rules.processor = readProcessor(reader, child);
    } else if (name == "memory") {
      rules.memory = readMemory(reader, child);
    } else if (name == "devices class=video" || name == "devices class=network" ||
               name == "devices class=audio") {
      reader.expectAttributes(child, {"class"});
      DeviceClassRules& target = name == "devices class=video"     ? rules.video
                                 : name == "devices class=network" ? rules.network
                                                                   : rules.audio;
      target = readDeviceClass(reader, child);
    } else if (name == "device-notes") {
      reader.expectAttributes(child, {});
      auto notes = reader.notes(child, {"usb", "no-vendor", "untested-vendor"});
      rules.deviceNotes = {notes["usb"], notes["no-vendor"], notes["untested-vendor"]};
    } else if (name == "software") {
      rules.software = readSoftware(reader, child);
    } else if (name == "virtual-machine") {
      rules.virtualMachine = readVirtualMachine(reader, child);
    } else if (name == "drives") {
      rules.drives = readDrives(reader, child);
    } else if (name == "overall") {
      reader.expectAttributes(child, {});
      auto notes = reader.notes(child, {"not-compatible", "undetermined", "compatible"},
                                {"compatible-with-notes"});
      rules.overall = {notes["not-compatible"], notes["undetermined"],
                       notes["compatible-with-notes"], notes["compatible"]};
    } else if (name == "links") {
      rules.links = readLinks(reader, child);
    } else if (name.rfind("devices ", 0) == 0) {
      reader.fail(child, "<devices> class is video, network or audio");
    } else {
      reader.fail(child, "<compatibility-rules> has no element <" + name + ">");
    }
  }
  for (const char* wanted :
       {"identity", "processor", "memory", "devices class=video", "devices class=network",
        "devices class=audio", "device-notes", "drives", "overall", "links"}) {
    if (seen.count(wanted) == 0) reader.fail(root, std::string("the rules lack <") + wanted + ">");
  }
  return rules;
}

// The file's bytes; a pipe or a device is refused before it is opened, since reading one could
// wait for ever or never end, and so is a file larger than any rules file.
std::string rulesFileContent(const std::filesystem::path& file) {
  const auto refused = [&](const std::string& why) {
    return RulesFileError(file.string() + ": cannot be read: " + why);
  };
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw refused(error ? error.message() : "not a regular file");
  }
  const auto opened = platform::ReadOnlyFile::open(file);
  if (!opened) throw refused(std::strerror(errno));
  std::string bytes;
  char chunk[65536];
  while (true) {
    const auto got = opened->readInto(bytes.size(), chunk, sizeof chunk);
    if (!got) throw refused(std::strerror(errno));
    if (*got == 0) return bytes;
    bytes.append(chunk, *got);
    if (bytes.size() > kLargestRulesFile) throw refused("larger than 16 MiB");
  }
}

}  // namespace

CompatibilityRules readRulesFile(const std::filesystem::path& file) {
  const std::string bytes = rulesFileContent(file);

  std::unique_ptr<xmlParserCtxt, ParserRelease> parser(xmlNewParserCtxt());
  if (!parser) throw RulesFileError(file.string() + ": no memory to read it");
  FirstError firstError;
  parser->_private = &firstError;
  parser->sax->serror = noteFirstError;
  // No network, no entity expansion: the file is data, and its errors are ours to report.
  std::unique_ptr<xmlDoc, DocumentRelease> document(xmlCtxtReadMemory(
      parser.get(), bytes.data(), static_cast<int>(bytes.size()), file.string().c_str(), nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document || !parser->wellFormed) {
    throw RulesFileError(file.string() + ":" + std::to_string(firstError.line) + ": " +
                         (firstError.message.empty() ? "not well-formed" : firstError.message));
  }
  return readRules(RulesReader(file.string()), xmlDocGetRootElement(document.get()));
}
