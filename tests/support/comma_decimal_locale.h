#pragma once

#include <clocale>
#include <string>

#include <gtest/gtest.h>

// Switches the C library to a locale that writes "3,20" for 3.2, as the window's toolkit does
// for a German user, until the object goes away. scripts/bootstrap generates the locale.
class CommaDecimalLocale {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";

  CommaDecimalLocale() : before_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, kName) != nullptr;
    EXPECT_TRUE(active_) << kName << " is not generated on this machine";
  }
  ~CommaDecimalLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string before_;
  bool active_ = false;
};
