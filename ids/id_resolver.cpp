#include "ids/id_resolver.h"

#include <fstream>
#include <optional>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "ids/id_tree_from_document.h"
#include "ids/quick_id_file_reader.h"

namespace {

std::optional<std::string> readWholeFile(const boost::filesystem::path& path) {
  boost::system::error_code error;
  if (!boost::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path.string(), std::ios::binary);
  if (!file.seekg(0, std::ios::end)) return std::nullopt;
  const std::streamoff size = file.tellg();
  if (size < 0 || !file.seekg(0)) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!file.read(text.data(), size)) return std::nullopt;
  return text;
}

// The root element's tree, or nullopt when the document has no such root. The quick reader
// handles the files as they ship; whatever it does not follow goes to the property tree's XML
// reader, which also words every parse error.
std::optional<IdTree> readRootElement(const boost::filesystem::path& path,
                                      const std::string& rootElementName) {
  if (std::optional<std::string> text = readWholeFile(path)) {
    QuickReadResult quick = quickReadIdFile(std::move(*text), rootElementName);
    if (quick.understood) return std::move(quick.root);
  }
  boost::property_tree::ptree document;
  try {
    boost::property_tree::read_xml(path.string(), document);
  } catch (const boost::property_tree::xml_parser_error& error) {
    throw IdResolverException("Parse error reading " + path.string() + " " + error.what());
  } catch (const std::ios_base::failure& error) {
    // The stream library reports some read failures (a directory, for one) by throwing
    // instead of through the reader; they are worded as the reader words its own.
    throw IdResolverException("Parse error reading " + path.string() + " " + path.string() + ": " +
                              error.what());
  }
  return idTreeFromDocument(document, rootElementName);
}

IdTree loadRootElement(const boost::filesystem::path& path, const std::string& rootElementName) {
  if (path.empty()) throw IdResolverException("Empty file Path given to IdResolver");
  if (!boost::filesystem::exists(path)) {
    throw IdResolverException("File " + path.string() + " doesn't exist");
  }
  std::optional<IdTree> root = readRootElement(path, rootElementName);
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
  return std::string(rootNode_.findName({vendorId}).value_or(kUnknownVendor));
}

std::string IdResolver::getDeviceName(const std::string& vendorId,
                                      const std::string& deviceId) const {
  return std::string(rootNode_.findName({vendorId, deviceId}).value_or(kUnknownDevice));
}

std::string IdResolver::getSubSystemName(const std::string& vendorId, const std::string& deviceId,
                                         const std::string& subsystemKey) const {
  return std::string(
      rootNode_.findName({vendorId, deviceId, subsystemKey}).value_or(kUnknownSubSystem));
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
