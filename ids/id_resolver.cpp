#include "ids/id_resolver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "ids/id_tree_from_document.h"
#include "ids/quick_id_file_reader.h"
#include "platform/read_only_file.h"
#include "platform/xml_nesting.h"

namespace {

// Some ten times the public databases; what is larger is no id file, and reading it would
// take memory far beyond its size.
constexpr std::uintmax_t kLargestIdFile = 16 * 1024 * 1024;

using boost::property_tree::xml_parser_error;

// Only a regular file of an id file's size is read: a pipe or a device could hold the run for
// ever or never end. Failures are the XML reader's kind of error.
platform::ReadOnlyFile openIdFile(const boost::filesystem::path& path) {
  std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::open(path.string());
  if (!file) throw xml_parser_error("cannot open file", path.string(), 0);
  if (file->size().value_or(0) > kLargestIdFile) {
    throw xml_parser_error("file larger than " + std::to_string(kLargestIdFile) + " bytes",
                           path.string(), 0);
  }
  return std::move(*file);
}

// The root element's tree, or nullopt when the document has no such root. The quick reader
// handles the files as they ship, reading them a piece at a time and holding only the root and
// its children, the rest to be read from the file when asked for; whatever it does not follow
// goes to the property tree's XML reader, which also words every parse error.
std::optional<SectionedIdTree> readRootElement(const boost::filesystem::path& path,
                                               const std::string& rootElementName) {
  try {
    auto file = std::make_shared<platform::ReadOnlyFile>(openIdFile(path));
    std::uint64_t readSoFar = 0;
    QuickReadResult quick = quickIndexIdFile(
        [&](char* into, std::size_t room) -> std::optional<std::size_t> {
          const std::optional<std::size_t> got = file->readInto(readSoFar, into, room);
          if (got) readSoFar += *got;
          return got;
        },
        rootElementName);
    if (quick.understood) {
      if (!quick.root) return std::nullopt;
      return SectionedIdTree(std::move(*quick.root), std::move(quick.childExtents),
                             [file](std::uint64_t offset, char* into, std::size_t room) {
                               return file->readInto(offset, into, room);
                             });
    }
    std::optional<std::string> text = file->readAll();
    if (!text) throw xml_parser_error("cannot read file", path.string(), 0);
    // Refused whichever reader takes it, so that both accept the same files; the quick reader
    // leaves deeper nesting to this.
    rejectDeepXmlNesting(*text, path.string());
    std::istringstream document{std::move(*text)};
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(document, tree);
    std::optional<IdTree> root = idTreeFromDocument(tree, rootElementName);
    if (!root) return std::nullopt;
    return SectionedIdTree(std::move(*root));
  } catch (const xml_parser_error& error) {
    const xml_parser_error located(error.message(), path.string(), error.line());
    throw IdResolverException("Parse error reading " + path.string() + " " + located.what());
  }
}

SectionedIdTree loadRootElement(const boost::filesystem::path& path,
                                const std::string& rootElementName) {
  if (path.empty()) throw IdResolverException("Empty file Path given to IdResolver");
  if (!boost::filesystem::exists(path)) {
    throw IdResolverException("File " + path.string() + " doesn't exist");
  }
  std::optional<SectionedIdTree> root = readRootElement(path, rootElementName);
  if (!root) {
    throw IdResolverException("Invalid Xml File given - root element not found " + rootElementName);
  }
  return std::move(*root);
}

template <typename Resolver>
boost::shared_ptr<Resolver> processWideInstance(const boost::filesystem::path& path) {
  static boost::mutex creation;
  static boost::shared_ptr<Resolver> slot;
  boost::lock_guard<boost::mutex> lock(creation);
  if (!slot) slot = boost::make_shared<Resolver>(path);
  return slot;
}

}  // namespace

IdResolver::IdResolver(const boost::filesystem::path& path, const std::string& rootElementName)
    : rootNode_(loadRootElement(path, rootElementName)) {}

std::string IdResolver::getVendorName(const std::string& vendorId) const {
  return rootNode_.findName({vendorId}).value_or(kUnknownVendor);
}

std::string IdResolver::getDeviceName(const std::string& vendorId,
                                      const std::string& deviceId) const {
  return rootNode_.findName({vendorId, deviceId}).value_or(kUnknownDevice);
}

std::string IdResolver::getSubSystemName(const std::string& vendorId, const std::string& deviceId,
                                         const std::string& subsystemKey) const {
  return rootNode_.findName({vendorId, deviceId, subsystemKey}).value_or(kUnknownSubSystem);
}

PciIdResolver::PciIdResolver(const boost::filesystem::path& path)
    : IdResolver(path, kPciRootElement) {}

boost::shared_ptr<PciIdResolver> PciIdResolver::instance(const boost::filesystem::path& path) {
  return processWideInstance<PciIdResolver>(path);
}

UsbIdResolver::UsbIdResolver(const boost::filesystem::path& path)
    : IdResolver(path, kUsbRootElement) {}

boost::shared_ptr<UsbIdResolver> UsbIdResolver::instance(const boost::filesystem::path& path) {
  return processWideInstance<UsbIdResolver>(path);
}
