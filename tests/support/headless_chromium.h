#pragma once

#include <sys/types.h>

#include <string>

#include <boost/filesystem/path.hpp>

#include "tests/support/temporary_directory.h"

// The system's chromium, headless, 1,366 pixels wide, driven through its DevTools protocol on a
// pipe (no port is opened): pages are loaded, typed into and clicked as a user would, with real
// input events. Under root it runs without its sandbox, as chromium requires there. Every wait
// is bounded; a step that does not finish in time throws std::runtime_error.
class HeadlessChromium {
 public:
  // Throws std::runtime_error when chromium is not installed or does not start.
  HeadlessChromium();
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Whether chromium is installed here.
  static bool available();

  // Loads `url` and waits until the page has loaded.
  void open(const std::string& url);
  // The value of the JavaScript `expression` in the page, as text (DevTools runs it, not the
  // page, so the pages' policy against scripts stays as it is).
  std::string evaluate(const std::string& expression);
  // Clicks the middle of the first element `selector` names, as a mouse would, and waits until
  // a page has loaded in its place.
  void clickAndWait(const std::string& selector);
  // Types `text` into the element with the focus, then Enter, and waits for the next page.
  void typeAndEnter(const std::string& selector, const std::string& text);
  // The current page's address.
  std::string location();
  // A picture of the whole page, as PNG, into `file`.
  void screenshot(const boost::filesystem::path& file);

 private:
  std::string call(const std::string& method, const std::string& parameters);
  void waitForNewPage(const std::string& before);

  TemporaryDirectory profile_;
  pid_t process_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  std::string pending_;
  std::string session_;
  int nextId_ = 1;
};
