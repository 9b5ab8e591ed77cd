#include "database/schema/Upgrade.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/WriteGuard.h"

#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace schema {

namespace {

void failStep(const QString& description);

// The knowledge base's sample rows for a database made before it had them: each group of
// tables only when every table of the group is empty, so no user row is touched.
void seedLibrary(QSqlDatabase& db, Engine)
{
    const QList<QStringList> groups{
        {QStringLiteral("testy_okruhy"), QStringLiteral("testy_otázky")},
        {QStringLiteral("zakony")},
        {QStringLiteral("normy_predcisli"), QStringLiteral("normy_csn"), QStringLiteral("normy_harmonizace"),
         QStringLiteral("normy_zmeny")}};
    for (const QStringList& group : groups) {
        bool empty = true;
        for (const QString& table : group) {
            QSqlQuery count(db);
            if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !count.next())
                failStep(dbengine::errorText(count.lastError()));
            empty = empty && count.value(0).toInt() == 0;
        }
        if (!empty)
            continue;
        for (const QString& table : group) {
            for (const QString& statement : seedStatements(table)) {
                QSqlQuery insert(db);
                if (!insert.exec(statement))
                    failStep(QStringLiteral("%1\n%2")
                                 .arg(dbengine::errorText(insert.lastError()), statement.left(200)));
            }
        }
    }
}

}  // namespace

const std::vector<UpgradeStep>& upgradeSteps()
{
    // Add a step: one line here, the script under sql/upgrade/ (listed in revize_schema.qrc)
    // and the same change in sql/schema.sql. A step that changes tables first keeps the
    // script it changes under sql/versions/ for the versions that still point at it; a table
    // it adds or makes anew gets its @WRITE_GUARD(table)@ in the same step.
    static const std::vector<UpgradeStep> steps = {
        {2, "firma_key"},
        {3, "library_seed", seedLibrary},
        {4, "due_list_computation"},
        {5, "staff_and_question_indexes"},
        {6, "archive_empty_texts"},
        {7, "due_list_number"},
        {8, "write_guards"},
    };
    return steps;
}

int schemaVersion()
{
    return upgradeSteps().empty() ? 1 : upgradeSteps().back().version;
}

