/*
 * Builds a three-part version text from a file's version resource.
 */
#include "inspection/program_version.h"

#include <sstream>

#include "inspection/file_version_info.h"

bool readProgramVersion(std::string& version, const std::wstring& fileName) {
  version.clear();
  CFileVersionInfo info;
  if (!info.load(fileName)) return false;
  // Words 0x00030001, 0x00030002 and 0x00050007 give 3, 2 and 5, so "3.2.5".
  const unsigned major = info.fixedInfo().dwProductVersionMS >> 16;
  const unsigned minor = info.fixedInfo().dwFileVersionMS & 0xFFFF;
  const unsigned build = info.fixedInfo().dwFileVersionLS >> 16;
  info.reset();
  std::ostringstream text;
  text << major << '.' << minor << '.' << build;
  version = text.str();
  return true;
}
