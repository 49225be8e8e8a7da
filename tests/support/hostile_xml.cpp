#include "tests/support/hostile_xml.h"

std::string withEntityBomb(const std::string& rootName, const std::string& body) {
  std::string type = "<!DOCTYPE " + rootName + " [\n<!ENTITY lol \"lol\">\n";
  for (int level = 2; level <= 9; ++level) {
    const std::string call =
        "&lol" + (level == 2 ? std::string() : std::to_string(level - 1)) + ";";
    std::string value;
    for (int i = 0; i < 10; ++i) value += call;
    type += "<!ENTITY lol" + std::to_string(level) + " \"" + value + "\">\n";
  }
  return type + "]>\n" + body;
}

std::string withExternalEntity(const std::string& rootName, const std::string& body) {
  return "<!DOCTYPE " + rootName + " [\n<!ENTITY own SYSTEM \"file:///etc/hostname\">\n]>\n" + body;
}

std::string nestedElements(int levels, const std::string& name) {
  std::string text;
  for (int level = 0; level < levels; ++level) text += "<" + name + ">";
  for (int level = 0; level < levels; ++level) text += "</" + name + ">";
  return text;
}