namespace {

const QString kSource = QStringLiteral("schema");

[[noreturn]] void fail(const QString& description)
{
    throw RuntimeError(kSchemaError, description, kSource);
}

void failStep(const QString& description)
{
    fail(description);
}

QString stepScript(Engine engine, const QString& name)
{
    const QString variant = QStringLiteral(":/schema/sql/upgrade/%1.%2.sql")
                                .arg(name, engine == Engine::SQLite ? QStringLiteral("sqlite")
                                                                    : QStringLiteral("postgresql"));
    const QString common = QStringLiteral(":/schema/sql/upgrade/%1.sql").arg(name);
    return readSchemaResource(schemaResourceExists(variant) ? variant : common);
}

void applyStep(QSqlDatabase& db, Engine engine, const UpgradeStep& step)
{
    if (step.apply) {
        step.apply(db, engine);
        return;
    }
    for (const QString& statement : splitStatements(replaceEngineTokens(stepScript(engine, QString::fromLatin1(step.script)), engine)))
        runStatement(db, statement);
}

[[noreturn]] void failNewer(int stored)
{
    throw RuntimeError(kNewerSchema,
                       QStringLiteral("Databázi vytvořila novější verze programu (verze databáze %1, "
                                      "tento program zná nejvýše verzi %2). Databázi nelze otevřít, "
                                      "nainstalujte novější verzi programu.")
                           .arg(stored)
                           .arg(schemaVersion()),
                       kSource);
}

// The version the database carries; none, or a newer program's, is refused.
int upgradableVersion(const QSqlDatabase& db)
{
    const int stored = storedSchemaVersion(db);
    if (stored == 0)
        fail(QStringLiteral("Databáze neobsahuje tabulky programu."));
    if (stored > schemaVersion())
        failNewer(stored);
    return stored;
}

// On the server, inside a transaction: the schema lock, and the scripts' settings.
void lockSchemaInfo(QSqlDatabase& db)
{
    runStatement(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(kMarkerTable));
    prepareScriptTransaction(db);
}

// Begins the upgrade's transaction holding the schema lock: other workstations wait here.
void beginLocked(QSqlDatabase& db, Engine engine)
{
    if (engine == Engine::SQLite) {
        runStatement(db, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    if (!db.transaction())
        fail(dbengine::errorText(db.lastError()));
    lockSchemaInfo(db);
}

void writeVersion(QSqlDatabase& db, Engine engine, int version)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET version = ? WHERE id = 1").arg(kMarkerTable));
    query.addBindValue(version);
    if (!query.exec())
        fail(dbengine::errorText(query.lastError()));
    if (engine == Engine::SQLite)
        runStatement(db, QStringLiteral("PRAGMA user_version = %1").arg(version));  // our own number
}

std::function<void()>& heldHook()
{
    static std::function<void()> hook;
    return hook;
}

// A session of another workstation as the server names it: user, computer and program, each
// part it knows.
QString sessionText(const QString& user, const QString& host, bool onServer, const QString& program)
{
    QString text = QStringLiteral("uživatel ") + user;
    if (!host.isEmpty())
        text += QStringLiteral(" na počítači ") + host;
    else if (onServer)
        text += QStringLiteral(" na počítači serveru");
    if (!program.isEmpty())
        text += QStringLiteral(" v programu ") + program;
    return text;
}

// On the server, inside the upgrade's transaction: nothing is upgraded while another session uses
// the database. Whoever connects after this check waits for the transaction at the table of its
// first write (holdOffWrites), which then meets the new guards, or at its own upgrade's lock.
void refuseWhileOthersConnected(const QSqlDatabase& db)
{
    // Sessions of other users show their user, database and program only; the server's own
    // processes have no user.
    QSqlQuery sessions = dbengine::runPrepared(
        db, QStringLiteral("SELECT DISTINCT usename::text, COALESCE(client_hostname, host(client_addr), ''), "
                           "COALESCE(client_port = -1, false), COALESCE(application_name, '') FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid() AND usesysid IS NOT NULL "
                           "AND COALESCE(backend_type, 'client backend') = 'client backend' ORDER BY 1, 2, 3, 4"),
        {}, kSource);
    QStringList users;
    while (sessions.next())
        users << sessionText(sessions.value(0).toString(), sessions.value(1).toString(), sessions.value(2).toBool(),
                             sessions.value(3).toString());
    if (users.isEmpty())
        return;
    throw RuntimeError(kSchemaBusy,
                       QStringLiteral("Databázi %1 je třeba převést na novou verzi programu, ale právě s ní pracuje: %2.\n"
                                      "Nejdříve tam ukončete program, potom tento program spusťte znovu. Databáze nebyla změněna.")
                           .arg(messagetext::shortenedOutsideText(db.databaseName()), messagetext::firstFewAndMore(users)),
                       kSource);
}

// Inside the locked transaction: the steps from the version stored now; on the server with
// aloneOnServer only while no other session uses the database.
bool upgradeLocked(QSqlDatabase& db, Engine engine, bool aloneOnServer)
{
    const int stored = upgradableVersion(db);
    if (stored == schemaVersion())
        return false;
    // Another tool's trigger would fire under the steps; a schema beyond its marker would take them again.
    if (const QString why = unknownObjectsReason(unknownObjectsOf(db, stored), stored); !why.isEmpty())
        fail(QStringLiteral("Databáze %1. Databázi nelze převést na novou verzi programu, nebyla změněna.").arg(why));
    if (engine == Engine::PostgreSQL && aloneOnServer)
        refuseWhileOthersConnected(db);
    holdOffWrites(db);
    if (heldHook())
        heldHook()();
    // The steps write as this program, whatever the connection declared before.
    if (const QSqlError declared = declareSchemaVersion(db); declared.isValid())
        fail(dbengine::errorText(declared));
    for (const UpgradeStep& step : upgradeSteps())
        if (step.version > stored)
            applyStep(db, engine, step);
    writeVersion(db, engine, schemaVersion());
    return true;
}

}  // namespace

void setUpgradeHeldHook(std::function<void()> hook) { heldHook() = std::move(hook); }

bool upgradeInTransaction(QSqlDatabase& db)
{
    const Engine engine = engineOf(db);
    if (engine == Engine::PostgreSQL)
        lockSchemaInfo(db);
    return upgradeLocked(db, engine, false);
}

bool upgrade(QSqlDatabase& db)
{
    if (!db.isOpen())
        fail(QStringLiteral("The database is not open"));
    const Engine engine = engineOf(db);
    if (upgradableVersion(db) == schemaVersion())
        return false;

    beginLocked(db, engine);
    bool changed = false;
    runAndCommit(db, [&] { changed = upgradeLocked(db, engine, true); });
    // A file from before write-ahead logging, or one restored in rollback mode.
    if (changed)
        tryWriteAheadLog(db);
    return changed;
}

}  // namespace schema
