#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/program_options.hpp>

#include "tools/compatibility_server/answer_policy.h"
#include "tools/compatibility_server/compatibility_server.h"
#include "tools/compatibility_server/input_close_watch.h"

namespace options = boost::program_options;

int main(int argc, char* argv[]) {
  options::options_description description("veltrane-compatibility-server options");
  std::string address;
  unsigned short port = 0;
  std::string policyName;
  description.add_options()("help,h", "show this help")(
      "port,p", options::value(&port)->default_value(0), "port to listen on; 0 picks a free one")(
      "address,a", options::value(&address)->default_value("127.0.0.1"), "address to listen on")(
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

  boost::asio::io_context eventLoop;
  try {
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(address), port);
    CompatibilityServer server(eventLoop, endpoint, *policy, &std::cout);
    boost::asio::signal_set stopSignals(eventLoop, SIGINT, SIGTERM);
    stopSignals.async_wait([&](const boost::system::error_code&, int) { eventLoop.stop(); });
    std::optional<InputCloseWatch> inputWatch;
    if (values.count("stop-when-input-closes") != 0) inputWatch.emplace(eventLoop);
    // Scripts read the port from this first line.
    std::cout << "Listening on " << server.endpoint() << " with policy " << policyName << std::endl;
    eventLoop.run();
  } catch (const boost::system::system_error& error) {
    std::cerr << "cannot listen on " << address << " port " << port << ": " << error.what()
              << std::endl;
    return 1;
  }
  return 0;
}
