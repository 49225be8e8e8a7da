#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The address families of X authority entries.
enum class X11AuthorityFamily : std::uint16_t {
  Internet = 0,
  Internet6 = 6,
  Local = 256,   // the address is the host name
  Wild = 65535,  // matches every address
};

// The MIT-MAGIC-COOKIE-1 that an X client presents to display `displayNumber` (decimal) reached
// at `address` of `family`: the data of the first such entry of the authority file that
// matches both, as the X client library picks it. Null when the file cannot be read or holds
// no such entry; the client then connects without credentials.
std::optional<std::string> findX11Cookie(const std::filesystem::path& authorityFile,
                                         X11AuthorityFamily family, const std::string& address,
                                         const std::string& displayNumber);

}  // namespace platform
