#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

// One complete status text, e.g. "[OK] CPU"; empty when all tasks are done.
using StatusCallback = boost::function<void(const std::string&)>;

// Total number of tasks, number failed so far, number succeeded so far.
using ProgressCallback =
    boost::function<void(const std::int32_t&, const std::int32_t&, const std::int32_t&)>;
