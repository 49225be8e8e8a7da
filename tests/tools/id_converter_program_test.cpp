#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

const std::string kData = RVB_TEST_DATA "/ids/";
const std::string kUsage = "usage: id_converter pci|usb <input .ids file> <output .xml file>\n";

std::string contentOf(const boost::filesystem::path& path) {
  std::ifstream in(path.string(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IdConverterProgram, ConvertsAndReportsOddLines) {
  TemporaryDirectory folder;
  const ProgramResult result =
      runProgram(ID_CONVERTER_PATH, {"pci", kData + "sample_pci.ids", "pciids.xml"}, folder.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "id_converter: " + kData + "sample_pci.ids: skipped 7 line(s) that fit no entry\n");
  EXPECT_EQ(contentOf(folder.path() / "pciids.xml"), contentOf(kData + "sample_pciids.xml"));
  EXPECT_FALSE(boost::filesystem::exists(folder.path() / "pciids.xml.partial"));
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string err;
};

const RefusalCase kRefusals[] = {
    {"no arguments", {}, kUsage},
    {"unknown kind", {"isa", kData + "sample_pci.ids", "out.xml"}, kUsage},
    {"missing input", {"usb", "no_such.ids", "out.xml"}, "id_converter: cannot open no_such.ids\n"},
    {"output folder missing",
     {"usb", kData + "sample_usb.ids", "no_such_folder/out.xml"},
     "id_converter: cannot write no_such_folder/out.xml.partial\n"},
};

TEST(IdConverterProgram, RefusesAndWritesNothing) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const ProgramResult result = runProgram(ID_CONVERTER_PATH, c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(boost::filesystem::is_empty(folder.path()));
  }
}

}  // namespace
