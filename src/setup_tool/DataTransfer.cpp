#include "DataTransfer.h"

#include "KalmisetModule.h"
#include "ServerDatabase.h"

#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/backup/HeldValues.h"
#include "database/engine/Connection.h"
#include "database/engine/IdCounters.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/Upgrade.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"
#include "platform/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace kalmiset {

namespace {

const QString kSource = QStringLiteral("Kalmiset.PrevodDat");
const QString kEmbeddedConnection = QStringLiteral("kalmiset_transfer_file");
const QString kServerConnection = QStringLiteral("kalmiset_transfer_server");
const QString kTitleText = QStringLiteral("Převod dat");

const QString kNewFileConnection = QStringLiteral("kalmiset_transfer_new_file");

struct TransferConnections {
    ~TransferConnections()
    {
        dbengine::closeConnection(kEmbeddedConnection);
        dbengine::closeConnection(kServerConnection);
    }
};

// A file made by this transfer goes again unless the transfer completed; declared before the
// connections, so that they are closed first.
struct CreatedFile {
    QString path;
    bool keep = false;
    ~CreatedFile()
    {
        if (!path.isEmpty() && !keep)
            dbengine::removeSqliteFile(path);
    }
};

// A new database file with the current schema and seed rows, made under a work name and then
// renamed, so that no half-made file stands at path.
void createDatabaseFile(const QString& path)
{
    const QString work = path + QStringLiteral(".part");
    dbengine::removeSqliteFile(work);
    CreatedFile made{work};
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AttachRefused(QStringLiteral("Složku %1 pro soubor databáze nelze vytvořit.").arg(QFileInfo(path).absolutePath()));
    {
        ConnectionGuard guard{kNewFileConnection};
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kNewFileConnection);
        db.setDatabaseName(work);
        if (!db.open())
            throw AttachRefused(
                QStringLiteral("Soubor databáze %1 nelze vytvořit: %2").arg(path, dbengine::errorText(db.lastError())));
        schema::createSchema(db);
    }
    if (!QFile::rename(work, path))
        throw AttachRefused(QStringLiteral("Soubor databáze %1 nelze vytvořit.").arg(path));
    made.keep = true;
}

// What "PREVOD ZPET" needs of the file, told where the file cannot take the data.
QString fileNeededText(const QString& path)
{
    return QStringLiteral("Data ze serveru lze převést jen do souboru databáze programu Revize, ve kterém nejsou žádní "
                          "provozovatelé. Když soubor %1 neexistuje, program ho vytvoří.")
        .arg(path);
}

// The embedded file that receives the server's data: made when it is missing.
QSqlDatabase openTargetFile(const dbengine::ConnectionSettings& settings, CreatedFile& created)
{
    const QString path = settings.embeddedFile;
    if (path.isEmpty())
        throw AttachRefused(QStringLiteral("V souboru Revize.ini není v klíči Soubory/Databaze zadán soubor databáze."));
    if (dbengine::isNonRegularFile(path))
        throw AttachRefused(dbengine::nonRegularFileMessage(path));
    if (!QFileInfo::exists(path)) {
        createDatabaseFile(path);
        created.path = path;
    }
    try {
        return dbengine::openConnection(kEmbeddedConnection, settings, true);
    } catch (const RuntimeError& e) {
        throw AttachRefused(e.description() + QLatin1Char('\n') + fileNeededText(path));
    }
}

QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return dbengine::runPrepared(db, sql, values, kSource);
}

qint64 rowCount(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT count(*) FROM ") + quoted(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Our tables in the order the schema creates them (parents before children); the marker stays.
QStringList tablesInOrder(schema::Engine engine)
{
    static const QRegularExpression kCreate(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& statement : schema::schemaStatements(engine)) {
        const QRegularExpressionMatch m = kCreate.match(statement);
        if (m.hasMatch() && m.captured(1).compare(QLatin1String("schema_info"), Qt::CaseInsensitive) != 0)
            tables << m.captured(1).remove(QLatin1Char('"'));
    }
    return tables;
}

// Column list for reading: dates and moments of a server as their ISO text, as the file keeps them.
QString selectList(const QSqlRecord& columns, bool fromServer)
{
    QStringList items;
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField f = columns.field(i);
        const int type = f.metaType().id();
        const bool moment = type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
        items << (fromServer && moment ? quoted(f.name()) + QStringLiteral("::text") : quoted(f.name()));
    }
    return items.join(QStringLiteral(", "));
}

