#include <windows.h>

#include "platform/system_message_box.h"
#include "platform/wmi/ansi_code_page.h"

namespace platform {

void showSystemMessageBox(const std::string& title, const std::string& text) {
  const std::wstring wideTitle = wideFromAnsiCodePage(title);
  const std::wstring wideText = wideFromAnsiCodePage(text);
  MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace platform
