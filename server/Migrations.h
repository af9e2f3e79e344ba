#pragma once
// The schema's migrations, in each engine's words: entry i moves a database
// from version i to i + 1. Both engines have the same versions, tables, keys
// and constraints; PostgreSQL says BIGINT for SQLite's whole numbers and
// identity columns for AUTOINCREMENT.

#include <span>
#include <string_view>

#include "server/SqlConnection.h"

namespace server {

std::span<const std::string_view> SchemaMigrations(SqlEngine engine);

// PostgreSQL: the statement that makes instances take turns at the schema,
// and the tables made before the migrations (the version's, the token key's).
extern const std::string_view kPostgresSchemaLock;
extern const std::string_view kPostgresBookkeeping;

}  // namespace server
