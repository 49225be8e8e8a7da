#include "checker/run_preparation.h"

#include <boost/filesystem/exception.hpp>
#include <iostream>
#include <optional>

#include "ids/id_resolver.h"

namespace {

struct IdResolvers {
  boost::shared_ptr<PciIdResolver> pci;
  boost::shared_ptr<UsbIdResolver> usb;
};

void reportIdFailure(const char* reason) {
  std::cerr << "Unable to create IdResolver.  Quitting! " << reason << std::endl;
}

// Loads the PCI file, then the USB file; nullopt once the failure line is written.
std::optional<IdResolvers> createIdResolvers(const RunConfiguration& configuration) {
  const boost::filesystem::path pciPath(configuration.pciXml);
  const boost::filesystem::path usbPath(configuration.usbXml);
  try {
    IdResolvers resolvers;
    resolvers.pci = PciIdResolver::instance(pciPath);
    resolvers.usb = UsbIdResolver::instance(usbPath);
    return resolvers;
  } catch (const IdResolverException& error) {
    reportIdFailure(error.what());
  } catch (const boost::filesystem::filesystem_error& error) {
    // A path the file system cannot even test ends the run the same way, not in a crash.
    reportIdFailure(error.what());
  }
  return std::nullopt;
}

void inspectNothing() {}

}  // namespace

PreparationOutcome prepareRun(const RunConfiguration& configuration, const RunHandles&) {
  const std::optional<IdResolvers> resolvers = createIdResolvers(configuration);
  if (!resolvers) return 0;
  // The inspection is not wired in yet: the run goes through every step without a report.
  return AssessmentFunction(&inspectNothing);
}