void copyTable(const QSqlDatabase& source, QSqlDatabase& target, const QString& table)
{
    const QSqlRecord columns = source.record(table);
    if (columns.isEmpty())
        throw RuntimeError(schema::kSchemaError, QStringLiteral("Zdrojová databáze nemá tabulku %1.").arg(table), kSource);
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names << quoted(columns.fieldName(i));
    const QString order = columns.contains(QStringLiteral("id")) ? QStringLiteral(" ORDER BY \"id\"") : QString();
    QSqlQuery read = run(source, QStringLiteral("SELECT ") + selectList(columns, dbengine::isPostgres(source))
                                     + QStringLiteral(" FROM ") + quoted(table) + order);
    QSqlQuery write(target);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table), names.join(QStringLiteral(", ")),
                                    QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (!write.prepare(insert))
        throw dbengine::SqlFailure(write.lastError(), target, kSource);
    while (read.next()) {
        for (int i = 0; i < names.size(); ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throw dbengine::SqlFailure(write.lastError(), target, kSource);
    }
}

// Why the program cannot continue one of the source's counters (counterProgramCannotHold), empty
// when it can: the target's server would refuse it in its own words, after rows were written.
QString unfitSourceCounter(const QSqlDatabase& source)
{
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion())) {
        const QString why = backup::counterProgramCannotHold(
            dbengine::counterColumn(source, key, kSource), key.table, dbengine::lastIdHandedOut(source, key, kSource),
            dbengine::highestId(source, key, std::numeric_limits<qint64>::max(), kSource));
        if (!why.isEmpty())
            return why;
    }
    return {};
}

// What the target's counters had given out before its rows are replaced (dbengine::lastIdGivenOut).
QMap<QString, qint64> givenOutByTarget(const QSqlDatabase& target)
{
    QMap<QString, qint64> givenOut;
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion()))
        givenOut.insert(key.table, dbengine::lastIdGivenOut(target, key, kSource));
    return givenOut;
}

// The target's counter of table, when it has one, goes on after the source's own, the highest
// copied id and what the target had given out: photo files are named by their row's id, and
// rows deleted at the source left theirs.
void continueIdsAfterCopied(const QSqlDatabase& source, const QSqlDatabase& target, const QString& table,
                            const QMap<QString, qint64>& targetGivenOut)
{
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion())) {
        if (key.table != table)
            continue;
        const qint64 lastId = dbengine::lastIdAfterRowsCameIn(
            dbengine::lastIdHandedOut(source, key, kSource),
            dbengine::highestId(target, key, std::numeric_limits<qint64>::max(), kSource), targetGivenOut.value(table));
        dbengine::handOutAfter(target, key, lastId, kSource);
    }
}

void beginWriting(QSqlDatabase& db)
{
    if (dbengine::isPostgres(db)) {
        if (!db.transaction())
            throw dbengine::SqlFailure(db.lastError(), db, kSource);
        return;
    }
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

void checkSameVersion(const QSqlDatabase& source, int to)
{
    const int from = schema::storedSchemaVersion(source);
    if (from != to || from != schema::schemaVersion())
        throw AttachRefused(QStringLiteral("Databáze mají různé verze (zdrojová %1, cílová %2, program %3).")
                                .arg(from).arg(to).arg(schema::schemaVersion()));
}

dbengine::ConnectionSettings configured(bool server)
{
    const QString ini = iniPath();
    dbengine::ConnectionSettings s;
    s.serverName = server ? ini::readValue(ini, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QString())
                          : QStringLiteral("(local)");
    const QString database = ini::readValue(ini, QStringLiteral("SQLServer"), QStringLiteral("Database"), QString());
    s.database = database.trimmed().isEmpty() ? QStringLiteral("revize") : database.trimmed();
    s.userName = ini::readValue(ini, QStringLiteral("SQLServer"), QStringLiteral("UserName"), QString());
    s.embeddedFile = dataFilePath(ini::readValue(ini, QStringLiteral("Soubory"), QStringLiteral("Databaze"), QString()));
    return s;
}

// madeDatabase: the server database the transfer created, which a failure leaves empty.
void transfer(TransferDirection direction, std::optional<dbengine::ConnectionSettings>& madeDatabase)
{
    const dbengine::ConnectionSettings server = configured(true);
    if (dbengine::isEmbeddedServer(server.serverName))
        throw AttachRefused(QStringLiteral("V souboru Revize.ini není v klíči SQLServer/ServerName zadán server."));
    if (direction == TransferDirection::ToServer && ensureServerDatabase(server))
        madeDatabase = server;
    CreatedFile created;
    TransferConnections connections;
    QSqlDatabase onServer = openServerConnection(kServerConnection, server, false);
    if (direction == TransferDirection::ToServer) {
        const bool empty = needsSchema(onServer, server);
        QSqlDatabase file = dbengine::openConnection(kEmbeddedConnection, configured(false), true);
        copyDatabase(file, onServer, empty ? TargetSchema::MadeWithTheRows : TargetSchema::Present);
        return;
    }
    if (!schema::hasOurSchema(onServer))
        throw AttachRefused(QStringLiteral("Databáze %1 na serveru %2 neobsahuje tabulky programu.")
                                .arg(server.database, server.serverName.trimmed()));
    schema::upgrade(onServer);
    QSqlDatabase file = openTargetFile(configured(false), created);
    copyDatabase(onServer, file);
    created.keep = true;
}

}  // namespace

