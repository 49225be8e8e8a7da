#pragma once

#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "ids/id_resolver_exception.h"
#include "ids/sectioned_id_tree.h"

inline constexpr const char* kPciRootElement = "PciIds";
inline constexpr const char* kUsbRootElement = "UsbIds";
inline constexpr const char* kUnknownVendor = "Unknown Vendor";
inline constexpr const char* kUnknownDevice = "Unknown Device";
inline constexpr const char* kUnknownSubSystem = "Unknown SubSystem";

// One loaded id file: elements named by lower-case hex ids, each with its display name in a
// `name` attribute. Lookups may come from several threads.
class IdResolver {
 public:
  // Loads `path`, whose root element must be `rootElementName`. Throws IdResolverException
  // when the path is empty, the file is missing, unreadable or not well-formed XML, or the
  // root element is not there; a failing existence test throws its filesystem_error.
  IdResolver(const boost::filesystem::path& path, const std::string& rootElementName);

  // The `name` of the element found by the keys, compared exactly; otherwise the level's
  // "Unknown ..." text. Never throws for a missing id.
  std::string getVendorName(const std::string& vendorId) const;
  std::string getDeviceName(const std::string& vendorId, const std::string& deviceId) const;
  std::string getSubSystemName(const std::string& vendorId, const std::string& deviceId,
                               const std::string& subsystemKey) const;

  std::size_t memoryUse() const { return rootNode_.memoryUse(); }

 private:
  SectionedIdTree rootNode_;
};

class PciIdResolver : public IdResolver {
 public:
  explicit PciIdResolver(const boost::filesystem::path& path);

  // The process-wide resolver, loaded from `path` by the first successful call; later calls
  // ignore `path`. A failed load leaves nothing behind, so the next call tries again.
  static boost::shared_ptr<PciIdResolver> instance(const boost::filesystem::path& path);
};

class UsbIdResolver : public IdResolver {
 public:
  explicit UsbIdResolver(const boost::filesystem::path& path);

  // As PciIdResolver::instance, with a slot of its own.
  static boost::shared_ptr<UsbIdResolver> instance(const boost::filesystem::path& path);
};
