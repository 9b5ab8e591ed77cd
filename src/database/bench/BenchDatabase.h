#pragma once
#include "database/engine/Connection.h"
#include "database/schema/Schema.h"
#include "database/schema/WriteGuard.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <type_traits>

// What every benchmark shares, windows or not: its database, made and filled, its memory
// figures and its start. DB is an embedded file or pg:HOST:PORT:USER:DATABASE (an existing,
// empty database for --create).
namespace benchdatabase {

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(QString::fromLatin1(status.readAll()));
    return found.hasMatch() ? found.captured(1).toLongLong() : -1;
}

// An embedded database file opened as the connection "bench", set up as the program sets up its own.
inline QSqlDatabase openEmbedded(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(file);
    if (!db.open())
        throw RuntimeError(1, db.lastError().text());
    if (const QSqlError prepared = dbengine::prepareSqliteConnection(db); prepared.isValid())
        throw RuntimeError(1, prepared.text());
    return db;
}

// A benchmark's database as "bench": a file as openEmbedded opens it, or pg:HOST:PORT:USER:DATABASE.
inline QSqlDatabase openTarget(const QString& target)
{
    if (!target.startsWith(QLatin1String("pg:")))
        return openEmbedded(target);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    const QStringList parts = target.mid(3).split(QLatin1Char(':'));
    db.setHostName(parts.value(0));
    db.setPort(parts.value(1).toInt());
    db.setUserName(parts.value(2));
    db.setDatabaseName(parts.value(3));
    if (!db.open())
        throw RuntimeError(1, db.lastError().text());
    if (const QSqlError declared = schema::declareSchemaVersion(db); declared.isValid())
        throw RuntimeError(1, declared.text());
    return db;
}

// A benchmark's database as the catalogue opens it: a file, or pg:HOST:PORT:USER:DATABASE.
inline dbengine::ConnectionSettings catalogueSettings(const QString& target)
{
    dbengine::ConnectionSettings settings;
    if (!target.startsWith(QLatin1String("pg:"))) {
        settings.serverName = QStringLiteral("(local)");
        settings.embeddedFile = target;
        return settings;
    }
    const QStringList parts = target.mid(3).split(QLatin1Char(':'));
    settings.serverName = parts.value(0) + QLatin1Char(':') + parts.value(1);
    settings.userName = parts.value(2);
    settings.database = parts.value(3);
    return settings;
}

// A prepared statement for a benchmark's fill.
inline QSqlQuery prepared(QSqlDatabase& db, const char* sql)
{
    QSqlQuery q(db);
    if (!q.prepare(QString::fromUtf8(sql)))
        throw RuntimeError(1, q.lastError().text());
    return q;
}

// Binds values in order to a prepared statement and runs it.
inline void runBound(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw RuntimeError(1, q.lastError().text());
}

// The server's identity counters continue after the ids the fill wrote, so that the program can
// add rows; the file's counters follow the ids written by themselves.
inline void continueIdentities(QSqlDatabase& db)
{
    if (!dbengine::isPostgres(db))
        return;
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("SELECT format('public.%I', c.relname), quote_ident(a.attname), "
                                     "pg_get_serial_sequence(format('public.%I', c.relname), a.attname) "
                                     "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                     "WHERE c.relnamespace = 'public'::regnamespace AND a.attidentity <> '' "
                                     "AND NOT a.attisdropped")))
        throw RuntimeError(1, columns.lastError().text());
    while (columns.next()) {
        QSqlQuery next(db);
        next.prepare(QStringLiteral("SELECT setval(CAST(? AS regclass), top) FROM (SELECT max(%1) AS top FROM %2) AS highest "
                                    "WHERE top IS NOT NULL")
                         .arg(columns.value(1).toString(), columns.value(0).toString()));
        runBound(next, {columns.value(2)});
    }
}

// Creates the schema in a new benchmark database and writes its rows in one transaction.
inline void fill(QSqlDatabase& db, const std::function<void()>& rows)
{
    schema::createSchema(db);
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    rows();
    continueIdentities(db);
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

// Prints a measurement's median and longest of its repeated times.
inline void report(QTextStream& out, const char* what, QList<double> times)
{
    std::sort(times.begin(), times.end());
    out << what << ": median " << times.at(times.size() / 2) << " ms, max " << times.last() << " ms\n";
}

// The start every benchmark shares: an offscreen application of App with the Czech settings;
// body's exit code is returned, a failure it throws is printed and gives 1.
// A benchmark without windows starts a QCoreApplication, which keeps its memory figures lean.
template <class App>
int start(int argc, char** argv, const std::type_identity_t<std::function<int(App&, QTextStream&)>>& body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    czech::applyRegionalSettings();
    QTextStream out(stdout);
    try {
        return body(app, out);
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
}

}  // namespace benchdatabase
