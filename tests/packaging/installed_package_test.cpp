// The program as users get it: the Debian package and the archive that CPack makes of this
// build, and a `cmake --install` into the default prefix, each unpacked or installed into a
// scratch root and run through the launcher against the reference server on loopback.
#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "gui/pictures/product_mark.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"
#include "tools/compatibility_server/installed_rules.h"

namespace {

namespace fs = boost::filesystem;

const std::string kPackage = "veltrane-platform-check";
const std::vector<int> kIconSides = {16, 22, 24, 32, 48, 64, 128, 256};
const std::string kSalesforceRefusal =
    "Veltrane Platform Check : command line option -s message [salesforce xml file does not "
    "exist.]\n";

using Environment = std::map<std::string, std::optional<std::string>>;

std::string read(const fs::path& file) {
  fs::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> entries(fs::directory_iterator(folder), fs::directory_iterator{});
  return entries;
}

std::string describe(const ProgramResult& result) {
  return "status " + std::to_string(result.exitStatus) + "\nout:\n" + result.out + "\nerr:\n" +
         result.err;
}

// One installed copy of the program: where the launcher, the program folder and the shared
// files ended up below the scratch root.
struct Installation {
  std::string name;
  fs::path launcher;
  fs::path programFolder;
  fs::path share;
};

// The packages of this build and the three installations made from them, once for all tests.
struct Installations {
  TemporaryDirectory scratch;
  fs::path deb;
  fs::path staged;  // the root that `cmake --install` went into
  std::vector<Installation> all;
  std::string failure;

  Installations() {
    const fs::path packages = scratch.path() / "packages";
    if (!step(RVB_CPACK_COMMAND,
              {"--config", RVB_CPACK_CONFIG, "-G", "DEB;TGZ", "-B", packages.string()})) {
      return;
    }
    fs::path archive;
    for (const fs::path& entry : entriesOf(packages)) {
      if (entry.extension() == ".deb") deb = entry;
      if (entry.string().size() > 7 && entry.string().ends_with(".tar.gz")) archive = entry;
    }
    if (deb.empty() || archive.empty()) {
      failure = "cpack made no .deb or no .tar.gz in " + packages.string();
      return;
    }

    const fs::path debRoot = scratch.path() / "deb root";
    if (!step("/usr/bin/dpkg-deb", {"-x", deb.string(), debRoot.string()})) return;
    all.push_back({"deb", debRoot / "usr/bin" / kPackage, debRoot / "usr/lib" / kPackage,
                   debRoot / "usr/share"});

    // The archive unpacks anywhere, here below a folder whose name has a blank.
    const fs::path unpacked = scratch.path() / "unpacked archive";
    fs::create_directories(unpacked);
    if (!step("/usr/bin/tar", {"-xzf", archive.string(), "-C", unpacked.string()})) return;
    const std::vector<fs::path> top = entriesOf(unpacked);
    if (top.size() != 1) {
      failure = "the archive has no single top folder";
      return;
    }
    all.push_back(
        {"archive", top[0] / "bin" / kPackage, top[0] / "lib" / kPackage, top[0] / "share"});

    staged = scratch.path() / "staged";
    if (!step(RVB_CMAKE_COMMAND, {"--install", RVB_BUILD_DIR, "--prefix", kOptPrefix},
              {{"DESTDIR", staged.string()}})) {
      return;
    }
    const fs::path opt = staged.string() + kOptPrefix;
    all.push_back(
        {"cmake --install", opt / "bin" / kPackage, opt / "lib" / kPackage, opt / "share"});
  }

  static constexpr const char* kOptPrefix = "/opt/veltrane-platform-check";

