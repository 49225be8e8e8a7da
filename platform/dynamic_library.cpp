#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/display/window_toolkit.h"

namespace platform {

namespace {

// A bare file name names a library in the running program's folder, where the window library
// ships. The loader's own search would take a library of that name from LD_LIBRARY_PATH or the
// system's folders first, and finds none at all when a sanitizer's dlopen stands in between.
std::string besideTheProgram(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  std::error_code unreadable;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  if (unreadable) return fileName;
  return (program.parent_path() / fileName).string();
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& fileName) {
  void* handle = dlopen(besideTheProgram(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::loadWindowLibrary(const std::string& fileName) {
  if (!windowToolkitCanStart()) return nullptr;
  return load(fileName);
}

DynamicLibrary::DynamicLibrary(void* handle) : handle_(handle) {}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }

}  // namespace platform
