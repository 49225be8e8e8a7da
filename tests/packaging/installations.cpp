/*
 * Packages the build once with cpack and turns it into three installations for the package tests:
 * an extracted .deb, an unpacked archive and a staged cmake --install. This happens in the
 * constructor of a function-local static. The first step that fails leaves its reason in a text,
 * which SetUp checks before each test, so test bodies can count on three entries. The remaining
 * functions start the installed programs, find their processes and check the files they leave in a
 * folder.
 */
#include "tests/packaging/installations.h"


#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "tests/support/temporary_directory.h"

namespace fs = boost::filesystem;

namespace {

// The packages of this build and the three installations made from them.
struct Installations {
  // Declared first and so destroyed last, since the paths in the other members lie inside it.
  TemporaryDirectory scratch;
  fs::path deb;
  fs::path staged;
  std::vector<Installation> all;
  // Empty as long as every step succeeded. After a failure the members above may be only partly
  // filled.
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
      // extension() would give just ".gz" here, so the end of the whole path is compared.
      if (entry.string().size() > 7 && entry.string().ends_with(".tar.gz")) archive = entry;
    }
    // Stops here even if cpack reported success, rather than handing an empty path to the tools
    // below.
    if (deb.empty() || archive.empty()) {
      failure = "cpack made no .deb or no .tar.gz in " + packages.string();
      return;
    }

    const fs::path debRoot = scratch.path() / "deb root";
    // With -x dpkg-deb only extracts the files: nothing is registered, no maintainer script runs
    // and root is not needed.
    if (!step("/usr/bin/dpkg-deb", {"-x", deb.string(), debRoot.string()})) return;
    // The order is label, launcher, program folder, shared data, and the same for the two
    // installations below.
    all.push_back({"deb", debRoot / "usr/bin" / kPackage, debRoot / "usr/lib" / kPackage,
                   debRoot / "usr/share"});

    // The archive unpacks anywhere, here below a folder whose name has a blank.
    const fs::path unpacked = scratch.path() / "unpacked archive";
    fs::create_directories(unpacked);
    if (!step("/usr/bin/tar", {"-xzf", archive.string(), "-C", unpacked.string()})) return;
    const std::vector<fs::path> top = entriesOf(unpacked);
    // The name of the top folder is taken from the listing, so top[0] must exist and be the only
    // entry.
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
    // DESTDIR is put in front of the prefix as plain text, and this does the same. Joining with
    // "/" could drop the staged root if the prefix is absolute.
    const fs::path opt = staged.string() + kOptPrefix;
    all.push_back(
        {"cmake --install", opt / "bin" / kPackage, opt / "lib" / kPackage, opt / "share"});
  }

  // Callers must return on false, because a later failing step would overwrite the reason.
  bool step(const fs::path& program, const std::vector<std::string>& arguments,
            const Environment& environment = {}) {
    const ProgramResult result = runProgram(program, arguments, scratch.path(), environment);
    if (result.exitStatus == 0) return true;
    failure = program.string() + " failed: " + describe(result);
    return false;
  }
};

// Made on first use and kept until the test program ends, for every suite that needs it.
Installations& made() {
  // A failed step does not throw, so the unfinished object is kept and later tests report the same
  // reason without running cpack again.
  static Installations installations;
  return installations;
}

}  // namespace

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string contentOf(const fs::path& file) {
  fs::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lists one level only, in no particular order, and throws if the folder cannot be opened.
std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> entries(fs::directory_iterator(folder), fs::directory_iterator{});
  return entries;
}

std::string describe(const ProgramResult& result) {
  return "status " + std::to_string(result.exitStatus) + "\nout:\n" + result.out + "\nerr:\n" +
         result.err;
}

void InstalledPackageTest::SetUp() {
  // Comparing with "" prints the reason when a step failed, and a fatal failure in SetUp keeps the
  // test body from running.
  ASSERT_EQ(made().failure, "");
  ASSERT_EQ(made().all.size(), 3u);
}

const std::vector<Installation>& InstalledPackageTest::installations() { return made().all; }
const fs::path& InstalledPackageTest::deb() { return made().deb; }
const fs::path& InstalledPackageTest::staged() { return made().staged; }

