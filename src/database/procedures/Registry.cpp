#include "Registry.h"

#include "ResultReader.h"
#include "database/engine/Connection.h"
#include "database/engine/SqlFailure.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace procedures {

namespace {

constexpr int kNotRegistered = 3265;

QString keyOf(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        name = name.mid(4);
    return name.toLower();
}

struct Entry {
    QString name;
    Procedure body;
};

QStringList& duplicates()
{
    static QStringList names;
    return names;
}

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

bool Context::isPostgres() const { return db_.driverName() == QLatin1String("QPSQL"); }

Result Context::select(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db_);
    runStatement(q, db_, sql, values, QStringLiteral("revize"));
    return readAll(q, db_);
}

int Context::execute(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db_);
    runStatement(q, db_, sql, values, QStringLiteral("revize"));
    return q.numRowsAffected();
}

QVariant Context::scalar(const QString& sql, const QVariantList& values)
{
    const Result r = select(sql, values);
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}

void registerProcedure(const QString& name, Procedure body)
{
    if (table().contains(keyOf(name)))
        duplicates() << name;
    table().insert(keyOf(name), Entry{name, std::move(body)});
}

QStringList duplicateNames()
{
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
    names.sort(Qt::CaseInsensitive);
    return names;
}

namespace {

// SQLite: an immediate transaction takes the write lock at once, so a procedure that reads
// before it writes waits for another workstation instead of failing as locked.
void beginTransaction(QSqlDatabase& db, const QString& name)
{
    if (dbengine::isPostgres(db)) {
        if (!db.transaction())
            throw dbengine::SqlFailure(db.lastError(), db, name);
        return;
    }
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw dbengine::SqlFailure(begin.lastError(), db, name);
}

}  // namespace

std::optional<Result> call(QSqlDatabase db, const QString& name, const QVariantList& args)
{
    const auto it = table().constFind(keyOf(name));
    if (it == table().constEnd())
        throw RuntimeError(kNotRegistered, QStringLiteral("Uložená procedura %1 neexistuje.").arg(name),
                           QStringLiteral("revize"));
    beginTransaction(db, name);
    try {
        Context context(db);
        std::optional<Result> result = it->body(context, args);
        if (!db.commit())
            throw dbengine::SqlFailure(db.lastError(), db, name);
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

qint32 intArg(const QVariantList& args, int index)
{
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toInt() : 0;
}

QString textArg(const QVariantList& args, int index)
{
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toString() : QString();
}

}  // namespace procedures
