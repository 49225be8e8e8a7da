#include "fuzz/input_file.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

class InputFolder {
 public:
  InputFolder()
      : folder_(std::filesystem::temp_directory_path() / ("rvb-fuzz-" + std::to_string(getpid()))),
        file_(folder_ / "input.xml") {
    std::filesystem::create_directories(folder_);
  }
  ~InputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

}  // namespace

const std::filesystem::path& writeInputFile(const std::uint8_t* data, std::size_t size) {
  static const InputFolder folder;
  std::ofstream out(folder.file(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) std::abort();  // the input never reached the reader
  return folder.file();
}
