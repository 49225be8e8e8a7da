#include "platform/regular_file.h"

#include "platform/read_only_file.h"

std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
  const std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::open(path);
  if (!file) return std::nullopt;
  return file->readAll();
}
