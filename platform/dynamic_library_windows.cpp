#include <windows.h>

#include "platform/dynamic_library.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& fileName) {
  // The running program's folder and the system's, for the library and the DLLs it needs: the
  // default search order would also take a library of that name from the working folder or
  // PATH, where anyone who can leave a file gets their code run in this process.
  HMODULE handle =
      LoadLibraryExA(fileName.c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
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