ProgramResult InstalledPackageTest::launch(const Installation& installation,
                                           const std::vector<std::string>& arguments,
                                           const fs::path& folder, Environment environment) {
  // emplace leaves an existing key alone, so a caller that passes its own DISPLAY keeps it. The
  // map is a copy, and the caller's stays unchanged.
  environment.emplace("DISPLAY", std::nullopt);
  environment.emplace("WAYLAND_DISPLAY", std::nullopt);
  environment.emplace("QT_QPA_PLATFORM", std::nullopt);
  return runProgram(installation.launcher, arguments, folder, environment);
}

// After -c and the script, sh takes the launcher as $0 and the rest as "$@", so arguments with
// blanks arrive whole. A new network namespace starts with its loopback down, hence the ip
// command, and if that fails the launcher is not started. exec makes the launcher's exit status
// the result.
std::vector<std::string> InstalledPackageTest::offlineCommand(
    const Installation& installation, const std::vector<std::string>& arguments) {
  // A user namespace of its own lets the test make the network namespace without root.
  std::vector<std::string> command = {"/usr/bin/unshare",
                                      "--net",
                                      "--map-root-user",
                                      "/bin/sh",
                                      "-c",
                                      "/usr/sbin/ip link set lo up && exec \"$0\" \"$@\"",
                                      installation.launcher.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

ProgramResult InstalledPackageTest::launchOffline(const Installation& installation,
                                                  const std::vector<std::string>& arguments,
                                                  const fs::path& folder, Environment environment) {
  environment.emplace("DISPLAY", std::nullopt);
  environment.emplace("WAYLAND_DISPLAY", std::nullopt);
  environment.emplace("QT_QPA_PLATFORM", std::nullopt);
  std::vector<std::string> command = offlineCommand(installation, arguments);
  // Copied before the erase, which would invalidate a reference to the first element.
  const std::string program = command.front();
  command.erase(command.begin());
  return runProgram(program, command, folder, environment);
}

std::string InstalledPackageTest::verdictText(const Installation& installation,
                                              const fs::path& file) {
  return runProgram(installation.programFolder / "Rvb_Verdict", {file.string()}, "/").out;
}

// Compares the executable behind each process, so a script is not found this way: its link names
// the interpreter.
std::vector<int> InstalledPackageTest::processesRunning(const fs::path& program) {
  std::vector<int> found;
  // The links in /proc hold resolved paths, so symbolic links in `program` have to be resolved
  // too. Throws if it does not exist.
  const fs::path wanted = fs::canonical(program);
  boost::system::error_code error;
  for (const fs::path& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.filename().string();
    // Only names made of digits are processes; "self" or "meminfo" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end during the loop or belong to another user. Its link then cannot be read,
    // and it is passed over.
    boost::system::error_code gone;
    if (fs::read_symlink(entry / "exe", gone) == wanted && !gone) found.push_back(std::stoi(name));
  }
  return found;
}

boost::property_tree::ptree InstalledPackageTest::xmlOf(const fs::path& file) {
  boost::property_tree::ptree document;
  boost::property_tree::read_xml(file.string(), document);
  return document;
}

void InstalledPackageTest::expectReportAndAnswer(const fs::path& folder) {
  // The file name is relative, so xmllint has to run in `folder`.
  const ProgramResult lint = runProgram("/usr/bin/xmllint", {"--noout", "results.xml"}, folder);
  EXPECT_EQ(lint.exitStatus, 0) << lint.err;
  const auto report = xmlOf(folder / "results.xml");
  EXPECT_EQ(report.get<std::string>("Report.sfdc.Account.AccountId", ""), "0015000000SAMPLE");
  std::string ownVersion;
  // Entries without the element add nothing, so the sum equals the expected version only if it is
  // reported once: "1.0" found twice would give "1.01.0".
  for (const auto& [name, entry] : report.get_child("Report.Version_Information")) {
    ownVersion += entry.get<std::string>("TavloReadyVersion", "");
  }
  EXPECT_EQ(ownVersion, RVB_REPORTED_VERSION) << "the stripped checker keeps its version block";
  const auto answer = xmlOf(folder / "response.xml");
  // property_tree keeps attributes under the child "<xmlattr>". The default "" turns a missing one
  // into a failed comparison instead of an exception.
  EXPECT_EQ(answer.get<std::string>("TavloReadyReport.<xmlattr>.version", ""), "3.0.0");
  EXPECT_GE(answer.get_child("TavloReadyReport.CPU.Processor").count("Device"), 1u);
}
