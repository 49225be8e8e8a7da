/*
 * Checks how the controller runs its tasks and what it reports, using collectors that do no real
 * work. A scripted collector adds its node name to a list owned by the test and returns a preset
 * outcome, so the list shows which tasks ran and in what order. The helper runTasks carries out
 * one run on a controller of its own and returns that list with the arguments both callbacks
 * received. The table cases are compared with these records; the other tests drive a controller
 * directly.
 */
#include "assessment/assessment_controller.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

using Progress = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// Returns a fixed outcome and notes each run in a log shared by all collectors of a test.
class ScriptedCollector : public SystemInformationCollector {
 public:
  ScriptedCollector(const std::string& nodeName, bool outcome, std::vector<std::string>& runs)
      : SystemInformationCollector(nodeName + "_Information", nodeName),
        outcome_(outcome),
        runs_(runs) {}

  bool collect() override {
    runs_.push_back(nodeName());
    return outcome_;
  }
  void print() override { printInstances(std::cout, {}); }

 private:
  bool outcome_;
  // Refers to the test's list, which has to outlive the collector.
  std::vector<std::string>& runs_;
};

struct Task {
  const char* nodeName;
  bool outcome;
};

struct Observed {
  std::vector<std::string> collected;
  std::vector<std::string> statuses;
  std::vector<Progress> progress;
};

// `run` is declared before the controller, so the list the collectors refer to is still there when
// they are destroyed. A callback that is not asked for is passed empty, as by a caller that gave
// none.
Observed runTasks(const std::vector<Task>& tasks, bool withStatus, bool withProgress) {
  Observed run;
  AssessmentController controller;
  for (const Task& task : tasks) {
    controller.addTask(
        boost::make_shared<ScriptedCollector>(task.nodeName, task.outcome, run.collected));
  }
  StatusCallback status;
  ProgressCallback progress;
  if (withStatus) {
    status = [&run](const std::string& text) { run.statuses.push_back(text); };
  }
  if (withProgress) {
    progress = [&run](const std::int32_t& total, const std::int32_t& failed,
                      const std::int32_t& succeeded) {
      run.progress.emplace_back(total, failed, succeeded);
    };
  }
  controller.runTasks(status, progress);
  return run;
}

TEST(AssessmentController, ReportsEachTaskThroughTheCallbacksPresent) {
  const std::vector<Task> abc = {{"a", true}, {"b", false}, {"c", true}};
  struct Case {
    const char* name;
    std::vector<Task> tasks;
    bool withStatus;
    bool withProgress;
    std::vector<std::string> statuses;
    std::vector<Progress> progress;
  };
  // Progress triples are total, failed and succeeded, sent after each task: with b failing, the
  // second is 3, 1, 1. An empty status comes last, even without tasks.
  const Case cases[] = {
      {"both callbacks",
       abc,
       true,
       true,
       {"[OK] a", "[FAIL] b", "[OK] c", ""},
       {{3, 0, 1}, {3, 1, 1}, {3, 1, 2}}},
      {"progress only: counters stay at zero",
       abc,
       false,
       true,
       {},
       {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}}},
      {"status only", abc, true, false, {"[OK] a", "[FAIL] b", "[OK] c", ""}, {}},
      {"neither callback", abc, false, false, {}, {}},
      {"no tasks", {}, true, true, {""}, {}},
      {"all failing",
       {{"CPU", false}, {"BIOS", false}},
       true,
       true,
       {"[FAIL] CPU", "[FAIL] BIOS", ""},
       {{2, 1, 0}, {2, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed run = runTasks(c.tasks, c.withStatus, c.withProgress);
    // Callbacks and earlier failures must not change which tasks run or their order.
    std::vector<std::string> expectedRuns;
    for (const Task& task : c.tasks) expectedRuns.push_back(task.nodeName);
    EXPECT_EQ(run.collected, expectedRuns);
    EXPECT_EQ(run.statuses, c.statuses);
    EXPECT_EQ(run.progress, c.progress);
  }
}

// The controller keeps both entries for one pointer, and each counts as a task with its own
// status.
TEST(AssessmentController, CollectorAddedTwiceRunsTwice) {
  std::vector<std::string> collected;
  std::vector<std::string> statuses;
  AssessmentController controller;
  const auto collector = boost::make_shared<ScriptedCollector>("Disk", true, collected);
  controller.addTask(collector);
  controller.addTask(collector);
  controller.runTasks([&statuses](const std::string& text) { statuses.push_back(text); },
                      ProgressCallback());
  EXPECT_EQ(collected, (std::vector<std::string>{"Disk", "Disk"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"[OK] Disk", "[OK] Disk", ""}));
}

// A run leaves the list in place: CPU runs in both rounds, BIOS only in the second.
TEST(AssessmentController, RunsAgainWithTasksAddedSince) {
  std::vector<std::string> collected;
  AssessmentController controller;
  controller.addTask(boost::make_shared<ScriptedCollector>("CPU", true, collected));
  controller.runTasks(StatusCallback(), ProgressCallback());
  controller.addTask(boost::make_shared<ScriptedCollector>("BIOS", true, collected));
  controller.runTasks(StatusCallback(), ProgressCallback());
  EXPECT_EQ(collected, (std::vector<std::string>{"CPU", "CPU", "BIOS"}));
}

TEST(AssessmentController, InstanceIsOneControllerForTheProcess) {
  const auto first = AssessmentController::instance();
  const auto second = AssessmentController::instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);

  // A task added through one pointer runs through the other.
  std::vector<std::string> collected;
  first->addTask(boost::make_shared<ScriptedCollector>("CPU", true, collected));
  second->runTasks(StatusCallback(), ProgressCallback());
  EXPECT_EQ(collected, (std::vector<std::string>{"CPU"}));
}

}  // namespace
