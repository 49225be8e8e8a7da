#pragma once

#include <filesystem>
#include <memory>

#include "service/store/database.h"

// The SQLite file at `file`, created when missing, in write-ahead mode with every commit on disk
// before it returns. Throws DatabaseError when it cannot be opened.
std::unique_ptr<Database> openSqliteDatabase(const std::filesystem::path& file);
