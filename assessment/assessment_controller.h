#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "assessment/status_callbacks.h"
#include "inspection/system_information_collector.h"

// Runs the collectors in order, reports each outcome and writes the report.
class AssessmentController {
 public:
  using TaskList = std::vector<boost::shared_ptr<SystemInformationCollector>>;

  AssessmentController() = default;
  AssessmentController(const AssessmentController&) = delete;
  AssessmentController& operator=(const AssessmentController&) = delete;

  // The process-wide controller, created on the first call.
  static boost::shared_ptr<AssessmentController> instance();

  // Appends `collector`; one added twice runs twice.
  void addTask(const boost::shared_ptr<SystemInformationCollector>& collector);

  // Runs every task in order, telling `status` "[OK] <node>" or "[FAIL] <node>" per task and ""
  // at the end, and `progress` (total, failed, succeeded) per task. Either may be empty.
  // Neither a callback nor a collector may call back into the controller.
  void runTasks(const StatusCallback& status, const ProgressCallback& progress);

  // Names the salesforce file to copy into the report; it is read only by writeReport().
  void setSalesforceIdFile(const std::string& path);

  // Writes "./results.xml" and returns that path; throws the XML writer's error when the file
  // cannot be written.
  std::string writeReport();

 private:
  boost::mutex mutex_;
  TaskList tasks_;
  bool hasSalesforceIdFile_ = false;
  std::string salesforceIdFile_;
};
