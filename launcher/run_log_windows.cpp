#include "launcher/run_log_windows.h"

#include <fstream>
#include <sstream>
#include <vector>

RunLog::RunLog(const std::filesystem::path& file)
    : file_(file),
      log_(CreateFileW(file.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
      output_(makePipe(InheritedEnd::write)),
      error_(makePipe(InheritedEnd::write)) {
  outputCopy_ =
      std::thread(&RunLog::copy, this, output_.readEnd.get(), GetStdHandle(STD_OUTPUT_HANDLE));
  errorCopy_ =
      std::thread(&RunLog::copy, this, error_.readEnd.get(), GetStdHandle(STD_ERROR_HANDLE));
}

RunLog::~RunLog() {
  closeChildEnds();
  finish();
}

ChildHandles RunLog::childHandles() const {
  return {nullptr, output_.writeEnd.get(), error_.writeEnd.get()};
}

void RunLog::closeChildEnds() {
  output_.writeEnd.reset();
  error_.writeEnd.reset();
}

void RunLog::say(const std::string& line) {
  const std::string text = line + "\n";
  keep(text.data(), static_cast<DWORD>(text.size()), GetStdHandle(STD_ERROR_HANDLE));
}

void RunLog::finish() {
  if (outputCopy_.joinable()) outputCopy_.join();
  if (errorCopy_.joinable()) errorCopy_.join();
}

std::string RunLog::lastLines(std::size_t count) const {
  std::ifstream log(file_, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::ostringstream last;
  for (std::size_t at = lines.size() > count ? lines.size() - count : 0; at < lines.size(); ++at) {
    last << lines[at] << (at + 1 < lines.size() ? "\n" : "");
  }
  return last.str();
}

void RunLog::copy(HANDLE from, HANDLE to) {
  char bytes[4096];
  DWORD read = 0;
  while (ReadFile(from, bytes, sizeof(bytes), &read, nullptr) && read > 0) keep(bytes, read, to);
}

void RunLog::keep(const char* bytes, DWORD size, HANDLE to) {
  const std::lock_guard<std::mutex> lock(writing_);
  DWORD written = 0;
  if (to != nullptr && to != INVALID_HANDLE_VALUE) WriteFile(to, bytes, size, &written, nullptr);
  if (log_) WriteFile(log_.get(), bytes, size, &written, nullptr);
}
