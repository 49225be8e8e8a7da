#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A handle that is closed when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release();
  void reset();

 private:
  HANDLE handle_ = nullptr;
};

// A pipe whose one end a child inherits; the other stays with the launcher alone.
struct Pipe {
  OwnedHandle readEnd;
  OwnedHandle writeEnd;
};
enum class InheritedEnd { read, write };
Pipe makePipe(InheritedEnd inherited);

// The job that every child of a run belongs to: when the launcher ends, however it ends, the
// system closes the job and ends them with it.
OwnedHandle makeKillOnCloseJob();

// The standard handles a child gets; null ones are the launcher's own.
struct ChildHandles {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

// Starts `program` with `arguments` (quoted as the C runtime splits them) inside `job`; nullopt
// when the system refuses.
std::optional<OwnedHandle> startChild(HANDLE job, const std::filesystem::path& program,
                                      const std::vector<std::wstring>& arguments,
                                      const ChildHandles& handles = {});

// The exit status of a child once it has ended.
int waitForExit(HANDLE process);

// UTF-8 from and to the system's UTF-16.
std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);
