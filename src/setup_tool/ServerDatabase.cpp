/*
 * Opens PostgreSQL connections for the set-up tool, turning refused logins into LoginRefused with
 * guidance for Revize.ini. prepareServerDatabase ties the steps together: ensureServerDatabase
 * checks the name and creates a missing database over a maintenance connection. A second
 * connection then goes to the database itself, where needsSchema upgrades our schema, allows the
 * schema to be created in an empty database, or refuses foreign tables. Each step uses its own
 * named connection, held by a ConnectionGuard for the step's scope.
 */
#include "ServerDatabase.h"

#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/schema/Upgrade.h"
#include "platform/MessageText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace kalmiset {

namespace {

const QString kMaintenanceConnection = QStringLiteral("kalmiset_maintenance");
const QString kAttachConnection = QStringLiteral("kalmiset_attach");
const QString kSource = QStringLiteral("Kalmiset");
// The SQLSTATE for insufficient privilege, compared with the native error code of a failed CREATE
// DATABASE.
const QString kInsufficientPrivilege = QStringLiteral("42501");

// The words of the server and its client library in a failed open's reason, on one line.
QString serverWords(const QString& reason)
{
    // Captures everything after the connection-failure prefix, across line breaks. Without that
    // prefix the whole reason is used.
    static const QRegularExpression kAfterPrefix(QStringLiteral("se nelze připojit: (.*)$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = kAfterPrefix.match(reason);
    QString words = m.hasMatch() ? m.captured(1) : reason;
    return words.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

// The server's and the client library's texts for a login that was refused (SQLSTATE class 28).
bool isLoginRefusal(const QString& words)
{
    static const QRegularExpression kRefusal(
        QStringLiteral("authentication failed for user|no password supplied|no pg_hba\\.conf entry|"
                       "pg_hba\\.conf rejects connection|role \".*\" does not exist|role \".*\" is not permitted to log in"));
    return kRefusal.match(words).hasMatch();
}

QString loginRefusedText(const dbengine::ConnectionSettings& settings, const QString& words)
{
    const QString server = messagetext::shortenedOutsideText(settings.serverName);
    const QString user = messagetext::shortenedOutsideText(settings.userName);
    // An empty user name means the login used the operating-system user, so the text explains that
    // none is configured.
    const QString who = user.isEmpty()
        ? QStringLiteral("SQL Server %1 odmítl přihlášení uživatele systému: v souboru Revize.ini není zadán uživatel "
                         "databáze.")
              .arg(server)
        : QStringLiteral("SQL Server %1 odmítl přihlášení uživatele %2.").arg(server, user);
    return who + QLatin1Char('\n')
         + QStringLiteral("Uživatele databáze zadejte v souboru Revize.ini v klíči SQLServer/UserName, jeho heslo v "
                          "souboru ~/.pgpass.")
         + QLatin1Char('\n') + words;
}

// The server's maintenance database, or template1 where the user may not use "postgres".
QSqlDatabase openMaintenance(dbengine::ConnectionSettings settings)
{
    // The settings are taken by value, so the caller's database name is not touched by either
    // attempt.
    settings.database = QStringLiteral("postgres");
    try {
        return openServerConnection(kMaintenanceConnection, settings, false);
    } catch (const LoginRefused&) {
        throw;
    } catch (const RuntimeError& e) {
        if (!e.description().contains(QLatin1String("\"postgres\"")))
            throw;
    }
    // The fallback is tried only after an error that names "postgres".
    settings.database = QStringLiteral("template1");
    return openServerConnection(kMaintenanceConnection, settings, false);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw dbengine::SqlFailure(q, db, kSource);
    // A query without a row gives an invalid QVariant, which the existence check in
    // ensureServerDatabase relies on.
    return q.next() ? q.value(0) : QVariant();
}

int publicTableCount(const QSqlDatabase& db)
{
    // Counts tables in whatever schema the connection currently uses.
    return scalar(db, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"))
        .toInt();
}

QString refusalText(const dbengine::ConnectionSettings& s, const QString& user)
{
    return QStringLiteral("Databázi %1 na serveru %2 nelze vytvořit: uživatel %3 nemá právo vytvářet databáze.\n"
                          "Správce serveru ji vytvoří tímto příkazem SQL:\n%4")
        .arg(s.database, messagetext::shortenedOutsideText(s.serverName), user, createDatabaseStatement(s.database, user));
}

}  // namespace

QSqlDatabase openServerConnection(const QString& connectionName, const dbengine::ConnectionSettings& settings,
                                  bool requireSchema)
{
    try {
        return dbengine::openConnection(connectionName, settings, requireSchema);
    } catch (const RuntimeError& e) {
        const QString words = serverWords(e.description());
        if (e.number() == dbengine::errors::openFailed && isLoginRefusal(words))
            throw LoginRefused(loginRefusedText(settings, words));
        throw;
    }
}

bool isPlainIdentifier(const QString& name)
{
    // Allows 1 to 63 characters, PostgreSQL's identifier length, and mixed case.
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return kPlain.match(name).hasMatch();
}

// A name as SQL text: plain lower-case names as they are, any other quoted.
static QString sqlIdentifier(const QString& name)
{
    static const QRegularExpression kLowerPlain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // Unquoted names are folded to lower case by PostgreSQL, so only all-lower names can stay
    // bare. "Revize" goes through quotedIdentifier and keeps its case.
    if (kLowerPlain.match(name).hasMatch())
        return name;
    return dbengine::quotedIdentifier(name);
}

QString createDatabaseStatement(const QString& database, const QString& owner)
{
    // TEMPLATE template0 lets the UTF8 encoding differ from the template's own. OWNER names the
    // user who was refused, for an administrator to run.
    return QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0;")
        .arg(sqlIdentifier(database), sqlIdentifier(owner));
}

bool ensureServerDatabase(const dbengine::ConnectionSettings& settings)
{
    // The name is checked before any connection, since it is pasted into the CREATE statement.
    if (!isPlainIdentifier(settings.database))
        throw AttachRefused(
            QStringLiteral("Název databáze „%1“ není platný.").arg(messagetext::shortenedOutsideText(settings.database)));
    ConnectionGuard guard{kMaintenanceConnection};
    QSqlDatabase db = openMaintenance(settings);
    // An existing database returns false and is left as it is.
    if (scalar(db, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {settings.database}).isValid())
        return false;
    // The current user is fetched before the attempt so a refusal can name who needs the right.
    const QString user = scalar(db, QStringLiteral("SELECT current_user")).toString();
    // The name is a checked plain identifier; CREATE DATABASE takes no bound values and no transaction.
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(sqlIdentifier(settings.database)))) {
        if (create.lastError().nativeErrorCode() == kInsufficientPrivilege)
            throw AttachRefused(refusalText(settings, user));
        throw dbengine::SqlFailure(create, db, kSource);
    }
    return true;
}

bool needsSchema(QSqlDatabase& db, const dbengine::ConnectionSettings& settings)
{
    if (schema::hasOurSchema(db)) {
        // A database that already holds our schema is upgraded in place.
        schema::upgrade(db);
        return false;
    }
    // Any table that is not ours blocks the attach, and nothing is changed.
    if (publicTableCount(db) != 0)
        throw AttachRefused(QStringLiteral("Databáze %1 na serveru %2 obsahuje tabulky jiného programu, nebyla změněna.")
                                .arg(messagetext::shortenedOutsideText(settings.database),
                                     messagetext::shortenedOutsideText(settings.serverName)));
    return true;
}

void prepareServerDatabase(const dbengine::ConnectionSettings& settings)
{
    // The result is not used: an existing and a new database both go through the schema check.
    ensureServerDatabase(settings);
    ConnectionGuard guard{kAttachConnection};
    QSqlDatabase db = openServerConnection(kAttachConnection, settings, false);
    if (needsSchema(db, settings))
        schema::createSchema(db);
}

}  // namespace kalmiset
