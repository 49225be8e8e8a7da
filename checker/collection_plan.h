#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

class AssessmentController;
class PciIdResolver;
class UsbIdResolver;

// Whether the running system is newer than version 5.2 (from 6.0 on), as the platform tells.
bool isNewerThanWindows52();
// The same test on a version number.
bool isNewerThanWindows52(unsigned majorVersion, unsigned minorVersion);

// Creates the nineteen collectors of the report in report order and appends each to
// `controller` right after creating it; the derived tasks keep the resolvers alive.
// `newerThanWindows52` decides whether the processor row asks for the third-level cache.
void buildCollectionPlan(
    const boost::shared_ptr<AssessmentController>& controller,
    const boost::shared_ptr<PciIdResolver>& pciResolver,
    const boost::shared_ptr<UsbIdResolver>& usbResolver,
    const boost::function<bool()>& newerThanWindows52 = [] { return isNewerThanWindows52(); });
