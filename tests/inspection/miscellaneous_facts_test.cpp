/*
 * These tests write small executables and framework folders to temporary directories and read them
 * back through the version reader, the program version function and the .NET probe. The file tests
 * build a version block, wrap it in a PE file and load it by path, so each missing or damaged part
 * can be tried alone. The collector tests mostly pass in callbacks for the two readers, which
 * makes order, failure and repetition controllable. A collection first needs the program version;
 * without it the probe is not called and the result list stays empty.
 */
#include <string>
#include <tuple>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/dotnet_probe.h"
#include "inspection/file_version_info.h"
#include "inspection/program_version.h"
#include "inspection/system_information_via_miscellaneous.h"
#include "tests/support/pe_file.h"
#include "tests/support/temporary_directory.h"

namespace {

// Widens byte by byte without decoding, which suits the ASCII paths used here but would garble
// multibyte names.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Starts from a complete structure so that the remaining fields, the signature among them, keep
// their usual values. Each argument packs two numbers: 0x00010002 as fileMS and 0x00030004 as
// fileLS stand for 1.2.3.4.
VS_FIXEDFILEINFO versions(std::uint32_t fileMS, std::uint32_t fileLS, std::uint32_t productMS,
                          std::uint32_t productLS) {
  VS_FIXEDFILEINFO info = platform::fixedFileInfo(0, 0, 0, 0);
  info.dwFileVersionMS = fileMS;
  info.dwFileVersionLS = fileLS;
  info.dwProductVersionMS = productMS;
  info.dwProductVersionLS = productLS;
  return info;
}

// Either part can be left out: nullopt omits the fixed information, and false leaves the
// translation table at its default.
std::string block(const std::optional<VS_FIXEDFILEINFO>& fixed, bool withTranslations) {
  platform::VersionBlockContents contents;
  contents.fixedInfo = fixed;
  if (withTranslations) contents.translations = std::vector<std::uint32_t>{0x04B00409, 0x04E40409};
  return platform::buildVersionBlock(contents);
}

// Each test gets its own folder, since gtest builds a new fixture per test. The files last as long
// as the fixture, so paths returned by file() are usable throughout the test body.
class VersionFiles : public ::testing::Test {
 protected:
  std::wstring file(const std::string& name, const std::string& versionBlock) const {
    return wide(folder_.writeFile(name, peFileWithResource(versionBlock)).string());
  }
  TemporaryDirectory folder_;
};

TEST_F(VersionFiles, LoadKeepsFixedInformationAndTranslations) {
  CFileVersionInfo info;
  ASSERT_TRUE(
      info.load(file("tool.exe", block(versions(0x00030001, 0x00020000, 0x00050000, 0), true))));
  EXPECT_TRUE(info.valid());
  EXPECT_EQ(info.fixedInfo().dwFileVersionMS, 0x00030001u);
  EXPECT_EQ(info.translationCount(), 2u);
  // A fresh load selects the first translation; translation(1) below reads the second entry of the
  // table written by block().
  EXPECT_EQ(info.translationIndex(), 0u);
  EXPECT_EQ(info.translation(1), 0x04E40409u);
  info.reset();
  EXPECT_FALSE(info.valid());
  EXPECT_EQ(info.translationCount(), 0u);
  EXPECT_EQ(info.fixedInfo().dwFileVersionMS, 0u);
}

TEST_F(VersionFiles, LoadFailsAndResetsWithoutAUsableResource) {
  // The version numbers are kept and only the signature is cleared, so the third case shows that
  // the presence of fixed information is not enough.
  VS_FIXEDFILEINFO unsigned_ = versions(0x00010000, 0, 0x00010000, 0);
  unsigned_.dwSignature = 0;
  const struct Case {
    const char* name;
    std::wstring file;
  } cases[] = {
      {"no translation table", file("a.exe", block(versions(0x00010000, 0, 0x00010000, 0), false))},
      {"no fixed information", file("b.exe", block(std::nullopt, true))},
      {"fixed information without signature", file("c.exe", block(unsigned_, true))},
      {"no such file", wide((folder_.path() / "absent.exe").string())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFileVersionInfo info;
    // A good file is loaded first so that the failed load has something to clear. With a new
    // object, the checks for zero would pass even if load() left old contents behind.
    ASSERT_TRUE(info.load(file("good.exe", block(versions(0x00010000, 0, 0x00010000, 0), true))));
    EXPECT_FALSE(info.load(c.file));
    EXPECT_FALSE(info.valid());
    EXPECT_EQ(info.translationCount(), 0u);
    EXPECT_EQ(info.fixedInfo().dwSignature, 0u);
  }
}

// The result joins the high word of productMS, the low word of fileMS and the high word of fileLS.
// In the last case these are 0x0007, 0x0010 and 0x2000, giving "7.16.8192"; the file's own major
// number 0xFFFF plays no part.
TEST_F(VersionFiles, ProgramVersionTakesProductMajorThenFileMinorAndBuild) {
  const struct Case {
    const char* name;
    VS_FIXEDFILEINFO fixed;
    const char* expected;
  } cases[] = {
      {"3.0.0.0 everywhere", versions(0x00030000, 0, 0x00030000, 0), "3.0.0"},
      {"file 3.0.0.0, product 5.0.0.0", versions(0x00030000, 0, 0x00050000, 0), "5.0.0"},
      {"1.2.3.4 everywhere", versions(0x00010002, 0x00030004, 0x00010002, 0x00030004), "1.2.3"},
      {"large numbers", versions(0xFFFF0010, 0x20000000, 0x00070000, 0), "7.16.8192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old text proves that the output is overwritten on success and, further down, emptied on
    // failure.
    std::string version = "stale";
    EXPECT_TRUE(readProgramVersion(version, file("TavloReady.exe", block(c.fixed, true))));
    EXPECT_EQ(version, c.expected);
  }
  std::string version = "stale";
  EXPECT_FALSE(readProgramVersion(version, file("bare.exe", block(versions(1, 0, 1, 0), false))));
  EXPECT_EQ(version, "");
}

// Without a path the function looks at the running program. This holds only while this test
// program is linked without a version block; own_version_block_test.cpp covers the opposite case.
TEST(ProgramVersion, ThisTestProgramHasNoOwnVersionBlock) {
  std::string version = "stale";
  EXPECT_FALSE(readProgramVersion(version));
  EXPECT_EQ(version, "");
}

// The probe knows five version names and reports the newest one present. It tests for existence
// only, so a plain file with the right name counts, and v4.0.30319 is ignored.
TEST(DotNetProbe, NewestFrameworkFolderPresentWins) {
  const struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    const char* expected;
  } cases[] = {
      {"none", {}, {}, ".NET_framework_NOT_Found"},
      {"2.0 and 3.0 without 3.5", {"v2.0.50727", "v3.0"}, {}, "v3.0"},
      {"all five", {"v1.0.3705", "v1.1.4322", "v2.0.50727", "v3.0", "v3.5"}, {}, "v3.5"},
      {"a file counts like a folder", {}, {"v1.1.4322"}, "v1.1.4322"},
      {"newer frameworks are not looked for", {"v4.0.30319"}, {}, ".NET_framework_NOT_Found"},
      {"only the oldest", {"v1.0.3705"}, {}, "v1.0.3705"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory windows;
    for (const auto& folder : c.folders) {
      // Writing a file inside the version folder brings the folder itself into being; the loop
      // over files instead puts a file where that folder would be.
      windows.writeFile("Microsoft.NET/Framework/" + folder + "/mscorlib.dll", "");
    }
    for (const auto& name : c.files) windows.writeFile("Microsoft.NET/Framework/" + name, "");
    EXPECT_EQ(probeDotNetVersion(wide(windows.path().string())), c.expected);
  }
}

TEST(DotNetProbe, FolderThatCannotBeExaminedCountsAsAbsent) {
  const struct Case {
    const char* name;
    std::vector<std::string> loopingLinks;
    std::vector<std::string> folders;
    const char* expected;
  } cases[] = {
      {"newest version loops, older one present", {"v3.5"}, {"v3.0"}, "v3.0"},
      {"every version loops",
       {"v3.5", "v3.0", "v2.0.50727", "v1.1.4322", "v1.0.3705"},
       {},
       ".NET_framework_NOT_Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory windows;
    const auto framework = windows.path() / "Microsoft.NET" / "Framework";
    // Created explicitly, because the case in which every version loops has no folders entry that
    // would create the parent.
    boost::filesystem::create_directories(framework);
    for (const auto& folder : c.folders) boost::filesystem::create_directory(framework / folder);
    for (const auto& link : c.loopingLinks) {
      // The link v3.5 points to v3.5/x, so resolving it needs v3.5 again and the lookup ends in an
      // error instead of a plain "not found".
      boost::filesystem::create_symlink(framework / link / "x", framework / link);
    }
    std::string version;
    EXPECT_NO_THROW(version = probeDotNetVersion(wide(windows.path().string())));
    EXPECT_EQ(version, c.expected);
  }
}

// Name, value and error of every entry, in map order.
std::vector<std::tuple<std::string, std::string, std::string>> entries(
    const PropertyMap& instance) {
  std::vector<std::tuple<std::string, std::string, std::string>> result;
  for (const auto& [name, values] : instance) result.emplace_back(name, values.value, values.error);
  return result;
}

using Entries = std::vector<std::tuple<std::string, std::string, std::string>>;

// The order matters: the first name labels the program version and the second the .NET version.
boost::shared_ptr<std::vector<std::string>> versionNames() {
  return boost::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"TavloReadyVersion", "DotNetVersionInstalled"});
}

TEST(MiscellaneousCollector, TwoSingleEntryInstancesInOrder) {
  SystemInformationViaMiscellaneous collector(
      "Version_Information", "Version", versionNames(),
      [](std::string& version) {
        // The callback supplies both the text and the success flag; the collector turns each
        // reader's answer into an instance of its own with one entry.
        version = "3.0.0";
        return true;
      },
      [] { return std::string("v3.5"); });
  ASSERT_TRUE(collector.collect());
  const auto results = collector.results();
  ASSERT_EQ(results->size(), 2u);
  EXPECT_EQ(entries(*(*results)[0]), (Entries{{"TavloReadyVersion", "3.0.0", ""}}));
  EXPECT_EQ(entries(*(*results)[1]), (Entries{{"DotNetVersionInstalled", "v3.5", ""}}));
  EXPECT_EQ(collector.sectionName(), "Version_Information");
  EXPECT_EQ(collector.nodeName(), "Version");

  testing::internal::CaptureStdout();
  collector.print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Version\n\tTavloReadyVersion:  [3.0.0]\n\n\tDotNetVersionInstalled:  [v3.5]\n\n");
}

TEST(MiscellaneousCollector, NoVersionLeavesTheSectionEmptyAndSkipsTheProbe) {
  bool probed = false;
  SystemInformationViaMiscellaneous collector(
      "Version_Information", "Version", versionNames(), [](std::string&) { return false; },
      [&] {
        probed = true;
        return std::string("v3.5");
      });
  EXPECT_FALSE(collector.collect());
  EXPECT_TRUE(collector.results()->empty());
  EXPECT_FALSE(probed);
}

TEST(MiscellaneousCollector, RepeatedCollectReplacesTheInstances) {
  int runs = 0;
  SystemInformationViaMiscellaneous collector(
      "Version_Information", "Version", versionNames(),
      [&](std::string& version) {
        version = std::to_string(++runs) + ".0.0";
        // The second run sets a version text but returns false, so the empty list afterwards shows
        // that the flag decides, not the text.
        return runs == 1;
      },
      [] { return std::string(".NET_framework_NOT_Found"); });
  EXPECT_TRUE(collector.collect());
  // Holding the first list shows that the next collect() installs another list and does not empty
  // this one.
  const auto first = collector.results();
  EXPECT_FALSE(collector.collect());
  EXPECT_TRUE(collector.results()->empty());
  EXPECT_EQ(first->size(), 2u);  // whoever held the earlier list keeps it
}

TEST(MiscellaneousCollector, WithoutTheProgramsVersionBlockCollectFails) {
  // Without callbacks the collector uses its own readers, and reading this program's version fails
  // as in ThisTestProgramHasNoOwnVersionBlock.
  SystemInformationViaMiscellaneous collector("Version_Information", "Version", versionNames());
  EXPECT_FALSE(collector.collect());
  EXPECT_TRUE(collector.results()->empty());
}

}  // namespace
