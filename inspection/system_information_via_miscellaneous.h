#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "inspection/system_information_collector.h"

// The facts that do not come from WMI: the checker's own version and the newest .NET
// Framework installed.
class SystemInformationViaMiscellaneous
    : public SystemInformationCollector,
      public boost::enable_shared_from_this<SystemInformationViaMiscellaneous> {
 public:
  using VersionReader = boost::function<bool(std::string&)>;
  using DotNetProbe = boost::function<std::string()>;

  SystemInformationViaMiscellaneous(
      const std::string& sectionName, const std::string& nodeName,
      const boost::shared_ptr<std::vector<std::string>>& propertyNames);
  // The same with other sources for the two facts.
  SystemInformationViaMiscellaneous(
      const std::string& sectionName, const std::string& nodeName,
      const boost::shared_ptr<std::vector<std::string>>& propertyNames,
      const VersionReader& readVersion, const DotNetProbe& probeDotNet);

  // One instance with "TavloReadyVersion", then one with "DotNetVersionInstalled"; no instance
  // and false when the version cannot be read. A failing .NET directory test throws.
  bool collect() override;
  void print() override;

 private:
  boost::shared_ptr<std::vector<std::string>> propertyNames_;
  VersionReader readVersion_;
  DotNetProbe probeDotNet_;
};
