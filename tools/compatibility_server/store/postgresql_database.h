#pragma once

#include <memory>
#include <string>

#include "tools/compatibility_server/store/database.h"

// A connection to the PostgreSQL database that `connection` names (a postgresql:// URL or a
// libpq connection string). Throws DatabaseError when it cannot be made.
std::unique_ptr<Database> openPostgresqlDatabase(const std::string& connection);
