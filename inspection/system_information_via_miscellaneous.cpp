/*
 * Collects two facts through replaceable functions, one reading the checker's version and one
 * probing for .NET. The version decides the outcome: without it the probe is not run and the
 * results end up empty. Each fact becomes an instance of its own, with one entry.
 */
#include "inspection/system_information_via_miscellaneous.h"

#include <iostream>

#include <boost/make_shared.hpp>

#include "inspection/dotnet_probe.h"
#include "inspection/program_version.h"

namespace {

// A function pointer carries no default arguments, so this wrapper supplies the default file name.
bool readOwnVersion(std::string& version) { return readProgramVersion(version); }
// The probe is overloaded; the wrapper settles which overload is taken.
std::string probeInstalledDotNet() { return probeDotNetVersion(); }

boost::shared_ptr<PropertyMap> singleEntry(const std::string& name, const std::string& value) {
  auto instance = boost::make_shared<PropertyMap>();
  (*instance)[name].value = value;
  return instance;
}

}  // namespace

SystemInformationViaMiscellaneous::SystemInformationViaMiscellaneous(
    const std::string& sectionName, const std::string& nodeName,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames)
    : SystemInformationViaMiscellaneous(sectionName, nodeName, propertyNames, &readOwnVersion,
                                        &probeInstalledDotNet) {}

SystemInformationViaMiscellaneous::SystemInformationViaMiscellaneous(
    const std::string& sectionName, const std::string& nodeName,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames,
    const VersionReader& readVersion, const DotNetProbe& probeDotNet)
    : SystemInformationCollector(sectionName, nodeName),
      propertyNames_(propertyNames),
      readVersion_(readVersion),
      probeDotNet_(probeDotNet) {}

bool SystemInformationViaMiscellaneous::collect() {
  // Filling a local list first means that an exception from either function leaves the earlier
  // results in place.
  ResultList collected;
  std::string version;
  const bool found = readVersion_(version);
  if (found) {
    collected.push_back(singleEntry("TavloReadyVersion", version));
    collected.push_back(singleEntry("DotNetVersionInstalled", probeDotNet_()));
  }
  // The list is complete before it replaces the previous one.
  resetResults();
  // resetResults() has just installed a new list, so anyone holding the old one does not see this
  // assignment.
  results()->assign(collected.begin(), collected.end());
  return found;
}

void SystemInformationViaMiscellaneous::print() { printInstances(std::cout, *propertyNames_); }
