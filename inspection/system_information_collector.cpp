/*
 * Holds the result list shared by the collectors, with the steps for replacing, marking and
 * printing it.
 */
#include "inspection/system_information_collector.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

SystemInformationCollector::SystemInformationCollector(const std::string& sectionName,
                                                       const std::string& nodeName)
    : sectionName_(sectionName), nodeName_(nodeName), results_(boost::make_shared<ResultList>()) {}

void SystemInformationCollector::resetResults() { results_ = boost::make_shared<ResultList>(); }

// The text goes into the error field, which printInstances() does not write, so it must be read
// from the results.
void SystemInformationCollector::appendErrorInstance(const std::string& error) {
  auto instance = boost::make_shared<PropertyMap>();
  (*instance)[nodeName_].error = error;
  results_->push_back(instance);
}

void SystemInformationCollector::printInstances(std::ostream& out,
                                                const std::vector<std::string>& propertyNames) {
  // The mutex is not recursive: calling this from a thread that already holds lock(), such as a
  // derived task, would deadlock.
  boost::lock_guard<boost::mutex> guard(lock_);
  out << nodeName_ << '\n';
  for (const auto& instance : *results_) {
    for (const auto& name : propertyNames) {
      const auto entry = instance->find(name);
      if (entry != instance->end()) {
        out << '\t' << name << ":  [" << entry->second.value << "]\n";
      }
    }
    out << '\n';
  }
  out.flush();
}
