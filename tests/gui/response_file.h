#pragma once

#include <QString>
#include <string>

#include "gui/tavlo_compatibility.h"
#include "tests/support/temporary_directory.h"

// A compatibility response written to its own temporary folder.
class ResponseFile {
 public:
  explicit ResponseFile(const std::string& content);

  const QString& path() const { return path_; }
  TavloCompatibility read() const { return TavloCompatibility(path_); }

 private:
  TemporaryDirectory directory_;
  QString path_;
};
