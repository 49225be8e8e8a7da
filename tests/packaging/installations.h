#pragma once

// The program as users get it: the Debian package and the archive that CPack makes of this
// build, and a `cmake --install` into the default prefix, each unpacked or installed into a
// scratch root once for the whole test program.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/text_lines.h"

inline const std::string kPackage = "veltrane-platform-check";
inline const std::string kService = "veltrane-compatibility-server";
// Where `cmake --install` puts the program unless told otherwise.
inline constexpr const char* kOptPrefix = "/opt/veltrane-platform-check";

using Environment = std::map<std::string, std::optional<std::string>>;

std::string contentOf(const boost::filesystem::path& file);
std::vector<boost::filesystem::path> entriesOf(const boost::filesystem::path& folder);
std::string describe(const ProgramResult& result);

// One installed copy of the program: where the launcher, the program folder and the shared
// files ended up below the scratch root.
struct Installation {
  std::string name;
  boost::filesystem::path launcher;
  boost::filesystem::path programFolder;
  boost::filesystem::path share;
};

class InstalledPackageTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The deb, the archive and the `cmake --install`, in that order.
  static const std::vector<Installation>& installations();
  static const boost::filesystem::path& deb();
  // The root that `cmake --install` went into.
  static const boost::filesystem::path& staged();
  static const Installation& debInstallation() { return installations()[0]; }

  // The launcher in `folder`, on the console path whatever display the test itself has.
  static ProgramResult launch(const Installation& installation,
                              const std::vector<std::string>& arguments,
                              const boost::filesystem::path& folder, Environment environment = {});
  // The program and arguments that run the launcher with `arguments` in a network namespace that
  // holds only loopback, as on a machine without a network.
  static std::vector<std::string> offlineCommand(const Installation& installation,
                                                 const std::vector<std::string>& arguments);
  // The launcher so, on the console path.
  static ProgramResult launchOffline(const Installation& installation,
                                     const std::vector<std::string>& arguments,
                                     const boost::filesystem::path& folder,
                                     Environment environment = {});
  // The installed verdict text of the answer `file`, as the launcher prints it.
  static std::string verdictText(const Installation& installation,
                                 const boost::filesystem::path& file);
  // The processes that run `program` now.
  static std::vector<int> processesRunning(const boost::filesystem::path& program);

  static boost::property_tree::ptree xmlOf(const boost::filesystem::path& file);
  // What a finished run leaves in `folder`: the report with the sample account and the
  // checker's own version, and the server's answer to it.
  static void expectReportAndAnswer(const boost::filesystem::path& folder);
};
