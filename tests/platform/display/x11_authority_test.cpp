#include "platform/display/x11_authority.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"
#include "tests/support/x_authority_entry.h"

namespace {

using platform::X11AuthorityFamily;

constexpr std::uint16_t kLocal = 256;
constexpr std::uint16_t kInternet = 0;
constexpr std::uint16_t kWild = 65535;
const std::string kLoopback("\x7f\0\0\x01", 4);
const std::string kRemote("\xc0\xa8\x01\x07", 4);

TEST(X11Authority, FindsTheCookieTheXClientLibraryWouldSend) {
  struct Case {
    const char* name;
    std::string file;
    X11AuthorityFamily family;
    std::string address;
    const char* displayNumber;
    std::optional<std::string> expected;
  };
  const std::string otherHost = xAuthorityEntry(kLocal, "otherhost", "3", kMitMagicCookie, "other");
  const std::string thisHost = xAuthorityEntry(kLocal, "thishost", "3", kMitMagicCookie, "local");
  const Case cases[] = {
      {"local entry for the host and display", otherHost + thisHost, X11AuthorityFamily::Local,
       "thishost", "3", "local"},
      {"another display of the host", thisHost, X11AuthorityFamily::Local, "thishost", "4",
       std::nullopt},
      {"entry without a display number",
       xAuthorityEntry(kLocal, "thishost", "", kMitMagicCookie, "any"), X11AuthorityFamily::Local,
       "thishost", "9", "any"},
      {"internet entry by address",
       xAuthorityEntry(kInternet, kRemote, "0", kMitMagicCookie, "net"),
       X11AuthorityFamily::Internet, kRemote, "0", "net"},
      {"same address bytes of another family",
       xAuthorityEntry(kInternet, kLoopback, "0", kMitMagicCookie, "net"),
       X11AuthorityFamily::Internet6, kLoopback, "0", std::nullopt},
      {"wild entry serves every address", xAuthorityEntry(kWild, "", "", kMitMagicCookie, "wild"),
       X11AuthorityFamily::Internet, kRemote, "12", "wild"},
      {"other credential kinds are passed over",
       xAuthorityEntry(kLocal, "thishost", "3", "XDM-AUTHORIZATION-1", "xdm") + thisHost,
       X11AuthorityFamily::Local, "thishost", "3", "local"},
      {"the first matching entry wins",
       thisHost + xAuthorityEntry(kWild, "", "", kMitMagicCookie, "wild"),
       X11AuthorityFamily::Local, "thishost", "3", "local"},
      {"an entry cut short ends the file", thisHost.substr(0, thisHost.size() - 1),
       X11AuthorityFamily::Local, "thishost", "3", std::nullopt},
      {"empty file", "", X11AuthorityFamily::Local, "thishost", "3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const auto file = folder.writeFile("Xauthority", c.file);
    EXPECT_EQ(platform::findX11Cookie(file.string(), c.family, c.address, c.displayNumber),
              c.expected);
  }
}

TEST(X11Authority, MissingFileHoldsNoCookie) {
  TemporaryDirectory folder;
  EXPECT_EQ(platform::findX11Cookie((folder.path() / "absent").string(), X11AuthorityFamily::Local,
                                    "thishost", "0"),
            std::nullopt);
  EXPECT_EQ(platform::findX11Cookie("", X11AuthorityFamily::Local, "thishost", "0"), std::nullopt);
}

}  // namespace
