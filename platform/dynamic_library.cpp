#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/display/window_toolkit.h"
#include "platform/program_folder.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& fileName) {
  // A bare file name names a library in the running program's folder, where the window library
  // ships. The loader's own search would take a library of that name from LD_LIBRARY_PATH or the
  // system's folders first, and finds none at all when a sanitizer's dlopen stands in between.
  void* handle = dlopen(besideTheRunningProgram(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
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
