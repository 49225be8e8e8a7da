#include "platform/regular_file.h"

#include <fstream>

#include <boost/filesystem/operations.hpp>

std::optional<std::string> readRegularFile(const boost::filesystem::path& path) {
  boost::system::error_code error;
  if (!boost::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path.string(), std::ios::binary);
  if (!file.seekg(0, std::ios::end)) return std::nullopt;
  const std::streamoff size = file.tellg();
  if (size < 0 || !file.seekg(0)) return std::nullopt;
  std::string content(static_cast<std::size_t>(size), '\0');
  if (!file.read(content.data(), size)) return std::nullopt;
  return content;
}
