#include "AppOptions.h"

#include "services/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace velkora::app {

QString AppOptions::signedInUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("VELKORA") : user;
}

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Velkora: the host application of the \"Formatos de carga\" screen (KESTA)."));
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("The database: an SQLite file path (default: %1), "
                                     "postgresql://user:password@host:port/dbname, or odbc: "
                                     "followed by an ODBC connection string (SQL Server through "
                                     "FreeTDS). Also read from VELKORA_DATABASE.")
                          .arg(services::defaultDatabaseLocation()),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("operator"),
                      QStringLiteral("The operator code written into the audit columns "
                                     "(default: the signed-in user). Also read from "
                                     "VELKORA_OPERATOR."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("init"),
                      QStringLiteral("Create the tables and the sample load format when the "
                                     "database has none yet (SQLite files get them anyway).")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Show this help.")});
}

} // namespace

AppOptions AppOptions::parse(const QStringList &arguments)
{
    AppOptions options;
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return options;
    }
    options.help = parser.isSet(QStringLiteral("help"));
    options.initialise = parser.isSet(QStringLiteral("init"));

    options.database = parser.value(QStringLiteral("database"));
    if (options.database.isEmpty())
        options.database = qEnvironmentVariable("VELKORA_DATABASE");
    if (options.database.isEmpty())
        options.database = services::defaultDatabaseLocation();

    options.operatorCode = parser.value(QStringLiteral("operator"));
    if (options.operatorCode.isEmpty())
        options.operatorCode = qEnvironmentVariable("VELKORA_OPERATOR");
    if (options.operatorCode.isEmpty())
        options.operatorCode = signedInUser();
    return options;
}

QString AppOptions::helpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

} // namespace velkora::app
