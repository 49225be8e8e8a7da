#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

#include "platform/dynamic_library.h"

// The window library, loaded by its path beside the running program.
#ifdef _WIN32
inline constexpr const char* kWindowLibraryName = "Gui.dll";
#else
inline constexpr const char* kWindowLibraryName = "libGui.so";
#endif

// The exports of the window library as the checker calls them, looked up by plain name.
using ShowUiWindowFunction = void(boost::function<void()>& func, const std::string& responseFile);
using SetStatusLabelFunction = void(const std::string& msg);
using SetStatusProgressBarFunction = void(const std::int32_t& iNumTotal);
// ShowInformationMessage and ShowWarningMessage, which older libraries lack.
using ShowMessageFunction = void(const std::string& title, const std::string& text);

// The export `name` of `library` as a `Function`; null when the library lacks it.
template <typename Function>
Function* exportOf(const platform::DynamicLibrary& library, const char* name) {
  return reinterpret_cast<Function*>(library.symbol(name));
}
