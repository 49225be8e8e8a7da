// A stand-in for the window library: each build of it exports the entry points switched on
// by its compile definitions and reports every call on standard output.
#include <cstdint>
#include <iostream>
#include <string>

#include <boost/function.hpp>

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifdef WITH_SHOW
EXPORT void ShowUiWindow(boost::function<void()>& func, const std::string& responseFile) {
  std::cout << "ShowUiWindow(" << responseFile << ") begins\n";
  if (responseFile == "NA") func();
  std::cout << "ShowUiWindow ends\n";
}
#endif

#ifdef WITH_LABEL
EXPORT void SetStatusLabel(const std::string& msg) {
  std::cout << "SetStatusLabel(" << msg << ")\n";
}
#endif

#ifdef WITH_PROGRESS
EXPORT void SetStatusProgressBar(const std::int32_t& iNumTotal) {
  std::cout << "SetStatusProgressBar(" << iNumTotal << ")\n";
}
#endif

#ifdef WITH_INFORMATION_MESSAGE
EXPORT void ShowInformationMessage(const std::string& title, const std::string& text) {
  std::cout << "ShowInformationMessage(" << title << ": " << text << ")\n";
}
#endif
