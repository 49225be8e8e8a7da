// The inspection as the window runs it: the toolkit has switched the process to the user's
// locale (here one with a decimal comma) before the assessment starts.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <string>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/assessment_controller.h"
#include "checker/collection_plan.h"
#include "gui/entry_points.h"
#include "ids/id_resolver.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"
#include "tests/platform/linux/laptop_machine.h"
#include "tests/support/report_section.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

const char kResponse[] =
    "<TavloReadyReport version=\"0.9\"><Overall><TavloCompatibility status=\"yes\">Ready"
    "</TavloCompatibility></Overall></TavloReadyReport>";

// Closes the window once the assessment has given the thread back, dismissing any box.
void closeTheWindowSoon() {
  // The application owns the timer, which keeps firing after this function has returned.
  auto* poll = new QTimer(QApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [] {
    // A modal box is dismissed first and the windows wait for a later tick, because the code that
    // opened the box has to get control back before its window goes.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->done(QMessageBox::Ok);
      return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
  });
  // The timer repeats every 20 ms, so a box or window that appears later is still caught.
  poll->start(20);
}

TEST(WindowModeLocale, ReportNumbersAreTheSameUnderACommaDecimalLocale) {
  FakeMachineTree tree;
  buildLaptop(tree);
  const ScopedWmiProvider provider(std::make_shared<platform::linuxwmi::LinuxWmiProvider>(
      std::make_shared<platform::linuxwmi::LinuxMachine>(tree.roots(), laptopQueries(),
                                                         laptopNames())));
  const TemporaryDirectory work;
  // The report is written without a path being given and read back from this directory below, so
  // the switch must come before the assessment.
  const ScopedWorkingDirectory inWork(work.path());
  std::string decimalPoint;
  // Locals are captured by reference, so they must outlive the window call. The decimal point is
  // recorded in here because this is the locale the assessment runs under; if the callback never
  // ran, it would stay empty and the assertion on the comma would fail.
  boost::function<void()> assess = [&] {
    decimalPoint = std::localeconv()->decimal_point;
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(
        controller,
        boost::make_shared<PciIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_pciids.xml"),
        boost::make_shared<UsbIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_usbids.xml"));
    controller->runTasks({}, {});
    controller->writeReport();
    // The response is put in place only after the report is written, and closing is scheduled
    // last, so the window is not closed before both files exist.
    work.writeFile("response.xml", kResponse);
    closeTheWindowSoon();
  };

  ShowUiWindow(assess, "NA");

  // Without the switch the test would prove nothing.
  ASSERT_EQ(decimalPoint, ",");
  boost::property_tree::ptree report;
  boost::property_tree::read_xml((work.path() / "results.xml").string(), report);
  const auto processors = reportSection(report, "CPU_Information");
  ASSERT_EQ(processors.size(), 1u);
  // Compared as text, so a locale's grouping or decimal mark, as in "1.800" or "1800,0", would
  // fail.
  EXPECT_EQ(processors[0].at("CurrentClockSpeed"), "1800");
}

}  // namespace
