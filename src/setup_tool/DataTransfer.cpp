/*
 * Copies the program's data between the embedded SQLite file and a server database, in the
 * direction named by the PREVOD or PREVOD ZPET command. transfer reads the connection settings
 * from the ini file and refuses a target that already holds operators. It creates a missing server
 * database or file, then hands both connections to copyDatabase. Guard objects close the two
 * transfer connections and remove a file made during a run that fails. PrevodDat runs it all under
 * runHandled and tells the user whether the target stayed unchanged or a new server database was
 * left empty.
 */
#include "DataTransfer.h"

#include "KalmisetModule.h"
#include "ServerDatabase.h"
#include "transfer/DatabaseCopy.h"

#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "database/connection/Connection.h"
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

namespace kalmiset {

namespace {

const QString kSource = QStringLiteral("Kalmiset.PrevodDat");
const QString kEmbeddedConnection = QStringLiteral("kalmiset_transfer_file");
const QString kServerConnection = QStringLiteral("kalmiset_transfer_server");
const QString kTitleText = QStringLiteral("Převod dat");

// A name of its own, so making a new file never touches the transfer's connections.
const QString kNewFileConnection = QStringLiteral("kalmiset_transfer_new_file");

struct TransferConnections {
    // Closes both connections on every exit from transfer, including a throw.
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
    // Removes the file only when a path was recorded and keep was not set.
    ~CreatedFile()
    {
        if (!path.isEmpty() && !keep)
            dbengine::removeSqliteFile(path);
    }
};

// A new database file with the current schema and seed rows, made under a scratch name of its own
// and then renamed, so that no half-made file stands at path and no file of the user's goes.
void createDatabaseFile(const QString& path)
{
    const QString shown = messagetext::shortenedOutsideText(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AttachRefused(QStringLiteral("Složku %1 pro soubor databáze nelze vytvořit.")
                                .arg(messagetext::shortenedOutsideText(QFileInfo(path).absolutePath())));
    QString why;
    // An empty result means no scratch file was made; why may then hold the reason.
    const QString work = dbengine::newScratchFile(path, why);
    if (work.isEmpty())
        throw AttachRefused(why.isEmpty() ? QStringLiteral("Soubor databáze %1 nelze vytvořit.").arg(shown)
                                          : QStringLiteral("Soubor databáze %1 nelze vytvořit: %2")
                                                .arg(shown, messagetext::shortenedOutsideText(why)));
    // From here on, any throw (including a failed rename) removes the scratch file.
    CreatedFile made{work};
    {
        ConnectionGuard guard{kNewFileConnection};
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kNewFileConnection);
        db.setDatabaseName(work);
        if (!db.open())
            throw AttachRefused(
                QStringLiteral("Soubor databáze %1 nelze vytvořit: %2").arg(shown, dbengine::errorText(db.lastError())));
        schema::createSchema(db);
    }
    // QFile::rename does not replace an existing file, so a file that appeared at path meanwhile
    // is kept and this throws.
    if (!QFile::rename(work, path))
        throw AttachRefused(QStringLiteral("Soubor databáze %1 nelze vytvořit.").arg(shown));
    // The scratch name no longer exists after the rename; keep stops the destructor from trying to
    // remove it.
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
    // Checked before any file is created at the path.
    if (dbengine::isNonRegularFile(path))
        throw AttachRefused(dbengine::nonRegularFileMessage(path));
    if (!QFileInfo::exists(path)) {
        // created.path is set only once the file fully exists, so the caller's CreatedFile removes
        // it if a later step fails.
        createDatabaseFile(path);
        created.path = path;
    }
    try {
        // A file of an older version is upgraded only once it can take the data.
        {
            // Opened first with false and checked, then reopened under the same name with true
            // once the file has passed the schema and operator checks.
            const QSqlDatabase file = dbengine::openConnection(kEmbeddedConnection, settings, false);
            if (!schema::hasOurSchema(file))
                throw AttachRefused(QStringLiteral("Databáze neobsahuje tabulky programu.\n") + fileNeededText(path));
            refuseTargetWithOperators(file);
        }
        return dbengine::openConnection(kEmbeddedConnection, settings, true);
    } catch (const AttachRefused&) {
        throw;
    } catch (const RuntimeError& e) {
        throw AttachRefused(e.description() + QLatin1Char('\n') + fileNeededText(path));
    }
}

// With server false the server name is "(local)". A blank database name becomes "revize", and the
// file path is resolved through dataFilePath.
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
    // A server name that isEmbeddedServer accepts counts as no server given.
    if (dbengine::isEmbeddedServer(server.serverName))
        throw AttachRefused(QStringLiteral("V souboru Revize.ini není v klíči SQLServer/ServerName zadán server."));
    // Only when ensureServerDatabase reports that it created the database is it recorded, so the
    // failure message can say it was left empty.
    if (direction == TransferDirection::ToServer && ensureServerDatabase(server))
        madeDatabase = server;
    // Declared before connections, so the connections are destroyed first and the file is removed
    // after them.
    CreatedFile created;
    TransferConnections connections;
    QSqlDatabase onServer = openServerConnection(kServerConnection, server, false);
    // The source is read as it is, never upgraded; the target is upgraded only once it can take the data.
    if (direction == TransferDirection::ToServer) {
        // A server without our schema skips the operator check.
        if (schema::hasOurSchema(onServer))
            refuseTargetWithOperators(onServer);
        // Decides whether copyDatabase makes the schema together with the rows or fills an
        // existing schema.
        const bool empty = needsSchema(onServer, server);
        QSqlDatabase file = dbengine::openConnection(kEmbeddedConnection, configured(false), false);
        if (!schema::hasOurSchema(file))
            throw AttachRefused(QStringLiteral("Databáze neobsahuje tabulky programu."));
        copyDatabase(file, onServer, empty ? TargetSchema::MadeWithTheRows : TargetSchema::Present);
        return;
    }
    if (!schema::hasOurSchema(onServer))
        throw AttachRefused(QStringLiteral("Databáze %1 na serveru %2 neobsahuje tabulky programu.")
                                .arg(messagetext::shortenedOutsideText(server.database),
                                     messagetext::shortenedOutsideText(server.serverName)));
    QSqlDatabase file = openTargetFile(configured(false), created);
    copyDatabase(onServer, file);
    // Set only after copyDatabase returns, so any throw before this removes a file this run made.
    created.keep = true;
}

}  // namespace

bool PrevodDat(TransferDirection direction)
{
    QString reason;
    std::optional<dbengine::ConnectionSettings> madeDatabase;
    // reason is set only by the handler, so it stays empty on success.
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
              .arg(messagetext::shortenedOutsideText(madeDatabase->database),
                   messagetext::shortenedOutsideText(madeDatabase->serverName))
        : QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.");
    dialogs::MsgBox(failed + QLatin1Char('\n') + reason, dialogs::vbExclamation, kTitleText);
    return false;
}

std::optional<TransferDirection> transferDirection(const QString& command)
{
    // Anchored and case-insensitive, with at least one whitespace character before the optional
    // word. "prevod zpět" gives FromServer and "PREVOD" gives ToServer. Leading or trailing
    // spaces, or "PREVODZPET", do not match.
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
    // An unknown command is reported and returns false without any transfer.
    dialogs::MsgBox(QStringLiteral("Neznámý příkaz „%1“, data nebyla převedena.\n"
                                   "Použijte PREVOD (ze souboru na server) nebo PREVOD ZPET (ze serveru do souboru).")
                        .arg(messagetext::shortenedOutsideText(command)),
                    dialogs::vbExclamation, kTitleText);
    return false;
}

}  // namespace kalmiset