void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target, TargetSchema targetSchema)
{
    const bool schemaMade = targetSchema == TargetSchema::MadeWithTheRows;
    checkSameVersion(source, schemaMade ? schema::schemaVersion() : schema::storedSchemaVersion(target));
    if (!schemaMade && rowCount(target, QStringLiteral("provozovatel")) != 0)
        throw AttachRefused(QStringLiteral("Cílová databáze již obsahuje provozovatele, data do ní nelze převést."));
    const QStringList tables = tablesInOrder(schema::engineOf(target));
    QString why = backup::valuesProgramCannotHold(source, tables);
    if (why.isEmpty())
        why = unfitSourceCounter(source);
    if (!why.isEmpty())
        throw AttachRefused(QStringLiteral("Zdrojová databáze je poškozená: %1").arg(why));
    beginWriting(target);
    try {
        if (schemaMade)
            schema::createSchemaInTransaction(target);
        const QMap<QString, qint64> targetGivenOut = givenOutByTarget(target);
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            run(target, QStringLiteral("DELETE FROM ") + quoted(*it));
        for (const QString& table : tables) {
            copyTable(source, target, table);
            continueIdsAfterCopied(source, target, table, targetGivenOut);
            const qint64 expected = rowCount(source, table);
            const qint64 copied = rowCount(target, table);
            if (copied != expected)
                throw RuntimeError(schema::kSchemaError,
                                   QStringLiteral("Tabulka %1: zkopírováno %2 řádků z %3.").arg(table).arg(copied).arg(expected),
                                   kSource);
        }
        if (!target.commit())
            throw dbengine::SqlFailure(target.lastError(), target, kSource);
    } catch (...) {
        target.rollback();
        throw;
    }
}

bool PrevodDat(TransferDirection direction)
{
    QString reason;
    std::optional<dbengine::ConnectionSettings> madeDatabase;
    const bool done = runHandled(kSource, [&] { transfer(direction, madeDatabase); },
                                 [&](const ErrObject& err) { reason = err.Description; });
    if (done) {
        dialogs::MsgBox(direction == TransferDirection::ToServer ? QStringLiteral("Data byla převedena na server.")
                                                                 : QStringLiteral("Data byla převedena ze serveru do souboru."),
                        dialogs::vbInformation, kTitleText);
        return true;
    }
    const QString failed = madeDatabase
        ? QStringLiteral("Převod dat se nezdařil, databáze %1 na serveru %2 byla vytvořena a zůstala prázdná.")
              .arg(madeDatabase->database, madeDatabase->serverName.trimmed())
        : QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.");
    dialogs::MsgBox(failed + QLatin1Char('\n') + reason, dialogs::vbExclamation, kTitleText);
    return false;
}

std::optional<TransferDirection> transferDirection(const QString& command)
{
    static const QRegularExpression kCommand(QStringLiteral("^PREVOD(?:\\s+(ZPET|ZPĚT))?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kCommand.match(command);
    if (!m.hasMatch())
        return std::nullopt;
    return m.hasCaptured(1) ? TransferDirection::FromServer : TransferDirection::ToServer;
}

bool runTransferCommand(const QString& command)
{
    if (const std::optional<TransferDirection> direction = transferDirection(command))
        return PrevodDat(*direction);
    dialogs::MsgBox(QStringLiteral("Neznámý příkaz „%1“, data nebyla převedena.\n"
                                   "Použijte PREVOD (ze souboru na server) nebo PREVOD ZPET (ze serveru do souboru).")
                        .arg(messagetext::shortenedOutsideText(command)),
                    dialogs::vbExclamation, kTitleText);
    return false;
}

}  // namespace kalmiset
