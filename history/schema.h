#pragma once

// The history's tables and their versions. Each version is a migration
// applied once, in order, inside one writer's transaction, and recorded in
// schema_migrations; a database made by a newer program (a version this one
// does not know) is refused rather than written with the wrong idea of it.
//
// Every indexed row names the source file it came from (`sources`: its path
// under the data folder and the fingerprint of its first line, record or
// contents) and where in it (`line_offset`), and that pair is unique: a sync
// that meets a row again, or two syncs at once, add it once.

#include "history/database.h"

namespace history {

// The version this program writes.
inline constexpr int kSchemaVersion = 2;

// The version the database is at; 0 for a new one.
int schemaVersion(Database& db);

// Brings the database up to `target` (kSchemaVersion unless a test stops
// earlier). Throws DatabaseError, also for a database newer than this
// program.
void migrate(Database& db, int target = kSchemaVersion);

// Opens and migrates: what every user of the history calls.
std::unique_ptr<Database> openHistory(const DatabaseLocation& location, OpenMode mode);

}  // namespace history
