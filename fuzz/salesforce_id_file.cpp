// The salesforce-file copy on any file: the text comes out as UTF-8 whatever encoding the file
// declares, and the file is read or refused with the XML reader's error. A record that is read
// gives, under the checker's code page and under another, a report that an XML reader takes in
// the encoding it declares, namespaces included, and that holds every text of the record,
// narrowed as the report narrows it.
#include "assessment/salesforce_id_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <boost/make_shared.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "assessment/results_document.h"
#include "fuzz/input_file.h"
#include "platform/wmi/utf8_text.h"
#include "platform/xml_document_text.h"

namespace {

namespace pt = boost::property_tree;

const std::string kAttributes = pt::xml_parser::xmlattr<std::string>();
const std::string kComment = pt::xml_parser::xmlcomment<std::string>();

// The operating system's section, naming the code page the report declares.
class CodeSetCollector : public SystemInformationCollector {
 public:
  explicit CodeSetCollector(const std::string& codeSet)
      : SystemInformationCollector("OperatingSystem_Information", "OperatingSystem") {
    results()->push_back(boost::make_shared<PropertyMap>(PropertyMap{{"CodeSet", {codeSet, ""}}}));
  }
  bool collect() override { return true; }
  void print() override {}
};

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts what a reader that knows namespaces refuses, but for a namespace name that is no URI:
// the record's values are copied as they are.
void countNamespaceError(void* count, xmlErrorPtr error) {
  if (error->domain == XML_FROM_NAMESPACE && error->level >= XML_ERR_ERROR &&
      error->code != XML_WAR_NS_URI) {
    ++*static_cast<int*>(count);
  }
}

// An XML reader that knows the declared encodings and namespaces and checks every rule of
// well-formedness.
bool isWellFormed(const std::string& report) {
  int namespaceErrors = 0;
  xmlSetStructuredErrorFunc(&namespaceErrors, &countNamespaceError);
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(report.data(), static_cast<int>(report.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE),
      &xmlFreeDoc);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return document != nullptr && namespaceErrors == 0;
}

// A text as the report writes it: control characters XML forbids, under the checker's code page
// the five bytes it leaves undefined, and under another the delete byte, become "?".
std::string narrowed(std::string text, bool ansiCodePage) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    const bool undefined =
        byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    if (control || (ansiCodePage ? undefined : byte == 0x7F)) c = '?';
  }
  return text;
}

std::string withoutBlanks(std::string text, std::string_view blanks) {
  std::erase_if(text, [&](char c) { return blanks.find(c) != std::string_view::npos; });
  return text;
}

bool hasElements(const pt::ptree& node) {
  return std::any_of(node.begin(), node.end(),
                     [](const auto& child) { return child.first != kAttributes; });
}

// Whether `written`, read back from the report, holds the texts of `record` in the same places.
// The writer lays out an element with children over indented lines, so there only the text's
// non-blank characters are compared; comments may have gained blanks between hyphens. Under the
// checker's code page element names are as the record has them.
bool keepsTexts(const pt::ptree& record, const pt::ptree& written, bool ansiCodePage) {
  if (record.size() != written.size()) return false;
  const std::string data = narrowed(record.data(), ansiCodePage);
  if (hasElements(record)
          ? withoutBlanks(data, " \t\r\n") != withoutBlanks(written.data(), " \t\r\n")
          : data != written.data()) {
    return false;
  }
  auto writtenChild = written.begin();
  for (const auto& [name, child] : record) {
    const auto& [writtenName, writtenNode] = *writtenChild++;
    const bool markup = name == kAttributes || name == kComment;
    const bool writtenMarkup = writtenName == kAttributes || writtenName == kComment;
    if ((markup || ansiCodePage) ? writtenName != name : writtenMarkup) return false;
    if (name == kAttributes) {
      if (child.size() != writtenNode.size()) return false;
      auto writtenAttribute = writtenNode.begin();
      for (const auto& attribute : child) {
        if (narrowed(attribute.second.data(), ansiCodePage) !=
            (writtenAttribute++)->second.data()) {
          return false;
        }
      }
    } else if (name == kComment) {
      if (withoutBlanks(narrowed(child.data(), ansiCodePage), " ") !=
          withoutBlanks(writtenNode.data(), " ")) {
        return false;
      }
    } else if (!keepsTexts(child, writtenNode, ansiCodePage)) {
      return false;
    }
  }
  return true;
}

void checkReport(const std::filesystem::path& record, const pt::ptree& parsed,
                 const std::string& codeSet) {
  const std::filesystem::path file = record.parent_path() / "results.xml";
  AssessmentController::TaskList tasks;
  if (!codeSet.empty()) tasks.push_back(boost::make_shared<CodeSetCollector>(codeSet));
  writeResultsDocument(file.string(), tasks, record.string());
  const std::string report = readFile(file);
  if (!isWellFormed(report)) std::abort();

  std::istringstream text(report);
  pt::ptree readBack;
  pt::read_xml(text, readBack);
  const auto copy = readBack.get_child_optional("Report.sfdc");
  if (!copy || !keepsTexts(parsed, *copy, codeSet.empty())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!isUtf8(xmlDocumentAsUtf8({reinterpret_cast<const char*>(data), size}))) std::abort();
  const std::filesystem::path& record = writeInputFile(data, size);
  pt::ptree parsed;
  try {
    parsed = readSalesforceIdFile(record.string());
  } catch (const pt::xml_parser_error&) {
    return 0;
  }
  checkReport(record, parsed, "");
  checkReport(record, parsed, "850");
  return 0;
}
