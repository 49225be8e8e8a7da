/*
 * Reads each named variable before changing it and keeps its old state, absence included, so that
 * the destructor can put every one back through the same apply step.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Sets (or, for nullopt, removes) environment variables until the object goes away, then
// restores what was there before.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    for (const auto& [name, value] : changes) {
      const char* before = std::getenv(name.c_str());
      // The copy is made before apply runs, because setenv may invalidate the text getenv points
      // to. A nullopt records that the variable was unset, so restoring removes it again.
      saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
      apply(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) apply(name, value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};
