#include "platform/display/wayland_display.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Every Wayland message starts with the object it is for and a word that holds the message's
// size in its upper and the opcode in its lower 16 bits, in the host's byte order.
constexpr std::uint32_t kDisplayObject = 1;
constexpr std::uint32_t kSyncRequest = 0;
constexpr std::uint32_t kCallbackObject = 2;
constexpr std::uint32_t kDoneEvent = 0;
constexpr std::size_t kHeaderSize = 8;

void appendWord(std::string& message, std::uint32_t word) {
  char bytes[sizeof(word)];
  std::memcpy(bytes, &word, sizeof(word));
  message.append(bytes, sizeof(bytes));
}

std::uint32_t wordAt(const std::string& message, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, message.data() + offset, sizeof(word));
  return word;
}

// The display's "sync" request, which asks for a callback object whose "done" event comes back
// once the compositor has handled everything sent before it.
std::string syncRequest() {
  constexpr std::uint32_t kSize = kHeaderSize + sizeof(std::uint32_t);
  std::string message;
  appendWord(message, kDisplayObject);
  appendWord(message, kSize << 16 | kSyncRequest);
  appendWord(message, kCallbackObject);
  return message;
}

}  // namespace

bool waylandDisplayAnswers(const std::string& display,
                           const std::optional<std::string>& runtimeDirectory, Deadline deadline) {
  if (display.empty()) return false;
  std::string path = display;
  if (display.front() != '/') {
    if (!runtimeDirectory) return false;
    path = *runtimeDirectory + "/" + display;
  }
  const auto connection = SocketConnection::toUnixSocket(path, false, deadline);
  if (!connection || !connection->sendAll(syncRequest(), deadline)) return false;
  const auto header = connection->receive(kHeaderSize, deadline);
  return header && wordAt(*header, 0) == kCallbackObject &&
         (wordAt(*header, 4) & 0xffff) == kDoneEvent;
}

}  // namespace platform
