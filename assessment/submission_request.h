#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

// The whole HTTP/1.0 POST that carries the report at `reportPath` as the one part of a
// multipart/form-data body: the header lines, the empty line, then the body. A report that is
// no regular file (a folder, a pipe, a device) or cannot be read goes out as an empty part.
std::string submissionRequest(const boost::filesystem::path& reportPath, const std::string& server,
                              const std::string& requestPath);

// The same request for a report given as its bytes; nullopt sends an empty part.
std::string submissionRequestFor(std::optional<std::string_view> report, const std::string& server,
                                 const std::string& requestPath);
