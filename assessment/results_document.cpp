#include "assessment/results_document.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <locale>

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/thread/lock_guard.hpp>

#include "assessment/salesforce_copy.h"
#include "assessment/salesforce_id_file.h"
#include "platform/wmi/ansi_code_page.h"

namespace {

namespace pt = boost::property_tree;

const char kReportFile[] = "./results.xml";
const char kOperatingSystemSection[] = "OperatingSystem_Information";
const char kSalesforceSection[] = "sfdc";

const std::string kEncodingPrefix = "Windows-";
const std::string kAnsiEncoding = kEncodingPrefix + kAnsiCodePage;

// XML 1.0 allows no control character but tab, line feed and carriage return, not even as a
// character reference, and device strings do carry them; one would make the report unreadable.
// Under the checker's own code page the five bytes it leaves undefined are unreadable too; under
// the OEM code pages a system may report, the delete byte reads as a control character (850
// maps it to U+001A).
bool isForbiddenInXml(char c, bool ansiCodePage) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return byte != '\t' && byte != '\n' && byte != '\r';
  if (!ansiCodePage) return byte == 0x7F;
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

void replaceForbiddenCharacters(pt::ptree& node, bool ansiCodePage) {
  for (char& c : node.data()) {
    if (isForbiddenInXml(c, ansiCodePage)) {
      c = '?';
    }
  }
  for (auto& child : node) {
    replaceForbiddenCharacters(child.second, ansiCodePage);
  }
}

// A code set names a code page only as a number; anything else would make the declaration
// name an encoding no reader knows.
bool isCodePageNumber(const std::string& codeSet) {
  return !codeSet.empty() && std::all_of(codeSet.begin(), codeSet.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

std::string debugInfo(const PropertyMap& instance) {
  std::string summary;
  for (const auto& [key, values] : instance) {
    if (!values.error.empty()) {
      summary += key + " : [" + values.error + "] *** ";
    }
  }
  return summary;
}

// Adds the section of one collector; sets `encoding` when it is the operating system's.
void addSection(pt::ptree& report, SystemInformationCollector& collector, std::string& encoding) {
  // Waits for a collection still running elsewhere; the results are then read unlocked.
  { boost::lock_guard<boost::mutex> wait(collector.lock()); }
  pt::ptree& section = report.add_child(collector.sectionName(), pt::ptree());
  int id = 1;
  for (const auto& instance : *collector.results()) {
    pt::ptree& node = section.add_child(collector.nodeName(), pt::ptree());
    node.put("<xmlattr>.id", id++);
    bool hasError = false;
    for (const auto& [key, values] : *instance) {
      node.put(key, values.value);
      hasError = hasError || !values.error.empty();
    }
    if (collector.sectionName() == kOperatingSystemSection) {
      const auto codeSet = instance->find("CodeSet");
      if (codeSet != instance->end() && isCodePageNumber(codeSet->second.value)) {
        encoding = kEncodingPrefix + codeSet->second.value;
      }
    }
    if (hasError) {
      node.put("DebugInfo", debugInfo(*instance));
    }
  }
}

}  // namespace

bool addSalesforceId(pt::ptree& report, const std::string& salesforceIdFile) {
  // A folder that may not be searched counts as a missing file, not as a failed report.
  boost::system::error_code unreachable;
  if (!boost::filesystem::exists(salesforceIdFile, unreachable)) {
    return false;
  }
  try {
    report.put_child(kSalesforceSection, readSalesforceIdFile(salesforceIdFile));
  } catch (const pt::xml_parser_error& error) {
    std::cerr << "Failed parsing Saleforce XML: " << error.what() << std::endl;
    return false;
  }
  return true;
}

void writeResultsDocument(const boost::filesystem::path& file,
                          const AssessmentController::TaskList& tasks,
                          const std::optional<std::string>& salesforceIdFile) {
  pt::ptree document;
  // Every text of the report has been narrowed to the checker's code page; only the operating
  // system's code set may name another.
  std::string encoding = kAnsiEncoding;
  pt::ptree& report = document.put("Report", "");
  if (salesforceIdFile) {
    addSalesforceId(report, *salesforceIdFile);
  }
  for (const auto& collector : tasks) {
    addSection(report, *collector, encoding);
  }
  const bool ansiCodePage = encoding == kAnsiEncoding;
  if (const auto sfdc = report.get_child_optional(kSalesforceSection)) {
    *sfdc = writableSalesforceCopy(*sfdc, ansiCodePage);
  }
  replaceForbiddenCharacters(document, ansiCodePage);
  pt::write_xml(file.string(), document, std::locale(),
                pt::xml_writer_make_settings<std::string>(' ', 4, encoding));
}

std::string AssessmentController::writeReport() {
  boost::lock_guard<boost::mutex> guard(mutex_);
  writeResultsDocument(kReportFile, tasks_,
                       hasSalesforceIdFile_ ? std::optional(salesforceIdFile_) : std::nullopt);
  return kReportFile;
}
