#include "tests/support/headless_chromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "tests/support/run_program.h"

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr auto kStepLimit = std::chrono::seconds(30);

using boost::property_tree::ptree;

// `text` as a JSON string with its quotes.
std::string jsonQuoted(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    if (c == '\n') {
      json += "\\n";
      continue;
    }
    json += c;
  }
  return json + "\"";
}

std::string fromBase64(std::string text) {
  using namespace boost::archive::iterators;
  using Decoder = transform_width<binary_from_base64<std::string::const_iterator>, 8, 6>;
  const auto padding = text.size() - text.find_last_not_of('=') - 1;
  std::replace(text.end() - static_cast<long>(padding), text.end(), '=', 'A');
  std::string bytes(Decoder(text.cbegin()), Decoder(text.cend()));
  bytes.resize(bytes.size() - padding);
  return bytes;
}

}  // namespace

bool HeadlessChromium::available() { return access(kChromium, X_OK) == 0; }

HeadlessChromium::HeadlessChromium() {
  if (!available()) throw std::runtime_error("chromium is not installed");
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe for chromium");
  }
  const std::string profile = "--user-data-dir=" + profile_.path().string();
  std::vector<std::string> arguments = {kChromium,
                                        "--headless",
                                        "--disable-gpu",
                                        "--no-first-run",
                                        "--no-default-browser-check",
                                        "--hide-scrollbars",
                                        "--window-size=1366,900",
                                        "--remote-debugging-pipe",
                                        profile,
                                        "about:blank"};
  if (geteuid() == 0) arguments.insert(arguments.begin() + 1, "--no-sandbox");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  process_ = fork();
  if (process_ == 0) {
    // The protocol runs on descriptors 3 (to chromium) and 4 (from it).
    dup2(toChild[0], 3);
    dup2(fromChild[1], 4);
    const int quiet = ::open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execInChild(argv.data(), profile_.path(), {});
  }
  close(toChild[0]);
  close(fromChild[1]);
  toBrowser_ = toChild[1];
  fromBrowser_ = fromChild[0];
  const std::string targets = call("Target.getTargets", "{}");
  ptree parsed;
  std::istringstream in(targets);
  boost::property_tree::read_json(in, parsed);
  std::string page;
  for (const auto& [unused, target] : parsed.get_child("result.targetInfos")) {
    if (target.get<std::string>("type") == "page") page = target.get<std::string>("targetId");
  }
  if (page.empty()) throw std::runtime_error("chromium shows no page");
  const std::string attached =
      call("Target.attachToTarget", "{\"targetId\":" + jsonQuoted(page) + ",\"flatten\":true}");
  std::istringstream attachedIn(attached);
  ptree session;
  boost::property_tree::read_json(attachedIn, session);
  session_ = session.get<std::string>("result.sessionId");
}

HeadlessChromium::~HeadlessChromium() {
  if (toBrowser_ >= 0) close(toBrowser_);
  if (fromBrowser_ >= 0) close(fromBrowser_);
  if (process_ > 0) {
    kill(process_, SIGTERM);
    waitpid(process_, nullptr, 0);
  }
}

std::string HeadlessChromium::call(const std::string& method, const std::string& parameters) {
  const int id = nextId_++;
  std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + jsonQuoted(method) +
                        ",\"params\":" + parameters +
                        (session_.empty() ? "" : ",\"sessionId\":" + jsonQuoted(session_)) + "}";
  message += '\0';
  for (std::size_t sent = 0; sent < message.size();) {
    const ssize_t wrote = write(toBrowser_, message.data() + sent, message.size() - sent);
    if (wrote <= 0) throw std::runtime_error("chromium took no command: " + method);
    sent += static_cast<std::size_t>(wrote);
  }
  const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
  const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
  while (true) {
    // Messages end with a NUL; events between them are of no interest here.
    for (auto end = pending_.find('\0'); end != std::string::npos; end = pending_.find('\0')) {
      std::string reply = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (reply.starts_with(prefix)) {
        if (reply.find("\"error\":") != std::string::npos &&
            reply.find("\"result\":") == std::string::npos) {
          throw std::runtime_error(method + ": " + reply);
        }
        return reply;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{fromBrowser_, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("chromium did not answer " + method + " in time");
    }
    char chunk[65536];
    const ssize_t got = read(fromBrowser_, chunk, sizeof chunk);
    if (got <= 0) throw std::runtime_error("chromium ended during " + method);
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string HeadlessChromium::evaluate(const std::string& expression) {
  const std::string reply = call(
      "Runtime.evaluate", "{\"expression\":" + jsonQuoted(expression) + ",\"returnByValue\":true}");
  ptree parsed;
  std::istringstream in(reply);
  boost::property_tree::read_json(in, parsed);
  return parsed.get<std::string>("result.result.value", "");
}

std::string HeadlessChromium::location() { return evaluate("location.href"); }

void HeadlessChromium::waitForNewPage(const std::string& before) {
  const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (evaluate("window.__seen === undefined && document.readyState") == "complete") {
      evaluate("window.__seen = true");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("no new page after " + before);
}

void HeadlessChromium::open(const std::string& url) {
  const std::string before = location();
  evaluate("window.__seen = true");
  call("Page.navigate", "{\"url\":" + jsonQuoted(url) + "}");
  waitForNewPage(before);
}

void HeadlessChromium::clickAndWait(const std::string& selector) {
  const std::string before = location();
  const std::string middle =
      evaluate("(() => { const e = document.querySelector(" + jsonQuoted(selector) +
               "); if (!e) return ''; e.scrollIntoView({block: 'center'});"
               " const r = e.getBoundingClientRect(); return (r.left + r.width / 2) + ',' +"
               " (r.top + r.height / 2); })()");
  if (middle.empty()) throw std::runtime_error("nothing to click: " + selector);
  const std::string x = middle.substr(0, middle.find(','));
  const std::string y = middle.substr(middle.find(',') + 1);
  evaluate("window.__seen = true");
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    call("Input.dispatchMouseEvent", std::string("{\"type\":\"") + type + "\",\"x\":" + x +
                                         ",\"y\":" + y + ",\"button\":\"left\",\"clickCount\":1}");
  }
  waitForNewPage(before);
}

void HeadlessChromium::typeAndEnter(const std::string& selector, const std::string& text) {
  const std::string before = location();
  evaluate("document.querySelector(" + jsonQuoted(selector) + ").focus()");
  call("Input.insertText", "{\"text\":" + jsonQuoted(text) + "}");
  evaluate("window.__seen = true");
  for (const char* type : {"keyDown", "keyUp"}) {
    call("Input.dispatchKeyEvent",
         std::string("{\"type\":\"") + type +
             "\",\"key\":\"Enter\",\"code\":\"Enter\",\"windowsVirtualKeyCode\":13" +
             (std::string(type) == "keyDown" ? ",\"text\":\"\\r\"" : "") + "}");
  }
  waitForNewPage(before);
}

void HeadlessChromium::screenshot(const boost::filesystem::path& file) {
  const std::string reply =
      call("Page.captureScreenshot", "{\"format\":\"png\",\"captureBeyondViewport\":false}");
  ptree parsed;
  std::istringstream in(reply);
  boost::property_tree::read_json(in, parsed);
  std::ofstream out(file.string(), std::ios::binary);
  out << fromBase64(parsed.get<std::string>("result.data"));
}
