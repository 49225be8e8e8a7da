#include "platform/system_message_box.h"

namespace platform {

void showSystemMessageBox(const std::string&, const std::string&) {}

}  // namespace platform
