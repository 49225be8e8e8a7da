#include "tests/e2e/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "tests/support/x_authority_entry.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr std::uint16_t kEveryAddress = 65535;
constexpr int kCookieSize = 16;

class PipeEnds {
 public:
  PipeEnds() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~PipeEnds() {
    close(ends_[0]);
    closeWriteEnd();
  }
  PipeEnds(const PipeEnds&) = delete;
  PipeEnds& operator=(const PipeEnds&) = delete;
  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }
  // Once the server holds the only write end, its end shows as end of file.
  void closeWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2];
};

// Xvfb writes the display number it took, then a line end, once clients can connect.
std::string readDisplayNumber(int descriptor) {
  std::string number;
  pollfd waiter{descriptor, POLLIN, 0};
  while (poll(&waiter, 1, kStartTimeoutMs) == 1) {
    char next = 0;
    if (read(descriptor, &next, 1) != 1) break;
    if (next == '\n') return number;
    number += next;
  }
  throw std::runtime_error("Xvfb did not start");
}

std::string randomCookie() {
  std::random_device source;
  std::string cookie;
  for (int i = 0; i < kCookieSize; ++i) cookie += static_cast<char>(source() & 0xff);
  return cookie;
}

}  // namespace

// Like a desktop's display it stays up between clients: without -noreset the server starts
// afresh whenever its last client leaves, and a client that comes in just then is dropped.
XvfbDisplay::XvfbDisplay() {
  // The display's number is known only once it runs, so the one entry serves every display.
  folder_.writeFile(authorityFile().filename().string(),
                    xAuthorityEntry(kEveryAddress, "", "", kMitMagicCookie, randomCookie()));
  PipeEnds displayNumber;
  BackgroundProcess::Options options;
  options.inheritedDescriptor = displayNumber.writeEnd();
  server_ = std::make_unique<BackgroundProcess>(
      "/usr/bin/Xvfb",
      std::vector<std::string>{"-displayfd", std::to_string(displayNumber.writeEnd()), "-screen",
                               "0", "1024x768x24", "-nolisten", "tcp", "-auth",
                               authorityFile().string(), "-noreset"},
      options);
  displayNumber.closeWriteEnd();
  name_ = ":" + readDisplayNumber(displayNumber.readEnd());
}
