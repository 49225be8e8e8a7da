#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/program_folder.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& fileName) {
  // By its full path beside the program, so that the system's search order cannot put a library
  // of the same name from another folder in its place; that folder is searched for what the
  // library needs in turn.
  HMODULE handle = LoadLibraryExA(besideTheRunningProgram(fileName).c_str(), nullptr,
                                  LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

// The window library's toolkit is the system's own here and always starts.
std::unique_ptr<DynamicLibrary> DynamicLibrary::loadWindowLibrary(const std::string& fileName) {
  return load(fileName);
}

DynamicLibrary::DynamicLibrary(void* handle) : handle_(handle) {}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::symbol(const std::string& name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

}  // namespace platform
