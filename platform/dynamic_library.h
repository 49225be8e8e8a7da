#pragma once

#include <memory>
#include <string>

namespace platform {

// A shared library loaded by its path, or by a bare file name from the running program's own
// folder; unloaded when the object is destroyed.
class DynamicLibrary {
 public:
  // Null when the library cannot be loaded.
  static std::unique_ptr<DynamicLibrary> load(const std::string& fileName);

  // Loads the window library, which counts as not loaded (null) when its toolkit could not
  // start here and would end the process.
  static std::unique_ptr<DynamicLibrary> loadWindowLibrary(const std::string& fileName);

  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Address of an export by its plain name; null when missing.
  void* symbol(const std::string& name) const;

 private:
  explicit DynamicLibrary(void* handle);
  void* handle_;
};

}  // namespace platform
