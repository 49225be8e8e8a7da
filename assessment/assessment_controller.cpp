/*
 * Keeps a list of collectors shared by the whole process and runs them one after another, passing
 * each outcome to the callbacks. One mutex guards the list and the salesforce path; a run holds it
 * from start to end, so a task added from another thread waits until the run is over.
 */
#include "assessment/assessment_controller.h"

#include <cstdint>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

boost::shared_ptr<AssessmentController> AssessmentController::instance() {
  static boost::mutex creationMutex;
  static boost::shared_ptr<AssessmentController> controller;
  // Taken before the test, so that two first callers at once cannot create two controllers.
  boost::lock_guard<boost::mutex> guard(creationMutex);
  if (!controller) {
    controller = boost::make_shared<AssessmentController>();
  }
  return controller;
}

void AssessmentController::addTask(const boost::shared_ptr<SystemInformationCollector>& collector) {
  boost::lock_guard<boost::mutex> guard(mutex_);
  tasks_.push_back(collector);
}

void AssessmentController::runTasks(const StatusCallback& status,
                                    const ProgressCallback& progress) {
  const bool hasStatus = !status.empty();
  const bool hasProgress = !progress.empty();
  boost::lock_guard<boost::mutex> guard(mutex_);
  const auto total = static_cast<std::int32_t>(tasks_.size());
  std::int32_t failed = 0;
  std::int32_t succeeded = 0;
  for (const auto& task : tasks_) {
    const boost::shared_ptr<SystemInformationCollector> collector = task;
    // The counters only move with a status callback; the window counts the calls itself.
    if (collector->collect()) {
      if (hasStatus) {
        status("[OK] " + collector->nodeName());
        ++succeeded;
      }
    } else if (hasStatus) {
      status("[FAIL] " + collector->nodeName());
      ++failed;
    }
    if (hasProgress) {
      // With both callbacks and three tasks of which the second fails, the calls are (3, 0, 1),
      // (3, 1, 1) and (3, 1, 2).
      progress(total, failed, succeeded);
    }
  }
  if (hasStatus) {
    status(std::string());
  }
}

void AssessmentController::setSalesforceIdFile(const std::string& path) {
  boost::lock_guard<boost::mutex> guard(mutex_);
  salesforceIdFile_ = path;
  // A flag of its own, so that an empty path still counts as given.
  hasSalesforceIdFile_ = true;
}
