#pragma once
#include "ResultReader.h"
#include "database/engine/JoinedTransaction.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The stored procedures of the database revize: C++ functions registered by name, each run
// in one transaction with bound values only.
namespace procedures {

// What a procedure body works with: the connection inside its transaction.
class Context {
public:
    explicit Context(QSqlDatabase db) : db_(std::move(db)) {}

    QSqlDatabase& db() { return db_; }
    bool isPostgres() const;

    // Runs one statement with bound values; raises dbengine::SqlFailure on failure, told under
    // insertsInto when sql adds rows to that table.
    Result select(const QString& sql, const QVariantList& values = {}, const QString& insertsInto = QString());
    // The number of rows affected.
    int execute(const QString& sql, const QVariantList& values = {}, const QString& insertsInto = QString());
    QVariant scalar(const QString& sql, const QVariantList& values = {}, const QString& insertsInto = QString());
    // A write of the row id of table that changes nothing: it holds the row on the server and the
    // write lock on the embedded file until the transaction ends, so that what is read after it
    // (the highest number given so far) is read by one writer after another, each seeing the
    // numbers the one before gave.
    void holdRow(const QString& table, const QVariant& id);

private:
    QSqlDatabase db_;
};

// A procedure body: arguments in the declared order; rows, or nothing for a procedure
// that only changes data.
using Procedure = std::function<std::optional<Result>(Context&, const QVariantList& args)>;

// What a procedure does to the data. A reading procedure runs in a read-only transaction that
// reads the database at one moment (on the server: repeatable read) and, on the embedded file,
// takes no write lock, so it neither waits for writers nor holds them up; a writing one takes
// the write lock at once (waiting up to the command time-out).
enum class Access { ReadOnly, Writes };

// Registers a procedure; names are found without regard to letter case and without a
// "dbo." owner prefix. A second body for a name replaces the first and is remembered in
// duplicateNames(), so that two source files never silently write the same procedure.
void registerProcedure(const QString& name, Access access, Procedure body);
QStringList duplicateNames();
void unregisterProcedure(const QString& name);
bool isRegistered(const QString& name);
QStringList registeredNames();

// Runs a registered procedure in one transaction (committed when it returns, rolled back
// when it raises); a write in a read-only procedure fails. Inside a joined transaction of the
// same connection (a TransactionScope, a work table's rewrite) the procedure joins it instead.
// Raises RuntimeError when the procedure is not registered, and the body's failures as they
// are (dbengine::SqlFailure for the database's).
std::optional<Result> call(QSqlDatabase db, const QString& name, const QVariantList& args);

// One transaction on a connection that several statements, procedure calls and row writes
// join: SQLite takes the write lock at once (BEGIN IMMEDIATE, as a writing procedure does).
// A read-only one reads the database at one moment and takes no write lock, as a reading
// procedure does. Rolled back when it ends without commit(); raises dbengine::SqlFailure when
// it cannot begin. A scope opened inside another joined transaction on the same connection
// (dbengine::inJoinedTransaction) joins it.
class TransactionScope {
public:
    explicit TransactionScope(QSqlDatabase db, Access access = Access::Writes);

    Context& context() { return context_; }
    void commit();

private:
    Context context_;
    dbengine::JoinedTransaction transaction_;
};

// Argument helpers for bodies: a missing or null argument gives 0 / empty text.
qint32 intArg(const QVariantList& args, int index);
QString textArg(const QVariantList& args, int index);

// A body that selects sql with the first argument as its one parameter, an id.
Procedure selectWithId(const QString& sql);

// Called once by the registry: every source file of procedures adds its bodies here.
void registerAllProcedures();

}  // namespace procedures
