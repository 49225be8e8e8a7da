#pragma once

#include <string>

// XML documents made to hurt their readers.

// A document type whose entity "lol9" would expand to a thousand million bytes (the entity
// bomb), then `body`, which may call it.
std::string withEntityBomb(const std::string& rootName, const std::string& body);

// A document type whose entity "own" stands for the file /etc/hostname, then `body`, which
// may call it.
std::string withExternalEntity(const std::string& rootName, const std::string& body);

// `levels` elements named `name`, each inside the one before.
std::string nestedElements(int levels, const std::string& name = "a");
