#include "Database.h"

#include "SampleFormat.h"
#include "SqlConnection.h"
#include "SqlScript.h"
#include "SqlSupport.h"
#include "host/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

using kesta::host::Engine;
using kesta::host::RuntimeError;

namespace velkora::store {

namespace {

void requireDriver(const QString &driver, const QString &what)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw RuntimeError(
            QStringLiteral("The Qt SQL driver %1 for %2 is not installed "
                           "(available: %3).")
                .arg(driver, what, QSqlDatabase::drivers().join(QLatin1String(", "))));
}

// "postgresql://user:password@host:port/dbname?option=value&..." (also "postgres://").
// Every part is percent-decoded; the port defaults to 5432; query items become the
// driver's connect options.
void configurePostgres(QSqlDatabase &db, const QString &location)
{
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid())
        throw RuntimeError(QStringLiteral("The database location '%1' is not a valid URL: %2")
                               .arg(location, url.errorString()));
    QString dbName = url.path(QUrl::FullyDecoded);
    if (dbName.startsWith(QLatin1Char('/')))
        dbName.remove(0, 1);
    if (dbName.isEmpty() || dbName.contains(QLatin1Char('/')))
        throw RuntimeError(QStringLiteral("The database location '%1' names no database: write "
                                          "postgresql://user:password@host:port/dbname.")
                               .arg(url.toDisplayString(QUrl::RemovePassword)));
    const int port = url.port(5432);
    if (port <= 0 || port > 65535)
        throw RuntimeError(QStringLiteral("The database location '%1' has an invalid port.")
                               .arg(url.toDisplayString(QUrl::RemovePassword)));
    db.setDatabaseName(dbName);
    db.setHostName(url.host(QUrl::FullyDecoded));
    db.setPort(port);
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    QStringList options;
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first.contains(QLatin1Char(';')) || item.second.contains(QLatin1Char(';')))
            throw RuntimeError(
                QStringLiteral("The connection option '%1' may not contain ';'.").arg(item.first));
        options << item.first + QLatin1Char('=') + item.second;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

} // namespace

namespace {

// Where a database location leads: its kind, its Qt driver and, for SQLite, the file.
struct Location {
    enum class Kind { Sqlite, Postgres, Odbc } kind = Kind::Sqlite;
    QString driver;
    QString sqlitePath;
};

Location parseLocation(const QString &where)
{
    const QString scheme = where.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
        if (!where.mid(scheme.size()).startsWith(QLatin1String("://")))
            throw RuntimeError(QStringLiteral("The database location '%1' is malformed: write "
                                              "postgresql://user:password@host:port/dbname.")
                                   .arg(where));
        return {Location::Kind::Postgres, QStringLiteral("QPSQL"), {}};
    }
    if (scheme == QLatin1String("odbc") && where.contains(QLatin1Char(':'))) {
        if (where.mid(5).trimmed().isEmpty())
            throw RuntimeError(QStringLiteral("The database location 'odbc:' needs an ODBC "
                                              "connection string after the colon."));
        return {Location::Kind::Odbc, QStringLiteral("QODBC"), {}};
    }
    if (scheme == QLatin1String("sqlite") && where.contains(QLatin1Char(':'))) {
        const QString path = where.mid(7);
        if (path.trimmed().isEmpty())
            throw RuntimeError(
                QStringLiteral("The database location 'sqlite:' needs a file path."));
        return {Location::Kind::Sqlite, QStringLiteral("QSQLITE"), path};
    }
    if (where.contains(QLatin1String("://")))
        throw RuntimeError(QStringLiteral("The database location '%1' has an unknown scheme; "
                                          "use a file path, sqlite:PATH, postgresql://... or "
                                          "odbc:CONNECTION-STRING.")
                               .arg(where));
    return {Location::Kind::Sqlite, QStringLiteral("QSQLITE"), where};
}

// Sets the connection up for its location; only an SQLite file's folder is ever created.
void configure(QSqlDatabase &db, const Location &location, const QString &where)
{
    switch (location.kind) {
    case Location::Kind::Sqlite: {
        const QString &path = location.sqlitePath;
        const QFileInfo info(path);
        if (path != QLatin1String(":memory:") && !info.absoluteDir().exists() &&
            !QDir().mkpath(info.absolutePath()))
            throw RuntimeError(
                QStringLiteral("The folder of the database file '%1' cannot be created.")
                    .arg(path));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        break;
    }
    case Location::Kind::Postgres:
        configurePostgres(db, where);
        break;
    case Location::Kind::Odbc:
        db.setDatabaseName(where.mid(5).trimmed());
        break;
    }
}

