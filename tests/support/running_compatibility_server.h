#pragma once

#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "service/compatibility_server.h"
#include "service/rules_file.h"

// The rules the package installs.
inline std::shared_ptr<const CompatibilityRules> bundledRules() {
  return std::make_shared<const CompatibilityRules>(readRulesFile(RVB_DEFAULT_RULES_FILE));
}

// The reference compatibility server on a free loopback port with the bundled rules, served by a
// thread of its own until the object goes away. Tests that use it link rvb_compatibility_server.
class RunningCompatibilityServer {
 public:
  explicit RunningCompatibilityServer(AnswerPolicy policy = AnswerPolicy::assess)
      : RunningCompatibilityServer(answering(policy)) {}
  explicit RunningCompatibilityServer(const ServiceOptions& options)
      : server_(eventLoop_,
                boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0),
                bundledRules(), options, &log_),
        thread_([this] { eventLoop_.run(); }) {}
  ~RunningCompatibilityServer() {
    eventLoop_.stop();
    thread_.join();
  }
  RunningCompatibilityServer(const RunningCompatibilityServer&) = delete;
  RunningCompatibilityServer& operator=(const RunningCompatibilityServer&) = delete;

  unsigned short port() const { return server_.endpoint().port(); }
  // The TLS port, when the options gave a TLS context; else 0.
  unsigned short tlsPort() const {
    const auto secure = server_.tlsEndpoint();
    return secure ? secure->port() : 0;
  }
  // What the server has logged so far.
  std::string log() {
    // The log is written on the server's thread: read it there.
    std::promise<std::string> text;
    boost::asio::post(eventLoop_, [&] { text.set_value(log_.str()); });
    return text.get_future().get();
  }
  // Has the server judge the requests read from now on by `rules`, as a reload does.
  void replaceRules(std::shared_ptr<const CompatibilityRules> rules) {
    std::promise<void> replaced;
    boost::asio::post(eventLoop_, [&] {
      server_.replaceRules(std::move(rules));
      replaced.set_value();
    });
    replaced.get_future().get();
  }
  // "127.0.0.1:<port>", the form the checker's --url takes.
  std::string url() const { return "127.0.0.1:" + std::to_string(server_.endpoint().port()); }

 private:
  static ServiceOptions answering(AnswerPolicy policy) {
    ServiceOptions options;
    options.policy = policy;
    return options;
  }

  boost::asio::io_context eventLoop_;
  std::ostringstream log_;
  CompatibilityServer server_;
  std::thread thread_;
};
