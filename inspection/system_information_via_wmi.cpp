/*
 * Runs one WQL query per collect() and turns its rows into instances, which an optional derived
 * task may then edit. The lock is held from the reset of the results to the end of the task or of
 * the error handling, so readers who take it never meet a partly filled list.
 */
#include "inspection/system_information_via_wmi.h"

#include <iostream>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "inspection/wmi_com_wrapper.h"

namespace {

// The names "A" and "B" with class "C" give "Select A,B From C"; the last name takes a space
// instead of a comma.
std::string queryTextFor(const std::string& className, const std::vector<std::string>& names) {
  std::string text = "Select ";
  for (std::size_t index = 0; index < names.size(); ++index) {
    text += names[index];
    text += index + 1 < names.size() ? "," : " ";
  }
  return text + "From " + className;
}

}  // namespace

SystemInformationViaWmi::SystemInformationViaWmi(
    const std::string& sectionName, const WmiPostTask& postTask,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames, const std::string& nodeName,
    const std::string& queryText)
    : SystemInformationCollector(sectionName, nodeName),
      queryText_(queryText),
      propertyNames_(propertyNames),
      postTask_(postTask) {}

bool SystemInformationViaWmi::collect() {
  boost::lock_guard<boost::mutex> guard(lock());
  resetResults();
  try {
    {
      // The connection closes before a handler runs.
      WmiComWrapper wrapper;
      wrapper.executeQuery(queryText_);
      wrapper.readResults(*propertyNames_, results());
      // The task's own return value is ignored; only an exception makes the collection fail.
      if (!postTask_.empty()) postTask_(shared_from_this());
    }
    return true;
  } catch (const WmiComWrapperException& error) {
    // Rows read before the failure stay in the list, ahead of the error instance.
    appendErrorInstance(error.what());
  } catch (...) {
    appendErrorInstance(kUnknownExceptionText);
  }
  return false;
}

void SystemInformationViaWmi::print() { printInstances(std::cout, *propertyNames_); }

boost::shared_ptr<SystemInformationViaWmi> makeWmiCollector(
    const std::string& sectionName, const std::string& nodeName, const std::string& className,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames) {
  return makeWmiCollector(sectionName, nodeName, className, propertyNames, WmiPostTask());
}

boost::shared_ptr<SystemInformationViaWmi> makeWmiCollector(
    const std::string& sectionName, const std::string& nodeName, const std::string& className,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames, const WmiPostTask& postTask) {
  // The constructor takes its strings in another order than this function, and swapped ones would
  // still compile. The name list is dereferenced here, so it must not be null.
  return boost::make_shared<SystemInformationViaWmi>(sectionName, postTask, propertyNames, nodeName,
                                                     queryTextFor(className, *propertyNames));
}
