#pragma once

#include <memory>
#include <string>

#include "service/store/database.h"

// A connection to the database `url` names: "postgresql://..." or "postgres://...", or a libpq
// connection string ("host=... dbname=..."), for PostgreSQL; "sqlite:PATH" or a plain path for
// SQLite. Throws DatabaseError.
std::unique_ptr<Database> openDatabase(const std::string& url);