// Opens the configured connection; the failure's text, empty when it opened. SQLite opens any
// file lazily: a file that is not a database shows at the first read.
QString openConfigured(QSqlDatabase &db, const Location &location)
{
    if (!db.open())
        return sqlErrorText(db.lastError());
    if (location.kind == Location::Kind::Sqlite) {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString failure = sqlErrorText(probe.lastError());
            probe.finish();
            db.close();
            return failure.isEmpty() ? QStringLiteral("unknown error") : failure;
        }
    }
    prepareSession(db);
    return {};
}

} // namespace

void openDatabase(const QString &connectionName, const QString &location)
{
    if (connectionName.isEmpty())
        throw RuntimeError(QStringLiteral("A database connection needs a name."));
    const QString where = location.trimmed();
    if (where.isEmpty())
        throw RuntimeError(QStringLiteral("The database location is empty."));
    if (QSqlDatabase::contains(connectionName)) {
        if (QSqlDatabase::database(connectionName, false).isOpen())
            throw RuntimeError(QStringLiteral("The database connection '%1' is already open.")
                                   .arg(connectionName));
        QSqlDatabase::removeDatabase(connectionName);
    }
    const Location parsed = parseLocation(where);
    requireDriver(parsed.driver, parsed.kind == Location::Kind::Postgres
                                     ? QStringLiteral("PostgreSQL")
                                 : parsed.kind == Location::Kind::Odbc ? QStringLiteral("ODBC")
                                                                       : QStringLiteral("SQLite"));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(parsed.driver, connectionName);
        try {
            configure(db, parsed, where);
            failure = openConfigured(db, parsed);
            if (failure.isNull() && !db.isOpen())
                failure = QStringLiteral("unknown error");
        } catch (const RuntimeError &error) {
            failure = error.description();
        }
    }
    if (!failure.isNull()) {
        QSqlDatabase::removeDatabase(connectionName);
        throw RuntimeError(QStringLiteral("The database '%1' could not be opened: %2")
                               .arg(displayLocation(where),
                                    failure.isEmpty() ? QStringLiteral("unknown error") : failure));
    }
}

QString displayLocation(const QString &location)
{
    if (location.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive))
        return QUrl(location).toDisplayString(QUrl::RemovePassword);
    if (location.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        static const QRegularExpression password(
            QStringLiteral("\\b(PWD|Password)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
            QRegularExpression::CaseInsensitiveOption);
        QString shown = location;
        return shown.replace(password, QStringLiteral("\\1=***"));
    }
    return location;
}

void closeDatabase(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool hasSchema(const QString &connectionName)
{
    return hasTable(openedDatabase(connectionName), QStringLiteral("Layout"));
}

void createSchema(const QString &connectionName)
{
    QSqlDatabase db = openedDatabase(connectionName);
    if (hasSchema(connectionName))
        throw RuntimeError(QStringLiteral("The database already has the table Layout: the schema "
                                          "is not created again, so that no data is touched."));
    const Engine engine = engineOf(db);
    const QString resource = schemaResource(engine);
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(QStringLiteral("The schema script %1 is missing from the services "
                                          "library.")
                               .arg(resource));
    const QStringList statements = splitSqlScript(QString::fromUtf8(file.readAll()));
    if (!db.transaction())
        throw RuntimeError(QStringLiteral("Could not begin the schema transaction: %1")
                               .arg(sqlErrorText(db.lastError())));
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            const QString text = sqlErrorText(query.lastError());
            query.finish();
            db.rollback();
            throw RuntimeError(QStringLiteral("Creating the schema failed at\n%1\n%2")
                                   .arg(statement.left(200), text));
        }
    }
    if (!db.commit())
        throw RuntimeError(
            QStringLiteral("Could not commit the schema: %1").arg(sqlErrorText(db.lastError())));
}

void seedSample(const QString &connectionName, const QString &sampleDir)
{
    openedDatabase(connectionName);
    storeSampleFormats(connectionName, sampleDir);
}

QString defaultDatabaseLocation()
{
    // The file belongs to Velkora whichever executable opens it, so the folder does not
    // depend on the application's name.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("Velkora/velkora.db"));
}

} // namespace velkora::store
