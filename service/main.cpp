#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/program_options.hpp>

#include "platform/program_folder.h"
#include "service/answer_policy.h"
#include "service/compatibility_server.h"
#include "service/input_close_watch.h"
#include "service/installed_rules.h"
#include "service/page_access.h"
#include "service/rules_file.h"
#include "service/store/report_store.h"

namespace options = boost::program_options;

namespace {

std::string describe(const RulesIdentity& rules) {
  return rules.name + " " + rules.version + " of " + rules.date;
}

#ifdef SIGHUP
// Re-reads the rules on every SIGHUP; rules that cannot be used leave those in force.
void reloadOnHangup(boost::asio::signal_set& hangup, CompatibilityServer& server,
                    const std::filesystem::path& rulesFile,
                    std::shared_ptr<const CompatibilityRules>& current) {
  hangup.async_wait([&](const boost::system::error_code& error, int) {
    if (error) return;
    try {
      current = std::make_shared<const CompatibilityRules>(readRulesFile(rulesFile));
      server.replaceRules(current);
      std::cout << "Rules reloaded: " << describe(current->identity) << std::endl;
    } catch (const RulesFileError& refused) {
      std::cout << "Rules not reloaded, " << describe(current->identity)
                << " stay in force: " << refused.what() << std::endl;
    }
    reloadOnHangup(hangup, server, rulesFile, current);
  });
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
  options::options_description description("veltrane-compatibility-server options");
  std::string address;
  unsigned short port = 0;
  std::string policyName;
  std::string rulesFile;
  std::string databaseUrl;
  std::string pageTokenFile;
  std::vector<std::string> pageHosts;
  std::string submitFrom;
  ServiceOptions serviceOptions;
  unsigned exchangeSeconds = 30;
  description.add_options()("help,h", "show this help")(
      "check-rules", "read the rules file, say which rules it holds, and stop")(
      "port,p", options::value(&port)->default_value(0), "port to listen on; 0 picks a free one")(
      "address,a", options::value(&address)->default_value("127.0.0.1"), "address to listen on")(
      "rules", options::value(&rulesFile),
      "rules file; default: the installed etc/veltrane-platform-check/compatibility-rules.xml")(
      "database", options::value(&databaseUrl),
      "keep every answered report: a path or sqlite:PATH for SQLite, postgresql://... or a libpq "
      "connection string for PostgreSQL; without it nothing is kept")(
      "page-token", options::value(&pageTokenFile),
      "file holding the token that pages and exports require as \"Authorization: Bearer "
      "<token>\"; needed to listen beyond loopback")(
      "page-host", options::value(&pageHosts)->composing(),
      "a name, besides loopback ones and the listening address, that pages answer to in a "
      "request's Host header; may be given more than once")(
      "submit-from", options::value(&submitFrom),
      "take reports only from these networks, as CIDR[,CIDR...], and from loopback; default: "
      "from anyone")("max-connections",
                     options::value(&serviceOptions.connectionLimit)
                         ->default_value(serviceOptions.connectionLimit),
                     "connections served at once; more wait until one ends")(
      "max-request-bytes",
      options::value(&serviceOptions.bodyLimit)->default_value(serviceOptions.bodyLimit),
      "largest request body taken; a larger one gets 413")(
      "time-limit", options::value(&exchangeSeconds)->default_value(exchangeSeconds),
      "seconds a client may take to send its request, and again to take the answer")(
      "policy", options::value(&policyName)->default_value("assess"),
      "answer policy: assess, upgrade, not-found, malformed, silent")(
      "stop-when-input-closes", "stop once standard input reaches its end");
  options::variables_map values;
  try {
    options::store(options::parse_command_line(argc, argv, description), values);
    options::notify(values);
  } catch (const options::error& error) {
    std::cerr << error.what() << "\n" << description << std::endl;
    return 2;
  }
  if (values.count("help") != 0) {
    std::cout << description << std::endl;
    return 0;
  }
  const auto policy = parseAnswerPolicy(policyName);
  if (!policy) {
    std::cerr << "unknown answer policy: " << policyName << "\n" << description << std::endl;
    return 2;
  }
  const std::filesystem::path rulesPath = rulesFile.empty()
                                              ? installedRulesFile(platform::runningProgramFolder())
                                              : std::filesystem::path(rulesFile);
  std::shared_ptr<const CompatibilityRules> rules;
  try {
    rules = std::make_shared<const CompatibilityRules>(readRulesFile(rulesPath));
  } catch (const RulesFileError& refused) {
    std::cerr << "the rules cannot be used: " << refused.what() << std::endl;
    return 1;
  }
  if (values.count("check-rules") != 0) {
    std::cout << "Rules: " << describe(rules->identity) << " from " << rulesPath.string()
              << std::endl;
    return 0;
  }

  serviceOptions.policy = *policy;
  serviceOptions.exchangeTimeLimit = std::chrono::seconds(exchangeSeconds);
  if (serviceOptions.connectionLimit == 0 || exchangeSeconds == 0) {
    std::cerr << "--max-connections and --time-limit must be above 0\n" << description << std::endl;
    return 2;
  }
  if (!pageTokenFile.empty()) {
    try {
      serviceOptions.pageToken = readPageToken(pageTokenFile);
    } catch (const std::runtime_error& error) {
      std::cerr << "the page token cannot be used: " << error.what() << std::endl;
      return 1;
    }
  }
  boost::system::error_code addressError;
  const auto listenAddress = boost::asio::ip::make_address(address, addressError);
  if (addressError) {
    std::cerr << "not an address: " << address << "\n" << description << std::endl;
    return 2;
  }
  // The pages show every machine of the fleet: beyond this machine only behind a token.
  if (!serviceOptions.pageToken && !reachesOnlyThisMachine(listenAddress)) {
    std::cerr << "listening on " << address
              << " reaches other machines: name a page token with --page-token" << std::endl;
    return 2;
  }

  if (!listenAddress.is_unspecified()) pageHosts.push_back(listenAddress.to_string());
  serviceOptions.pageHosts = pageHosts;
  if (values.count("submit-from") != 0) {
    try {
      serviceOptions.submitFrom = AddressNetworks::parse(submitFrom);
    } catch (const std::invalid_argument& error) {
      std::cerr << "--submit-from: " << error.what() << "\n" << description << std::endl;
      return 2;
    }
  }

  std::unique_ptr<ReportStore> store;
  if (!databaseUrl.empty()) {
    try {
      store = std::make_unique<ReportStore>(databaseUrl);
    } catch (const DatabaseError& error) {
      std::cerr << "the database cannot be used: " << error.what() << std::endl;
      return 1;
    }
  }

  boost::asio::io_context eventLoop;
  try {
    serviceOptions.store = store.get();
    const boost::asio::ip::tcp::endpoint endpoint(listenAddress, port);
    CompatibilityServer server(eventLoop, endpoint, rules, serviceOptions, &std::cout);
    boost::asio::signal_set stopSignals(eventLoop, SIGINT, SIGTERM);
    stopSignals.async_wait([&](const boost::system::error_code&, int) { eventLoop.stop(); });
#ifdef SIGHUP
    // Windows has no hangup signal: there the service is restarted to read new rules.
    boost::asio::signal_set hangup(eventLoop, SIGHUP);
    reloadOnHangup(hangup, server, rulesPath, rules);
#endif
    std::optional<InputCloseWatch> inputWatch;
    if (values.count("stop-when-input-closes") != 0) inputWatch.emplace(eventLoop);
    // Scripts read the port from this first line.
    std::cout << "Listening on " << server.endpoint() << " with policy " << policyName << std::endl;
    std::cout << "Rules: " << describe(rules->identity) << " from " << rulesPath.string()
              << std::endl;
    eventLoop.run();
  } catch (const boost::system::system_error& error) {
    std::cerr << "cannot listen on " << address << " port " << port << ": " << error.what()
              << std::endl;
    return 1;
  }
  return 0;
}
