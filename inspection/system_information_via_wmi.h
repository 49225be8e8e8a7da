#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "inspection/system_information_collector.h"

class SystemInformationViaWmi;

// A derived task: edits the collector's results in place, inside its collect().
using WmiPostTask = boost::function<bool(boost::shared_ptr<SystemInformationViaWmi>)>;

// Collects the instances of one WQL query, one map per object, then runs its derived task.
class SystemInformationViaWmi : public SystemInformationCollector,
                                public boost::enable_shared_from_this<SystemInformationViaWmi> {
 public:
  // Must be held by a shared pointer, since collect() hands one to the derived task.
  SystemInformationViaWmi(const std::string& sectionName, const WmiPostTask& postTask,
                          const boost::shared_ptr<std::vector<std::string>>& propertyNames,
                          const std::string& nodeName, const std::string& queryText);

  // Connects, queries and reads into fresh results, then runs the derived task. Lets no
  // exception out: a failure appends an error instance and gives false.
  bool collect() override;
  void print() override;

  const std::string& queryText() const { return queryText_; }
  const boost::shared_ptr<std::vector<std::string>>& propertyNames() const {
    return propertyNames_;
  }

 private:
  std::string queryText_;
  boost::shared_ptr<std::vector<std::string>> propertyNames_;
  WmiPostTask postTask_;
};

// A collector for "Select <names, comma-separated> From <className>", without or with a
// derived task.
boost::shared_ptr<SystemInformationViaWmi> makeWmiCollector(
    const std::string& sectionName, const std::string& nodeName, const std::string& className,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames);
boost::shared_ptr<SystemInformationViaWmi> makeWmiCollector(
    const std::string& sectionName, const std::string& nodeName, const std::string& className,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames, const WmiPostTask& postTask);
