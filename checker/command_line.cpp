#include "checker/command_line.h"

#include <iostream>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include "checker/messages.h"
#include "platform/information_message.h"

namespace po = boost::program_options;

namespace {

constexpr unsigned kHelpLineLength = 80;

bool entryExists(const std::string& path) {
  // An entry that cannot be examined (say, a parent without access rights) cannot be used
  // either, so it is refused like a missing one.
  boost::system::error_code error;
  return boost::filesystem::exists(path, error);
}

void refuse(const std::string& text) { platform::showInformationMessage(kMessageTitle, text); }

}  // namespace

CommandLineOutcome checkCommandLine(int argc, const char* const argv[]) {
  RunConfiguration configuration;
  po::options_description description("Allowed Options", kHelpLineLength);
  description.add_options()("help,h", "show help message")(
      "pci-xml,x", po::value<std::string>(&configuration.pciXml)->default_value("./pciids.xml"),
      "Path to the pciids.xml file")(
      "usb-xml,u", po::value<std::string>(&configuration.usbXml)->default_value("./usbids.xml"),
      "Path to the usbids.xml file")(
      "saleforce-id,s",
      po::value<std::string>(&configuration.salesforceId)->default_value("./sfdc.xml"),
      "Path to the salesforce id file")("console,c", "Console Mode")(
      "url,r", po::value<std::string>(&configuration.url)->default_value(RVB_DEFAULT_SERVER_HOST),
      "Compatibility check url name or ip address")(
      "input,i", po::value<std::string>(&configuration.input)->implicit_value("./response.xml"),
      "Display response from a file instead of from the compatiblity server.")(
      "load,l", po::value<std::string>(&configuration.load)->implicit_value("./result.xml"),
      "Send compatiblity request from a file instead of from a hardware inspection.");

  po::variables_map options;
  try {
    po::store(po::parse_command_line(argc, argv, description), options);
  } catch (const po::error& refusal) {
    std::cerr << "Invalid command line option passed!" << std::endl
              << "  " << refusal.what() << std::endl
              << std::endl;
    std::cerr << std::endl << description << std::endl;
    return {std::nullopt, 1};
  }
  po::notify(options);

  if (options.count("help")) {
    std::cout << description << std::endl;
    return {std::nullopt, 0};
  }
  if (!entryExists(configuration.salesforceId)) {
    refuse("command line option -s message [salesforce xml file does not exist.]");
    return {std::nullopt, 1};
  }
  configuration.console = options.count("console") > 0;
  if (options.count("load") && options.count("input")) {
    const char* text = "Use only -l or -i option, both are not allowed.";
    if (configuration.console) {
      std::cerr << text;
    } else {
      refuse(text);
    }
    return {std::nullopt, 1};
  }
  if (configuration.input.empty()) {
    configuration.input = kNoFile;
  } else if (!entryExists(configuration.input)) {
    refuse("command line option -i message [response xml file does not exist.]");
    return {std::nullopt, 1};
  }
  if (configuration.load.empty()) {
    configuration.load = kNoFile;
  } else if (!entryExists(configuration.load)) {
    refuse("command line option -l message: [result xml file does not exist.]");
    return {std::nullopt, 1};
  }
  return {configuration, 0};
}
