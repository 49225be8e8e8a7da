#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

// The exports of the window library, found by their plain names.
#ifdef _WIN32
#define GUI_EXPORT extern "C" __declspec(dllexport)
#else
#define GUI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Shows the main window on the calling thread and returns once it has been closed. With
// `responseFile` "NA" the window runs `func` and then shows "./response.xml"; with any other
// text it shows that file and never runs `func`.
GUI_EXPORT void ShowUiWindow(boost::function<void()>& func, const std::string& responseFile);

// Makes `msg` the whole text of the window's status line.
GUI_EXPORT void SetStatusLabel(const std::string& msg);

// The first call sets the progress bar to 1 of 0..`iNumTotal`; every later call advances it
// by one, up to its maximum.
GUI_EXPORT void SetStatusProgressBar(const std::int32_t& iNumTotal);

// Each shows a modal message box with `title`, `text`, an OK button and an information or a
// warning icon, over the main window while it is open, and returns once the user has closed it.
GUI_EXPORT void ShowInformationMessage(const std::string& title, const std::string& text);
GUI_EXPORT void ShowWarningMessage(const std::string& title, const std::string& text);
