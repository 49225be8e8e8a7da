#pragma once

#include <boost/filesystem/path.hpp>

// A self-signed certificate for 127.0.0.1 (also in its subjectAltName) and its key, made by the
// system's openssl in `folder` for one test run: no key lives in the repository.
struct ThrowawayCertificate {
  boost::filesystem::path certificate;  // PEM
  boost::filesystem::path key;          // PEM, unencrypted

  // Throws std::runtime_error with openssl's output when it cannot be made.
  explicit ThrowawayCertificate(const boost::filesystem::path& folder);
};
