/*
 * Finds the installed server programs, sets up a data folder with initdb and then controls the
 * server through pg_ctl. Commands go through run, which switches user under root and turns a
 * failing exit status into an exception. Data, log and socket all live in folder_, which is
 * destroyed only after the destructor's body has tried to stop the server.
 */
#include "tests/support/temporary_postgresql.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "tests/support/run_program.h"

namespace {

constexpr const char* kSuperuser = "rvb";

// The newest server of the postgresql package; Debian keeps its programs off PATH.
std::string serverBinaries() {
  std::vector<std::string> found;
  const boost::filesystem::path root = "/usr/lib/postgresql";
  if (boost::filesystem::is_directory(root)) {
    for (const auto& version : boost::filesystem::directory_iterator(root)) {
      if (boost::filesystem::exists(version.path() / "bin/initdb")) {
        found.push_back((version.path() / "bin").string());
      }
    }
  }
  if (found.empty()) {
    throw std::runtime_error("PostgreSQL is not installed here (scripts/bootstrap installs it)");
  }
  // Shorter paths sort first, so that version 9 comes before 16, which plain text order would
  // reverse. Paths of equal length compare as text, which puts 17 after 16.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return found.back();
}

}  // namespace

TemporaryPostgresql* TemporaryPostgresql::shared(std::string& whyNot) {
  static std::string reason;
  // The initialiser runs once, so a failed start is not tried again: later callers get nullptr and
  // the same reason. The reason is declared first because the initialiser writes to it.
  static std::unique_ptr<TemporaryPostgresql> server =
      []() -> std::unique_ptr<TemporaryPostgresql> {
    try {
      return std::make_unique<TemporaryPostgresql>();
    } catch (const std::exception& error) {
      reason = error.what();
      return nullptr;
    }
  }();
  whyNot = reason;
  return server.get();
}

TemporaryPostgresql::TemporaryPostgresql() : binaries_(serverBinaries()) {
  if (geteuid() == 0) {
    // The folder goes to nobody before initdb runs, because initdb then writes there as that user;
    // the mode leaves access to the owner alone.
    boost::filesystem::permissions(folder_.path(), boost::filesystem::owner_all);
    run("/usr/bin/chown", {"nobody", folder_.path().string()});
  }
  run(binary("initdb"), {"--pgdata", (folder_.path() / "data").string(), "--username", kSuperuser,
                         "--auth", "trust", "--encoding", "UTF8", "--locale", "C", "--no-sync"});
  start();
}

TemporaryPostgresql::~TemporaryPostgresql() {
  // Stopping fails when a test has already stopped the server, and that exception must not leave
  // the destructor.
  try {
    stop();
  } catch (const std::exception&) {
  }
}

std::string TemporaryPostgresql::freshDatabase() {
  // The counter only grows, so the names test1, test2 and so on do not repeat within one server.
  const std::string name = "test" + std::to_string(++databases_);
  run(binary("createdb"), {"--host", folder_.path().string(), "--username", kSuperuser, name});
  return "host=" + folder_.path().string() + " dbname=" + name + " user=" + kSuperuser;
}

void TemporaryPostgresql::stop() {
  // Immediate mode skips the clean shutdown, so the next start goes through crash recovery.
  run(binary("pg_ctl"),
      {"--pgdata", (folder_.path() / "data").string(), "--mode", "immediate", "--wait", "stop"});
}

void TemporaryPostgresql::start() {
  // Only the socket in the folder: no port of the machine is taken. No flushes to disk: a test's
  // data need not outlive the machine.
  run(binary("pg_ctl"), {"--pgdata", (folder_.path() / "data").string(), "--log",
                         (folder_.path() / "server.log").string(), "--wait", "--options",
                         "-k " + folder_.path().string() +
                             " -c listen_addresses= -c fsync=off -c full_page_writes=off",
                         "start"});
}

std::string TemporaryPostgresql::binary(const std::string& name) const {
  return binaries_ + "/" + name;
}

void TemporaryPostgresql::run(const std::string& program,
                              const std::vector<std::string>& arguments) const {
  std::vector<std::string> words = arguments;
  std::string runner = program;
  // The server refuses to run as root.
  if (geteuid() == 0 && program != "/usr/bin/chown") {
    // The command becomes "runuser -u nobody -- program arguments"; the "--" keeps runuser from
    // taking the program's options as its own. The chown call is exempt, since only root may give
    // the folder away.
    words.insert(words.begin(), {"-u", "nobody", "--", program});
    runner = "/usr/sbin/runuser";
  }
  const ProgramResult result = runProgram(runner, words, folder_.path());
  if (result.exitStatus != 0) {
    throw std::runtime_error(program + " failed: " + result.err + result.out);
  }
}