  bool step(const fs::path& program, const std::vector<std::string>& arguments,
            const Environment& environment = {}) {
    const ProgramResult result = runProgram(program, arguments, scratch.path(), environment);
    if (result.exitStatus == 0) return true;
    failure = program.string() + " failed: " + describe(result);
    return false;
  }
};

class InstalledPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installations_ = std::make_unique<Installations>(); }
  static void TearDownTestSuite() { installations_.reset(); }

  void SetUp() override {
    ASSERT_EQ(installations_->failure, "");
    ASSERT_EQ(installations_->all.size(), 3u);
  }

  static const std::vector<Installation>& installations() { return installations_->all; }
  static const fs::path& deb() { return installations_->deb; }
  static const fs::path& staged() { return installations_->staged; }
  static const Installation& debInstallation() { return installations_->all[0]; }

  // The launcher in `folder`, on the console path whatever display the test itself has.
  static ProgramResult launch(const Installation& installation,
                              const std::vector<std::string>& arguments, const fs::path& folder,
                              Environment environment = {}) {
    environment.emplace("DISPLAY", std::nullopt);
    environment.emplace("WAYLAND_DISPLAY", std::nullopt);
    environment.emplace("QT_QPA_PLATFORM", std::nullopt);
    return runProgram(installation.launcher, arguments, folder, environment);
  }

  static boost::property_tree::ptree xmlOf(const fs::path& file) {
    boost::property_tree::ptree document;
    boost::property_tree::read_xml(file.string(), document);
    return document;
  }

  // What a finished run leaves in `folder`: the report with the sample account and the
  // checker's own version, and the server's answer to it.
  static void expectReportAndAnswer(const fs::path& folder) {
    const ProgramResult lint = runProgram("/usr/bin/xmllint", {"--noout", "results.xml"}, folder);
    EXPECT_EQ(lint.exitStatus, 0) << lint.err;
    const auto report = xmlOf(folder / "results.xml");
    EXPECT_EQ(report.get<std::string>("Report.sfdc.Account.AccountId", ""), "0015000000SAMPLE");
    std::string ownVersion;
    for (const auto& [name, entry] : report.get_child("Report.Version_Information")) {
      ownVersion += entry.get<std::string>("TavloReadyVersion", "");
    }
    EXPECT_EQ(ownVersion, RVB_REPORTED_VERSION) << "the stripped checker keeps its version block";
    const auto answer = xmlOf(folder / "response.xml");
    EXPECT_EQ(answer.get<std::string>("TavloReadyReport.<xmlattr>.version", ""), "3.0.0");
    EXPECT_GE(answer.get_child("TavloReadyReport.CPU.Processor").count("Device"), 1u);
  }

 private:
  static inline std::unique_ptr<Installations> installations_;
};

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
    for (const char* file : {"Rvb_Check", "libGui.so", "pciids.xml", "usbids.xml", "sfdc.xml"}) {
      SCOPED_TRACE(file);
      EXPECT_TRUE(fs::is_regular_file(installation.programFolder / file));
    }
    EXPECT_EQ(read(installation.programFolder / "sfdc.xml"), read(RVB_SAMPLE_SALESFORCE_FILE));
    EXPECT_EQ(read(installation.programFolder / "pciids.xml"),
              read(fs::path(RVB_BIN_DIR) / "pciids.xml"));
    EXPECT_TRUE(fs::is_regular_file(installation.share / "applications" / (kPackage + ".desktop")));
    EXPECT_TRUE(fs::exists(installation.share / "man/man1" / (kPackage + ".1.gz")));
    EXPECT_TRUE(fs::exists(installation.share / "man/man1/Rvb_Check.1.gz"));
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
  const std::vector<std::string> keys = lines(read(entry));
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Exec=" + kPackage + " --new-folder"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Icon=" + kPackage), keys.end());
}

