#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

// A PostgreSQL server of the system's postgresql package, made with initdb in a temporary folder
// and listening only on a socket there; under root it runs as the user "nobody", as the server
// refuses root. Stopped and removed when the object goes away.
class TemporaryPostgresql {
 public:
  // The running server, started on first use and shared by the tests of one program; nullptr
  // when it cannot run here, with the reason in `whyNot`.
  static TemporaryPostgresql* shared(std::string& whyNot);

  TemporaryPostgresql();  // throws std::runtime_error with the reason
  ~TemporaryPostgresql();
  TemporaryPostgresql(const TemporaryPostgresql&) = delete;
  TemporaryPostgresql& operator=(const TemporaryPostgresql&) = delete;

  // A new, empty database; its libpq connection string.
  std::string freshDatabase();
  // Stops the server (its databases stay) and starts it again.
  void stop();
  void start();

 private:
  std::string binary(const std::string& name) const;
  void run(const std::string& program, const std::vector<std::string>& arguments) const;

  std::string binaries_;
  TemporaryDirectory folder_;
  int databases_ = 0;
};
