#include "AppOptions.h"

#include "store/Database.h"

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
                          .arg(store::defaultDatabaseLocation()),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("operator"),
                      QStringLiteral("The operator code written into the audit columns "
                                     "(default: the signed-in user). Also read from "
                                     "VELKORA_OPERATOR."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("init"),
                      QStringLiteral("Create the tables and the sample load format when the "
                                     "database has none yet (SQLite files get them anyway).")});
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("With test or propose: print the result as one JSON "
                                     "object.")});
    parser.addOption({QStringLiteral("key"),
                      QStringLiteral("With propose and --save: the key (at most 4 characters; "
                                     "a number is written as the screen writes it, 42 as "
                                     "0042) under which the proposal is stored."),
                      QStringLiteral("KEY")});
    parser.addOption({QStringLiteral("save"),
                      QStringLiteral("With propose and --key: store the proposal in the "
                                     "database as a new load format; refused when the key "
                                     "exists already.")});
    parser.addOption({QStringLiteral("csv"),
                      QStringLiteral("With export: write one CSV file per line type of the "
                                     "converted values into the folder DIR."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("jsonl"),
                      QStringLiteral("With export: print one JSON object per line of the file "
                                     "(line, line type, values, errors).")});
    parser.addOption({QStringLiteral("upgrade"),
                      QStringLiteral("Add to the database what this version of Velkora needs and "
                                     "an older one did not make (the table of rules, "
                                     "Layout_Regla); nothing else is changed.")});
    parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")},
                      QStringLiteral("Show the version of Velkora.")});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("Without a command Velkora opens the screen. Commands, run without a "
                       "window: \"test KEY [FILE]\" tests the load format KEY on FILE (default: "
                       "the format's own file) and prints the result (exit code 0: every line "
                       "has one line type and no field error; 1: the file has errors; 2: the test "
                       "could not run); \"script KEY\" prints the SQL script that recreates the "
                       "load format KEY; \"propose FILE\" prints a load format proposed from "
                       "FILE (its line types and fields), and with --key KEY --save stores it "
                       "as a new load format (exit code 0: proposed, and saved; 2: the file "
                       "could not be read or the database failed; 3: the key is not valid or "
                       "exists already, nothing is saved); \"export KEY [FILE]\" writes the "
                       "test's reading of FILE (default: the format's own file) with --csv DIR "
                       "as one CSV file per line type, or with --jsonl as one JSON object per "
                       "line on the standard output (exit code 0: written; 2: it could not be)."),
        QStringLiteral("[test KEY [FILE] [--json] | script KEY | propose FILE [--json] "
                       "[--key KEY --save] | export KEY [FILE] (--csv DIR | --jsonl)]"));
}

// The command and its arguments; false, with the error set, when they are not one of the
// commands as written.
bool readCommand(const QCommandLineParser &parser, AppOptions &options)
{
    using Command = AppOptions::Command;
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return true;
    const QString command = positional.first();
    if (command == QLatin1String("test") && positional.size() >= 2 && positional.size() <= 3) {
        options.command = Command::Test;
        options.key = positional.at(1);
        options.file = positional.value(2);
    } else if (command == QLatin1String("script") && positional.size() == 2) {
        options.command = Command::Script;
        options.key = positional.at(1);
    } else if (command == QLatin1String("propose") && positional.size() == 2) {
        options.command = Command::Propose;
        options.file = positional.at(1);
        options.key = parser.value(QStringLiteral("key"));
    } else if (command == QLatin1String("export") && positional.size() >= 2 &&
               positional.size() <= 3) {
        options.command = Command::Export;
        options.key = positional.at(1);
        options.file = positional.value(2);
        options.csvDir = parser.value(QStringLiteral("csv"));
        options.jsonl = parser.isSet(QStringLiteral("jsonl"));
        if (options.csvDir.isEmpty() == !options.jsonl) {
            options.error = QStringLiteral("Write: velkora export KEY [FILE] --csv DIR, or "
                                           "velkora export KEY [FILE] --jsonl");
            return false;
        }
    } else if (command == QLatin1String("export")) {
        options.error = QStringLiteral("Write: velkora export KEY [FILE] --csv DIR, or "
                                       "velkora export KEY [FILE] --jsonl");
        return false;
    } else if (command == QLatin1String("test")) {
        options.error = QStringLiteral("Write: velkora test KEY [FILE] [--json]");
        return false;
    } else if (command == QLatin1String("script")) {
        options.error = QStringLiteral("Write: velkora script KEY");
        return false;
    } else if (command == QLatin1String("propose")) {
        options.error = QStringLiteral("Write: velkora propose FILE [--json] [--key KEY --save]");
        return false;
    } else {
        options.error = QStringLiteral("Unexpected argument: %1").arg(command);
        return false;
    }
    return true;
}

// The options that go only with some command, or with each other; false, with the error set,
// when they are given otherwise.
bool checkCombinations(const QCommandLineParser &parser, AppOptions &options)
{
    using Command = AppOptions::Command;
    const bool keyGiven = parser.isSet(QStringLiteral("key"));
    if ((parser.isSet(QStringLiteral("csv")) || parser.isSet(QStringLiteral("jsonl"))) &&
        options.command != Command::Export) {
        options.error = QStringLiteral("--csv and --jsonl go with the export command.");
        return false;
    }
    if (parser.isSet(QStringLiteral("upgrade"))) {
        if (options.command != Command::Screen) {
            options.error = QStringLiteral("--upgrade goes alone: velkora --database LOCATION "
                                           "--upgrade");
            return false;
        }
        options.command = Command::Upgrade;
    }
    if (options.json && options.command != Command::Test && options.command != Command::Propose) {
        options.error = QStringLiteral("--json goes with the test command or the propose command.");
        return false;
    }
    if ((options.save || keyGiven) && options.command != Command::Propose) {
        options.error = QStringLiteral("--key and --save go with the propose command.");
        return false;
    }
    if (options.save != keyGiven) {
        options.error = QStringLiteral("--key and --save go together: velkora propose FILE "
                                       "--key KEY --save");
        return false;
    }
    return true;
}

} // namespace

AppOptions AppOptions::parse(const QStringList &arguments)
{
    AppOptions options;
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        options.unknownOptions = parser.unknownOptionNames();
        return options;
    }
    options.json = parser.isSet(QStringLiteral("json"));
    options.save = parser.isSet(QStringLiteral("save"));
    if (!readCommand(parser, options) || !checkCombinations(parser, options))
        return options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    options.initialise = parser.isSet(QStringLiteral("init"));

    options.database = parser.value(QStringLiteral("database"));
    if (options.database.isEmpty())
        options.database = qEnvironmentVariable("VELKORA_DATABASE");
    if (options.database.isEmpty())
        options.database = store::defaultDatabaseLocation();

    options.operatorCode = parser.value(QStringLiteral("operator"));
    if (options.operatorCode.isEmpty())
        options.operatorCode = qEnvironmentVariable("VELKORA_OPERATOR");
    if (options.operatorCode.isEmpty())
        options.operatorCode = signedInUser();
    return options;
}

bool AppOptions::opensScreen() const
{
    return command == Command::Screen && !help && !version && error.isEmpty();
}

QString AppOptions::helpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

QString AppOptions::versionText()
{
    return QStringLiteral("velkora %1\n").arg(QStringLiteral(VELKORA_VERSION));
}

} // namespace velkora::app
