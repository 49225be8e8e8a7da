#include <algorithm>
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
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/program_options.hpp>

#include "platform/program_folder.h"
#include "service/answer_policy.h"
#include "service/compatibility_server.h"
#include "service/input_close_watch.h"
#include "service/installed_rules.h"
#include "service/page_access.h"
#include "service/rules_file.h"
#include "service/store/report_store.h"
#include "service/tls_context.h"

namespace options = boost::program_options;

namespace {

std::string describe(const RulesIdentity& rules) {
  return rules.name + " " + rules.version + " of " + rules.date;
}

// Re-reads the rules on every SIGHUP, on `reading` so that a slow file holds up no answer; rules
// that cannot be used leave those in force.
void reloadOnHangup(boost::asio::signal_set& hangup, boost::asio::thread_pool& reading,
                    CompatibilityServer& server, const std::filesystem::path& rulesFile,
                    std::shared_ptr<const CompatibilityRules>& current) {
  hangup.async_wait([&](const boost::system::error_code& error, int) {
    if (error) return;
    boost::asio::post(reading, [&, loop = hangup.get_executor()] {
      std::shared_ptr<const CompatibilityRules> rules;
      std::string refusal;
      try {
        rules = std::make_shared<const CompatibilityRules>(readRulesFile(rulesFile));
      } catch (const RulesFileError& refused) {
        refusal = refused.what();
      }
      boost::asio::post(loop, [&, rules, refusal] {
        if (!rules) {
          std::cout << "Rules not reloaded, " << describe(current->identity)
                    << " stay in force: " << refusal << std::endl;
          return;
        }
        current = rules;
        server.replaceRules(current);
        std::cout << "Rules reloaded: " << describe(current->identity) << std::endl;
      });
    });
    reloadOnHangup(hangup, reading, server, rulesFile, current);
  });
}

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
  unsigned headSeconds = 10;
  unsigned short tlsPort = 0;
  TlsFiles tlsFiles;
  description.add_options()("help,h", "show this help")(
      "check-rules", "read the rules file, say which rules it holds, and stop")(
      "port,p", options::value(&port)->default_value(0), "port to listen on; 0 picks a free one")(
      "address,a", options::value(&address)->default_value("127.0.0.1"), "address to listen on")(
      "rules", options::value(&rulesFile),
      "rules file; default: the installed etc/veltrane-platform-check/compatibility-rules.xml")(
      "database", options::value(&databaseUrl),
      "keep every answered report: a path or sqlite:PATH for SQLite, postgresql://... or a libpq "
      "connection string for PostgreSQL; without it nothing is kept")(
      "keep-reports", options::value<std::size_t>(),
      "keep only the newest N reports of each machine; default: all")(
      "page-token", options::value(&pageTokenFile),
      "file holding the token that pages and exports require as \"Authorization: Bearer "
      "<token>\"; needed to listen beyond loopback")(
      "page-host", options::value(&pageHosts)->composing(),
      "a name, besides loopback ones and the listening address, that pages answer to in a "
      "request's Host header; may be given more than once")(
      "submit-from", options::value(&submitFrom),
      "take reports only from these networks, as CIDR[,CIDR...], and from loopback; default: "
      "from anyone")("tls-port", options::value(&tlsPort),
                     "also serve the pages over TLS on this port (0 picks a free one); needs "
                     "--tls-certificate and --tls-key")(
      "tls-certificate", options::value(&tlsFiles.certificate),
      "PEM file of the TLS certificate (and its chain)")(
      "tls-key", options::value(&tlsFiles.key), "PEM file of the certificate's private key")(
      "allow-plain-http",
      "serve pages to other machines over plain HTTP too; without it they get them only over TLS")(
      "stale-after",
      options::value(&serviceOptions.staleAfterDays)->default_value(serviceOptions.staleAfterDays),
      "days without a report after which a machine shows as stale")(
      "max-connections",
      options::value(&serviceOptions.connectionLimit)
          ->default_value(serviceOptions.connectionLimit),
      "connections served at once; more wait until one ends")(
      "max-connections-per-address", options::value<std::size_t>(),
      "connections from one address served at once; more from it wait their turn, up to "
      "--max-connections of them, the rest get 503; default: a quarter of --max-connections")(
      "max-request-bytes",
      options::value(&serviceOptions.bodyLimit)->default_value(serviceOptions.bodyLimit),
      "largest request body taken; a larger one gets 413")(
      "time-limit", options::value(&exchangeSeconds)->default_value(exchangeSeconds),
      "seconds a client may take to send its request, and again to take the answer")(
      "head-time-limit", options::value(&headSeconds)->default_value(headSeconds),
      "seconds a client may take to send the head of its request, within --time-limit")(
      "judging-threads", options::value(&serviceOptions.judgingThreads)->default_value(0),
      "threads that judge reports; 0: one per core the service may run on")(
      "connection-threads", options::value(&serviceOptions.connectionLoops)->default_value(0),
      "threads that serve connections, the main one among them; 0: one per two cores")(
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
  serviceOptions.headTimeLimit = std::chrono::seconds(headSeconds);
  // A quarter: a loopback load of 64 clients, one address, runs unhindered under the default
  // 256, while one address that holds its connections open leaves three quarters to the rest.
  serviceOptions.connectionsPerAddressLimit =
      values.count("max-connections-per-address") != 0
          ? values["max-connections-per-address"].as<std::size_t>()
          : std::max<std::size_t>(1, serviceOptions.connectionLimit / 4);
  if (serviceOptions.connectionLimit == 0 || serviceOptions.connectionsPerAddressLimit == 0 ||
      exchangeSeconds == 0 || headSeconds == 0) {
    std::cerr << "--max-connections, --max-connections-per-address, --time-limit and "
                 "--head-time-limit must be above 0\n"
              << description << std::endl;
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

  const bool tls = values.count("tls-port") != 0;
  if (tls != !tlsFiles.certificate.empty() || tls != !tlsFiles.key.empty()) {
    std::cerr << "--tls-port, --tls-certificate and --tls-key go together\n"
              << description << std::endl;
    return 2;
  }
  if (tls) {
    try {
      serviceOptions.tlsContext = serverTlsContext(tlsFiles);
    } catch (const std::runtime_error& error) {
      std::cerr << "TLS cannot be used: " << error.what() << std::endl;
      return 1;
    }
    serviceOptions.tlsEndpoint = boost::asio::ip::tcp::endpoint(listenAddress, tlsPort);
  }
  serviceOptions.allowPlainHttp = values.count("allow-plain-http") != 0;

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

  std::optional<std::size_t> reportsPerMachine;
  if (values.count("keep-reports") != 0) {
    reportsPerMachine = values["keep-reports"].as<std::size_t>();
    if (*reportsPerMachine == 0 || databaseUrl.empty()) {
      std::cerr << "--keep-reports needs --database and a count above 0\n"
                << description << std::endl;
      return 2;
    }
  }

  // Made before the store and so gone after it: the store's threads, which finish their work
  // when it goes, hand their results to this loop.
  boost::asio::io_context eventLoop;
  std::unique_ptr<ReportStore> store;
  if (!databaseUrl.empty()) {
    try {
      store = std::make_unique<ReportStore>(databaseUrl, reportsPerMachine);
    } catch (const DatabaseError& error) {
      std::cerr << "the database cannot be used: " << error.what() << std::endl;
      return 1;
    }
  }

  try {
    serviceOptions.store = store.get();
    const boost::asio::ip::tcp::endpoint endpoint(listenAddress, port);
    CompatibilityServer server(eventLoop, endpoint, rules, serviceOptions, &std::cout);
    boost::asio::thread_pool rulesReading(1);
    boost::asio::signal_set stopSignals(eventLoop, SIGINT, SIGTERM);
    // Windows has no hangup signal: there the service is restarted to read new rules.
    boost::asio::signal_set hangup(eventLoop);
#ifdef SIGHUP
    hangup.add(SIGHUP);
#endif
    std::optional<InputCloseWatch> inputWatch;
    if (values.count("stop-when-input-closes") != 0) inputWatch.emplace(eventLoop);
    // The loop ends once the exchanges under way have ended: every report read is stored and
    // answered, or refused. A second signal ends the service at once.
    stopSignals.async_wait([&](const boost::system::error_code& error, int) {
      if (error) return;
      std::cout << "Stopping once the exchanges under way have ended" << std::endl;
      stopSignals.clear();
      hangup.cancel();
      if (inputWatch) inputWatch->cancel();
      server.stop();
      if (store) store->stopRetrying();
    });
    reloadOnHangup(hangup, rulesReading, server, rulesPath, rules);
    // Scripts read the port from this first line.
    std::cout << "Listening on " << server.endpoint() << " with policy " << policyName << std::endl;
    if (const auto secure = server.tlsEndpoint()) {
      std::cout << "Listening on " << *secure << " with TLS for the pages" << std::endl;
    }
    std::cout << "Rules: " << describe(rules->identity) << " from " << rulesPath.string()
              << std::endl;
    if (!store) {
      std::cout << "Store: none, reports are not kept" << std::endl;
    } else if (!reportsPerMachine) {
      std::cout << "Store: " << store->description() << std::endl;
    } else {
      std::cout << "Store: " << store->description() << ", the newest " << *reportsPerMachine
                << " reports of each machine kept" << std::endl;
    }
    eventLoop.run();
  } catch (const boost::system::system_error& error) {
    std::cerr << "cannot listen on " << address << " port " << port << ": " << error.what()
              << std::endl;
    return 1;
  }
  return 0;
}
