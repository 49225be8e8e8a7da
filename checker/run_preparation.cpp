#include "checker/run_preparation.h"

#include <iostream>
#include <optional>

#include <boost/bind/bind.hpp>
#include <boost/filesystem/exception.hpp>

#include "assessment/assessment_controller.h"
#include "checker/assess_and_submit.h"
#include "checker/collection_plan.h"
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

}  // namespace

PreparationOutcome prepareRun(const RunConfiguration& configuration, const RunHandles& handles) {
  const boost::filesystem::path salesforceIdPath(configuration.salesforceId);
  const boost::shared_ptr<AssessmentController> controller = AssessmentController::instance();
  const std::optional<IdResolvers> resolvers = createIdResolvers(configuration);
  if (!resolvers) return 0;
  buildCollectionPlan(controller, resolvers->pci, resolvers->usb);
  // The handles and the option values belong to the driver and outlive the function; the
  // salesforce path is a copy, as it is made here.
  return AssessmentFunction(
      boost::bind(&assessAndSubmit, controller, salesforceIdPath, boost::ref(handles.reportPath),
                  boost::cref(handles.statusCallback), boost::cref(handles.progressCallback),
                  boost::cref(configuration.url), boost::cref(configuration.load)));
}
