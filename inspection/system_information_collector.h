#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "inspection/collected_results.h"

// Error text of a collection that failed with anything but the layer's own exception.
inline constexpr const char kUnknownExceptionText[] = "Uknown type of exception occured.";

// A source of facts that becomes one section of the report.
class SystemInformationCollector {
 public:
  SystemInformationCollector(const std::string& sectionName, const std::string& nodeName);
  virtual ~SystemInformationCollector() = default;
  SystemInformationCollector(const SystemInformationCollector&) = delete;
  SystemInformationCollector& operator=(const SystemInformationCollector&) = delete;

  // Gathers the instances into a fresh result list; true when the collection completed.
  virtual bool collect() = 0;
  // Writes the instances to standard output.
  virtual void print() = 0;

  const std::string& sectionName() const { return sectionName_; }
  const std::string& nodeName() const { return nodeName_; }
  // Never null. Code running inside collect() edits it without taking lock().
  boost::shared_ptr<ResultList> results() const { return results_; }
  // Held by collect() for its whole run; readers of the results take it first.
  boost::mutex& lock() { return lock_; }

 protected:
  // Replaces the results with an empty list, leaving the previous list to whoever holds it.
  void resetResults();

  // Appends the instance that marks a failed collection: key nodeName, empty value, `error`.
  void appendErrorInstance(const std::string& error);

  // Under lock(): the node name, then per instance one line per name of `propertyNames` the
  // instance holds, then an empty line.
  void printInstances(std::ostream& out, const std::vector<std::string>& propertyNames);

 private:
  boost::mutex lock_;
  const std::string sectionName_;
  const std::string nodeName_;
  boost::shared_ptr<ResultList> results_;
};
