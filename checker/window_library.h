#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

// The exports of the window library as the checker calls them, looked up by plain name.
using ShowUiWindowFunction = void(boost::function<void()>& func, const std::string& responseFile);
using SetStatusLabelFunction = void(const std::string& msg);
using SetStatusProgressBarFunction = void(const std::int32_t& iNumTotal);
