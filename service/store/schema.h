#pragma once

#include "service/store/database.h"

// The schema version this service writes.
int currentSchemaVersion();

// Brings `database` to the current schema, one migration after another, each in a transaction
// of its own. Throws DatabaseError, also for a database whose schema is newer than this service.
void migrateSchema(Database& database);