TEST_F(InstalledPackageTest, ManualPageFormatsCleanlyAndCoversEveryOption) {
  const Installation& installation = debInstallation();
  const ProgramResult page = runProgram(
      "/usr/bin/man",
      {"--warnings", "-l", (installation.share / "man/man1" / (kPackage + ".1.gz")).string()}, "/",
      {{"LC_ALL", "C"}, {"MANWIDTH", "2000"}});
  ASSERT_EQ(page.exitStatus, 0) << page.err;
  EXPECT_EQ(page.err, "");
  for (const char* section :
       {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "DIAGNOSTICS", "EXAMPLES"}) {
    SCOPED_TRACE(section);
    const std::vector<std::string> text = lines(page.out);
    EXPECT_NE(std::find(text.begin(), text.end(), section), text.end());
  }
  // The options as the installed checker itself lists them.
  const ProgramResult help = runProgram(installation.programFolder / "Rvb_Check", {"--help"}, "/");
  const std::regex option("--[a-z-]+");
  int options = 0;
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
    SCOPED_TRACE(it->str());
    ++options;
    EXPECT_NE(page.out.find(it->str()), std::string::npos);
  }
  EXPECT_EQ(options, 8);
  EXPECT_NE(page.out.find("--new-folder"), std::string::npos);
}

TEST_F(InstalledPackageTest, LauncherChecksTheFolderItIsCalledIn) {
  RunningCompatibilityServer server;
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    TemporaryDirectory folder;
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");

    const ProgramResult run = launch(installation, {"-c", "--url=" + server.url()}, folder.path());

    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> out = lines(run.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(),
              "Xml result saved to " + (fs::canonical(folder.path()) / "results.xml").string());
    expectReportAndAnswer(folder.path());
  }
}

TEST_F(InstalledPackageTest, WithoutSalesforceFileTheRefusalStandsAndTheSampleIsNamed) {
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    TemporaryDirectory folder;

    const ProgramResult run = launch(installation, {"-c"}, folder.path());

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(kSalesforceRefusal, 0), 0u) << run.err;
    const fs::path sample = fs::canonical(installation.programFolder) / "sfdc.xml";
    EXPECT_NE(run.err.find("a sample salesforce file is " + sample.string() + ";"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(entriesOf(folder.path()).empty());
  }
}

TEST_F(InstalledPackageTest, IdFilesTheUserNamesReachTheCheckerInsteadOfTheInstalledOnes) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"short option, value in the next word", {"-c", "-x", "mine.xml"}},
      {"long prefix with its value", {"-c", "--pci=mine.xml"}},
      {"grouped behind the console switch", {"-cxmine.xml"}},
      {"long USB option, value in the next word", {"-c", "--usb-xml", "mine.xml"}},
      {"grouped USB option", {"-cumine.xml"}},
  };
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = launch(installation, c.arguments, folder.path());

    // Had the launcher named its own file as well, the checker would refuse the second one.
    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_EQ(run.err, "Unable to create IdResolver.  Quitting! File mine.xml doesn't exist\n");
  }
}

TEST_F(InstalledPackageTest, OtherArgumentsReachTheCheckerUnchanged) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
  } cases[] = {
      {"help", {"-h"}, 0},
      {"help before sources that exclude each other", {"-h", "-l", "-i"}, 0},
      {"unknown option", {"--bogus"}, 1},
      {"salesforce file named with a blank", {"-s", "no such record.xml"}, 1},
      {"both sources on the console", {"-c", "-i", "-l"}, 1},
  };
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult direct =
        runProgram(installation.programFolder / "Rvb_Check", c.arguments, folder.path());
    const ProgramResult launched = launch(installation, c.arguments, folder.path());

    EXPECT_EQ(direct.exitStatus, c.exitStatus) << describe(direct);
    EXPECT_EQ(launched.exitStatus, direct.exitStatus);
    EXPECT_EQ(launched.out, direct.out);
    EXPECT_EQ(launched.err, direct.err);
  }
}

