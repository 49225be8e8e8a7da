// What the packages hold: their control fields, the program folder, the menu entry, its icons and
// the manual pages, in each of the three installations.
#include <QImage>
#include <QString>
#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "gui/pictures/product_mark.h"
#include "service/installed_rules.h"
#include "tests/packaging/installations.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = boost::filesystem;

const std::vector<int> kIconSides = {16, 22, 24, 32, 48, 64, 128, 256};

TEST_F(InstalledPackageTest, ControlFieldsComeFromTheProjectAndTheBinaries) {
  const ProgramResult fields =
      runProgram("/usr/bin/dpkg-deb", {"-f", deb().string(), "Package", "Version", "Depends"}, "/");
  ASSERT_EQ(fields.exitStatus, 0) << fields.err;
  const std::string control = fields.out;
  EXPECT_NE(control.find("Package: " + kPackage + "\n"), std::string::npos) << control;
  EXPECT_NE(control.find(std::string("Version: ") + RVB_PROJECT_VERSION + "\n"), std::string::npos)
      << control;
  // Boost is linked into the checker, so no Boost package is needed.
  EXPECT_EQ(control.find("libboost"), std::string::npos) << control;
  for (const char* library : {"libstdc++6", "libqt6widgets6", "libqt6xml6", "libc6"}) {
    SCOPED_TRACE(library);
    EXPECT_NE(control.find(library), std::string::npos) << control;
  }
}

TEST_F(InstalledPackageTest, LintianFindsNoErrors) {
  const ProgramResult lint =
      runProgram("/usr/bin/lintian", {"--fail-on", "error", deb().string()}, "/");
  EXPECT_EQ(lint.exitStatus, 0) << describe(lint);
  for (const std::string& line : lines(lint.out)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST_F(InstalledPackageTest, EveryInstallationHoldsTheProgramFolderAndTheMenuFiles) {
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    EXPECT_TRUE(fs::is_regular_file(installation.launcher));
    // The service the launcher starts sits beside it.
    EXPECT_TRUE(fs::is_regular_file(installation.launcher.parent_path() / kService));
    for (const char* file : {"Rvb_Check", "libGui.so", "Rvb_Verdict", "Rvb_Notice", "pciids.xml",
                             "usbids.xml", "sfdc.xml"}) {
      SCOPED_TRACE(file);
      EXPECT_TRUE(fs::is_regular_file(installation.programFolder / file));
    }
    EXPECT_EQ(contentOf(installation.programFolder / "sfdc.xml"),
              contentOf(RVB_SAMPLE_SALESFORCE_FILE));
    EXPECT_EQ(contentOf(installation.programFolder / "pciids.xml"),
              contentOf(fs::path(RVB_BIN_DIR) / "pciids.xml"));
    EXPECT_TRUE(fs::is_regular_file(installation.share / "applications" / (kPackage + ".desktop")));
    EXPECT_TRUE(fs::exists(installation.share / "man/man1" / (kPackage + ".1.gz")));
    EXPECT_TRUE(fs::exists(installation.share / "man/man1/Rvb_Check.1.gz"));
    EXPECT_TRUE(fs::exists(installation.share / "man/man1" / (kService + ".1.gz")));
  }
}

TEST_F(InstalledPackageTest, IconsAreTheWindowsPictureAtEachSize) {
  for (const int side : kIconSides) {
    SCOPED_TRACE(side);
    const fs::path file = debInstallation().share / "icons/hicolor" /
                          (std::to_string(side) + "x" + std::to_string(side)) / "apps" /
                          (kPackage + ".png");
    const QImage icon(QString::fromStdString(file.string()), "PNG");
    ASSERT_FALSE(icon.isNull()) << file;
    EXPECT_EQ(icon.width(), side);
    EXPECT_EQ(icon.height(), side);
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32),
              productIconImage(side).convertToFormat(QImage::Format_ARGB32));
  }
}

TEST_F(InstalledPackageTest, DesktopEntryIsValidAndStartsTheLauncherWithItsIcon) {
  const fs::path entry = debInstallation().share / "applications" / (kPackage + ".desktop");
  const ProgramResult check = runProgram("/usr/bin/desktop-file-validate", {entry.string()}, "/");
  EXPECT_EQ(check.exitStatus, 0) << describe(check);
  EXPECT_EQ(check.out + check.err, "");
  const std::vector<std::string> keys = lines(contentOf(entry));
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Exec=" + kPackage + " --new-folder"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Icon=" + kPackage), keys.end());
}

