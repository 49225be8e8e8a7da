#include "service/service_log.h"

ServiceLog::ServiceLog(std::ostream* out) : out_(out) {}

void ServiceLog::write(const std::string& line) {
  if (out_ == nullptr) return;
  std::lock_guard lock(mutex_);
  *out_ << line << std::endl;
}