TEST_F(InstalledPackageTest, MenuRunsInANewFolderUnderTheDataDirectory) {
  RunningCompatibilityServer server;
  const struct {
    const char* name;
    std::string dataHome;  // relative to the scratch home; empty: XDG_DATA_HOME unset
  } cases[] = {
      {"XDG_DATA_HOME set", "data"},
      {"XDG_DATA_HOME unset", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory home;
    TemporaryDirectory calledFrom;
    const fs::path dataHome =
        c.dataHome.empty() ? home.path() / ".local/share" : home.path() / c.dataHome;
    const fs::path runs = dataHome / kPackage;
    fs::create_directories(runs);
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, runs / "sfdc.xml");
    Environment environment{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
    if (!c.dataHome.empty()) environment["XDG_DATA_HOME"] = dataHome.string();

    const ProgramResult run =
        launch(debInstallation(), {"--new-folder", "-c", "--url=" + server.url()},
               calledFrom.path(), environment);

    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_TRUE(entriesOf(calledFrom.path()).empty());
    std::vector<fs::path> made;
    for (const fs::path& entry : entriesOf(runs)) {
      if (fs::is_directory(entry)) made.push_back(entry);
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(lines(run.out).back(),
              "Xml result saved to " + (fs::canonical(made[0]) / "results.xml").string());
    expectReportAndAnswer(made[0]);
  }
}

TEST_F(InstalledPackageTest, MenuRunWithoutTheUsersRecordSaysWhereToKeepIt) {
  TemporaryDirectory home;

  const ProgramResult run = launch(debInstallation(), {"--new-folder", "-c"}, home.path(),
                                   {{"HOME", home.path().string()}, {"XDG_DATA_HOME", "relative"}});

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind(kSalesforceRefusal, 0), 0u) << run.err;
  const fs::path record = home.path() / ".local/share" / kPackage / "sfdc.xml";
  EXPECT_NE(run.err.find("keep your record as " + record.string() + "."), std::string::npos)
      << run.err;
}

TEST_F(InstalledPackageTest, LauncherThatCannotStartTheCheckerEndsWithStatusTwo) {
  TemporaryDirectory elsewhere;
  const fs::path copied = elsewhere.path() / "bin" / kPackage;
  fs::create_directories(copied.parent_path());
  fs::copy_file(debInstallation().launcher, copied);
  fs::permissions(copied, fs::owner_all);
  const struct {
    const char* name;
    fs::path launcher;
    std::vector<std::string> arguments;
    Environment environment;
    std::string message;
  } cases[] = {
      {"launcher away from its program folder", copied, {"-h"}, {}, "no checker beside"},
      {"new folder without a data directory",
       debInstallation().launcher,
       {"--new-folder", "-h"},
       {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}},
       "no data directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = runProgram(c.launcher, c.arguments, elsewhere.path(), c.environment);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(InstalledPackageTest, InstallUnderOptLinksTheLauncherAndMenuFilesIntoUsrLocal) {
  const std::string opt = Installations::kOptPrefix;
  std::vector<std::string> linked = {"bin/" + kPackage,
                                     "share/applications/" + kPackage + ".desktop",
                                     "share/man/man1/" + kPackage + ".1.gz"};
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
    EXPECT_EQ(read(rules.string()), read(RVB_DEFAULT_RULES_FILE));

    const ProgramResult check =
        runProgram(bin / "veltrane-compatibility-server", {"--check-rules"}, "/");

    EXPECT_EQ(check.exitStatus, 0) << describe(check);
    EXPECT_EQ(check.out, "Rules: Veltrane bundled rules 1.0 of 2026-12-18 from " +
                             fs::path(rules.string()).lexically_normal().string() + "\n");
  }
  TemporaryDirectory control;
  ASSERT_EQ(
      runProgram("/usr/bin/dpkg-deb", {"-e", deb().string(), (control.path() / "c").string()}, "/")
          .exitStatus,
      0);
  EXPECT_EQ(read(control.path() / "c/conffiles"),
            "/etc/veltrane-platform-check/compatibility-rules.xml\n");
}

TEST_F(InstalledPackageTest, ThePackageHoldsAServiceUnitThatRunsTheServiceSandboxed) {
  const std::string unit = read(debInstallation().share.parent_path() /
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
