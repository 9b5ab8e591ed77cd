/*
 * Keeps the process-wide table of procedures under normalized names and runs them. The table is
 * filled by registerAllProcedures on its first access. call looks up the entry, opens or joins a
 * transaction shaped by the entry's Access, and hands the body a Context on the same connection.
 * It commits only when the body returns. Context goes through selectRows and runStatement, so
 * values are bound and failures are reported under "revize". On SQLite, read-only access is
 * enforced with query_only, which endReadOnly switches off again after the transaction.
 */
#include "Registry.h"

#include "ResultReader.h"
#include "database/engine/Driver.h"
#include "database/engine/JoinedTransaction.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace procedures {

namespace {

// Error code of the RuntimeError that call raises for an unknown name.
constexpr int kNotRegistered = 3265;

// " dbo.sqlTNS_plan " and "SQLTNS_PLAN" both give "sqltns_plan". The prefix test ignores case, and
// only one prefix is removed.
QString keyOf(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        name = name.mid(4);
    return name.toLower();
}

struct Entry {
    QString name;
    Access access;
    Procedure body;
};

// Holds the names as passed, not their keys, in registration order.
QStringList& duplicates()
{
    static QStringList names;
    return names;
}

// filled is set before registerAllProcedures because each registerProcedure calls table() again;
// set afterwards, the fill would recurse without end.
QHash<QString, Entry>& table()
{
    static QHash<QString, Entry> procedures;
    static bool filled = false;
    if (!filled) {
        filled = true;
        registerAllProcedures();
    }
    return procedures;
}

}  // namespace

bool Context::isPostgres() const { return dbengine::isPostgres(db_); }

Result Context::select(const QString& sql, const QVariantList& values, const QString& insertsInto)
{
    return selectRows(db_, sql, values, QStringLiteral("revize"), insertsInto);
}

int Context::execute(const QString& sql, const QVariantList& values, const QString& insertsInto)
{
    QSqlQuery q(db_);
    runStatement(q, db_, sql, values, QStringLiteral("revize"), insertsInto);
    // Counts only the statement just run.
    return q.numRowsAffected();
}

void Context::holdRow(const QString& table, const QVariant& id)
{
    // A table name cannot be bound, so it is quoted into the text and only the id is bound.
    execute(QStringLiteral("UPDATE %1 SET id = id WHERE id = ?").arg(dbengine::quotedIdentifier(table)), {id});
}

QVariant Context::scalar(const QString& sql, const QVariantList& values, const QString& insertsInto)
{
    const Result r = select(sql, values, insertsInto);
    // Gives a null QVariant when there is no row or no column; any further rows and columns are
    // ignored.
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}

void registerProcedure(const QString& name, Access access, Procedure body)
{
    // Recorded before insert replaces the entry, so the body registered last wins.
    if (table().contains(keyOf(name)))
        duplicates() << name;
    table().insert(keyOf(name), Entry{name, access, std::move(body)});
}

QStringList duplicateNames()
{
    // Forces the fill first, so duplicates from registerAllProcedures are recorded before they are
    // read.
    table();
    return duplicates();
}

void unregisterProcedure(const QString& name) { table().remove(keyOf(name)); }

bool isRegistered(const QString& name) { return table().contains(keyOf(name)); }

QStringList registeredNames()
{
    QStringList names;
    for (const Entry& e : table())
        names << e.name;
    // The names as last registered for each key, in case-insensitive order.
    names.sort(Qt::CaseInsensitive);
    return names;
}

namespace {

void run(QSqlDatabase& db, const QString& sql, const QString& name)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw dbengine::SqlFailure(q, db, name);
}

// SQLite: a writing procedure takes the write lock at once, so that one that reads before it
// writes waits for another workstation instead of failing as locked; a reading one starts a
// deferred transaction and is kept from writing by query_only.
void beginTransaction(QSqlDatabase& db, const QString& name, Access access)
{
    // The read-only settings run right after the driver begins, before any statement of the body.
    if (dbengine::isPostgres(db)) {
        if (!db.transaction())
            throw dbengine::SqlFailure(db.lastError(), db, name);
        if (access == Access::ReadOnly)
            run(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), name);
        return;
    }
    if (access == Access::ReadOnly) {
        // query_only is a connection setting set before BEGIN; it stays on after the transaction
        // until endReadOnly clears it.
        run(db, QStringLiteral("PRAGMA query_only = ON"), name);
        run(db, QStringLiteral("BEGIN"), name);
    } else {
        run(db, QStringLiteral("BEGIN IMMEDIATE"), name);
    }
}

// Whatever the outcome, the connection writes again for the next command.
void endReadOnly(QSqlDatabase& db, Access access)
{
    if (access == Access::ReadOnly && !dbengine::isPostgres(db))
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = OFF"));
}

// A transaction for access, or the joined one db is inside; the connection writes again after it.
dbengine::JoinedTransaction accessTransaction(QSqlDatabase db, const QString& source, Access access)
{
    // The end step copies db and access into its lambda instead of referring to this function's
    // parameters.
    return dbengine::JoinedTransaction(
        db, source, [&](QSqlDatabase& d) { beginTransaction(d, source, access); },
        [db, access]() mutable { endReadOnly(db, access); });
}

}  // namespace

// context_ is declared before transaction_, so the members initialize in this listed order.
TransactionScope::TransactionScope(QSqlDatabase db, Access access)
    : context_(db), transaction_(accessTransaction(db, QStringLiteral("TransactionScope"), access))
{
}

void TransactionScope::commit() { transaction_.commit(); }

std::optional<Result> call(QSqlDatabase db, const QString& name, const QVariantList& args)
{
    const auto it = table().constFind(keyOf(name));
    if (it == table().constEnd())
        throw RuntimeError(kNotRegistered, QStringLiteral("Uložená procedura %1 neexistuje.").arg(name),
                           QStringLiteral("revize"));
    // Begun before the body runs. If the body raises, commit is skipped and the transaction ends
    // uncommitted.
    dbengine::JoinedTransaction transaction = accessTransaction(db, name, it->access);
    Context context(db);
    std::optional<Result> result = it->body(context, args);
    transaction.commit();
    return result;
}

qint32 intArg(const QVariantList& args, int index)
{
    // Non-numeric text converts to 0 as well.
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toInt() : 0;
}

QString textArg(const QVariantList& args, int index)
{
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toString() : QString();
}

Procedure selectWithId(const QString& sql)
{
    // sql is copied into the lambda, so the caller's string need not outlive the procedure.
    return [sql](Context& c, const QVariantList& a) -> std::optional<Result> { return c.select(sql, {intArg(a, 0)}); };
}

}  // namespace procedures
