// revize-createdb <file>: creates an empty SQLite database revize (schema and seed rows).
// Refuses to touch an existing file and any option but --help; a failed run leaves no file behind.
#include "database/engine/SqliteFile.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

int createDatabase(const QString& target)
{
    QTextStream err(stderr);
    if (QFileInfo::exists(target)) {
        err << "revize-createdb: " << target << " already exists; nothing written\n";
        return 2;
    }
    // Built under a name of its own, then renamed: no half-made file at the target.
    QString why;
    const QString work = dbengine::newScratchFile(target, why);
    if (work.isEmpty()) {
        err << "revize-createdb: cannot create a file beside " << target << ": " << why << "\n";
        return 1;
    }
    const QString connection = QStringLiteral("revize-createdb");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(work);
        if (!db.open()) {
            err << "revize-createdb: cannot create " << work << ": " << db.lastError().text() << "\n";
        } else {
            try {
                schema::createSchema(db);
                ok = true;
            } catch (const RuntimeError& e) {
                err << "revize-createdb: " << e.description() << "\n";
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok) {
        QFile::remove(work);
        return 1;
    }
    if (!QFile::rename(work, target)) {
        err << "revize-createdb: cannot rename " << work << " to " << target << "\n";
        QFile::remove(work);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates an empty SQLite database revize (schema and seed rows)."));
    // Not addHelpOption(): it adds --help-all, which lists Qt's own options, none of which the tool takes.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database file to create (after -- when it "
                                                                        "begins with -)."));
    // An unknown option is refused, never taken for a file name.
    if (!parser.parse(app.arguments())) {
        QTextStream(stderr) << "revize-createdb: " << parser.errorText() << " Nothing written.\n";
        return 2;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() != 1 || parser.positionalArguments().first().isEmpty()) {
        QTextStream(stderr) << "usage: revize-createdb <database file>\n";
        return 2;
    }
    return createDatabase(QDir::cleanPath(QFileInfo(parser.positionalArguments().first()).absoluteFilePath()));
}
