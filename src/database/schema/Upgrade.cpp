#include "database/schema/Upgrade.h"
#include "database/engine/SqlFailure.h"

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
    // script it changes under sql/versions/ for the versions that still point at it.
    static const std::vector<UpgradeStep> steps = {
        {2, "firma_key"},
        {3, "library_seed", seedLibrary},
        {4, "due_list_computation"},
        {5, "staff_and_question_indexes"},
        {6, "archive_empty_texts"},
        {7, "due_list_number"},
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

// On the server, inside a transaction: the schema lock, and seed texts read as written.
void lockSchemaInfo(QSqlDatabase& db)
{
    runStatement(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(kMarkerTable));
    runStatement(db, QStringLiteral("SET LOCAL standard_conforming_strings = on"));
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

// Inside the locked transaction: the steps from the version stored now.
bool upgradeLocked(QSqlDatabase& db, Engine engine)
{
    const int stored = upgradableVersion(db);
    if (stored == schemaVersion())
        return false;
    for (const UpgradeStep& step : upgradeSteps())
        if (step.version > stored)
            applyStep(db, engine, step);
    writeVersion(db, engine, schemaVersion());
    return true;
}

}  // namespace

bool upgradeInTransaction(QSqlDatabase& db)
{
    const Engine engine = engineOf(db);
    if (engine == Engine::PostgreSQL)
        lockSchemaInfo(db);
    return upgradeLocked(db, engine);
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
    runAndCommit(db, [&] { changed = upgradeLocked(db, engine); });
    // A file from before write-ahead logging, or one restored in rollback mode.
    if (changed)
        tryWriteAheadLog(db);
    return changed;
}

}  // namespace schema
