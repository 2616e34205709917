#pragma once

#include <QString>

namespace velkora::store {

// The name of the Qt SQL connection that the services library serves as Connection().
inline constexpr const char *DefaultConnectionName = "velkora";

// Opens (adds) a named Qt SQL connection for a database location:
// - a file path or "sqlite:PATH": an SQLite file (created when missing),
// - "postgresql://user:password@host:port/dbname",
// - "odbc:" followed by an ODBC connection string: SQL Server through FreeTDS, or PostgreSQL
//   through its own ODBC driver (the engine is the one the driver names).
// Raises kesta::host::RuntimeError with a clear text when the location is malformed or the
// database cannot be opened.
void openDatabase(const QString &connectionName, const QString &location);
void closeDatabase(const QString &connectionName);
// The location as it may be shown to a user: passwords left out.
QString displayLocation(const QString &location);

// Whether the connection's database already has the Layout table.
bool hasSchema(const QString &connectionName);
// Runs the engine's schema script (db/sqlite.sql, db/postgresql.sql or db/sqlserver.sql).
void createSchema(const QString &connectionName);
// Stores the sample load format(s) and writes their matching sample file(s) into sampleDir.
void seedSample(const QString &connectionName, const QString &sampleDir);

// The default location: an SQLite file in the user's data folder.
QString defaultDatabaseLocation();

} // namespace velkora::store
