#pragma once

#include <memory>
#include <string>

#include "service/store/database.h"

// A connection to the PostgreSQL database that `connection` names (a postgresql:// URL or a
// libpq connection string). Throws DatabaseError when it cannot be made.
std::unique_ptr<Database> openPostgresqlDatabase(const std::string& connection);
