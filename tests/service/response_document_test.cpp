#include "service/response_document.h"

#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

namespace {

using boost::property_tree::ptree;

// A reader gets back every text as it was judged, whatever characters it holds.
TEST(ResponseDocument, ReadsBackAsTheTextsItWasWrittenFrom) {
  const struct Case {
    const char* name;
    std::string text;
    const char* written;  // how the device's note is written
  } cases[] = {
      {"markup characters", "<a & 'b' \"c\">",
       "<Note>&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;</Note>"},
      {"spaces only", "   ", "<Note>&#32;  </Note>"},
      {"nothing", "", "<Note/>"},
      {"UTF-8 and blanks inside", " caf\xC3\xA9  au lait ", "<Note> caf\xC3\xA9  au lait </Note>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompatibilityAssessment assessment;
    assessment.rules = {c.text, "1.0", c.text};
    assessment.categories.push_back(
        {"CPU",
         "Processor",
         Verdict::undetermined,
         "",
         {{"Processor",
           "Processors",
           {{"CPU", c.text, "Processor", Verdict::undetermined, c.text}}}}});
    const std::string document = writeResponseDocument(assessment, "3.0.0");
    EXPECT_NE(document.find(c.written), std::string::npos) << document;

    std::istringstream in(document);
    ptree response;
    boost::property_tree::read_xml(in, response);
    const ptree& device = response.get_child("TavloReadyReport.CPU.Processor.Device");
    EXPECT_EQ(device.get<std::string>("Caption"), c.text);
    EXPECT_EQ(device.get<std::string>("Note"), c.text);
    EXPECT_EQ(response.get<std::string>("TavloReadyReport.Rules"), c.text);
    EXPECT_EQ(response.get<std::string>("TavloReadyReport.Rules.<xmlattr>.date"), c.text);
    EXPECT_EQ(response.get<std::string>("TavloReadyReport.Links"), "");
  }
}

}  // namespace
