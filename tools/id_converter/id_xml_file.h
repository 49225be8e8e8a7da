#pragma once

#include <ostream>
#include <string>

#include "platform/id_database_reader.h"

// Writes `database` as an id file under `rootElementName`: one element per vendor, device and
// (PCI) subsystem, named by its lower-case id (subsystems by subsystem vendor then subsystem
// device, 8 digits), with the name in ISO-8859-1 in a `name` attribute. Returns false when
// the stream fails.
bool writeIdXml(const platform::IdDatabase& database, const std::string& rootElementName,
                std::ostream& out);