// The page of `program` formatted as man shows it, with the sections every page has.
std::string formattedPage(const Installation& installation, const std::string& program) {
  const ProgramResult page = runProgram(
      "/usr/bin/man",
      {"--warnings", "-l", (installation.share / "man/man1" / (program + ".1.gz")).string()}, "/",
      {{"LC_ALL", "C"}, {"MANWIDTH", "2000"}});
  EXPECT_EQ(page.exitStatus, 0) << page.err;
  EXPECT_EQ(page.err, "");
  const std::vector<std::string> text = lines(page.out);
  for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES"}) {
    SCOPED_TRACE(section);
    EXPECT_NE(std::find(text.begin(), text.end(), section), text.end());
  }
  return page.out;
}

// How many long options `help` lists, each of which the page must describe.
int expectEveryLongOption(const std::string& help, const std::string& page) {
  const std::regex option("--[a-z-]+");
  // An option's help may name another option; each counts once.
  std::set<std::string> options;
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    SCOPED_TRACE(it->str());
    options.insert(it->str());
    EXPECT_NE(page.find(it->str()), std::string::npos);
  }
  return static_cast<int>(options.size());
}

TEST_F(InstalledPackageTest, ManualPagesFormatCleanlyAndCoverEveryOption) {
  const Installation& installation = debInstallation();
  {
    SCOPED_TRACE(kPackage);
    const std::string page = formattedPage(installation, kPackage);
    for (const char* section : {"FILES", "DIAGNOSTICS"}) {
      EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    // The options as the installed checker itself lists them.
    const ProgramResult help =
        runProgram(installation.programFolder / "Rvb_Check", {"--help"}, "/");
    EXPECT_EQ(expectEveryLongOption(help.out, page), 8);
    EXPECT_NE(page.find("--new-folder"), std::string::npos);
  }
  {
    SCOPED_TRACE(kService);
    const std::string page = formattedPage(installation, kService);
    const ProgramResult help =
        runProgram(installation.launcher.parent_path() / kService, {"--help"}, "/");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(expectEveryLongOption(help.out, page), 24);
  }
}

TEST_F(InstalledPackageTest, InstallUnderOptLinksTheLauncherAndMenuFilesIntoUsrLocal) {
  const std::string opt = kOptPrefix;
  std::vector<std::string> linked = {
      "bin/" + kPackage, "bin/" + kService, "share/applications/" + kPackage + ".desktop",
      "share/man/man1/" + kPackage + ".1.gz", "share/man/man1/" + kService + ".1.gz"};
  for (const int side : kIconSides) {
    linked.push_back("share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) +
                     "/apps/" + kPackage + ".png");
  }
  for (const std::string& file : linked) {
    SCOPED_TRACE(file);
    const fs::path link = staged() / "usr/local" / file;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path(opt) / file);
    EXPECT_TRUE(fs::exists(staged() / opt / file));
  }
}

// The service of each installation finds the rules installed with it when none are named, as
// the launcher starts it; the package keeps them as a configuration file an admin may edit.
TEST_F(InstalledPackageTest, TheServiceJudgesByTheRulesInstalledBesideIt) {
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    const fs::path bin = installation.launcher.parent_path();
    const auto rules = installedRulesFile(bin.string());
    EXPECT_EQ(contentOf(rules.string()), contentOf(RVB_DEFAULT_RULES_FILE));

    const ProgramResult check =
        runProgram(bin / "veltrane-compatibility-server", {"--check-rules"}, "/");

    EXPECT_EQ(check.exitStatus, 0) << describe(check);
    EXPECT_EQ(check.out, "Rules: Veltrane bundled rules 1.1 of 2027-01-04 from " +
                             fs::path(rules.string()).lexically_normal().string() + "\n");
  }
  TemporaryDirectory control;
  ASSERT_EQ(
      runProgram("/usr/bin/dpkg-deb", {"-e", deb().string(), (control.path() / "c").string()}, "/")
          .exitStatus,
      0);
  EXPECT_EQ(contentOf((control.path() / "c/conffiles").string()),
            "/etc/veltrane-platform-check/compatibility-rules.xml\n");
}

TEST_F(InstalledPackageTest, ThePackageHoldsAServiceUnitThatRunsTheServiceSandboxed) {
  const std::string unit = contentOf(debInstallation().share.parent_path() /
                                     "lib/systemd/system/veltrane-compatibility-server.service");
  const std::vector<std::string> keys = lines(unit);
  for (const char* key :
       {"DynamicUser=yes", "StateDirectory=veltrane-compatibility-server", "ProtectSystem=strict",
        "NoNewPrivileges=yes", "ExecReload=kill -HUP $MAINPID", "WantedBy=multi-user.target"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << unit;
  }
  EXPECT_NE(unit.find("--database sqlite:/var/lib/veltrane-compatibility-server/"),
            std::string::npos);
}

}  // namespace
