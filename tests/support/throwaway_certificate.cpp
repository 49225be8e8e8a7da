#include "tests/support/throwaway_certificate.h"

#include <stdexcept>

#include "tests/support/run_program.h"

ThrowawayCertificate::ThrowawayCertificate(const boost::filesystem::path& folder)
    : certificate(folder / "certificate.pem"), key(folder / "key.pem") {
  const ProgramResult made =
      runProgram("/usr/bin/openssl",
                 {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                  key.string(), "-out", certificate.string()},
                 folder);
  if (made.exitStatus != 0) throw std::runtime_error("openssl req failed: " + made.err);
}
