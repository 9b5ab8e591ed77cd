#pragma once
#include "platform/RuntimeError.h"

#include <QSqlError>

class QSqlDatabase;
class QSqlQuery;

namespace dbengine {

// Error numbers of database failures (as RuntimeError::number()).
namespace errors {
constexpr int statementFailed = -2147217900;      // the database refused a statement
constexpr int integrityViolation = -2147217873;   // a key, foreign key, unique or not-null rule
constexpr int connectionLost = -2147467259;       // the connection stopped answering
constexpr int openFailed = -2147467259;           // the connection could not be opened
constexpr int databaseInUse = -2147217871;        // another program holds the embedded file, or a restore the server
constexpr int newerSchema = -2147217901;          // a newer program upgraded the database since it was opened
}  // namespace errors

// A failure the database driver reported, with the driver's error kept for the loss check. A
// write that a table's guard refused (the database upgraded by a newer program) is
// errors::newerSchema with the program's message (newerSchemaWriteMessage).
// insertsInto is the table the failed statement adds rows to, empty for any other statement: an
// insert refused for want of a free id is told under it ("Tabulka … už nemá volné číslo záznamu.").
class SqlFailure : public RuntimeError {
public:
    SqlFailure(const QSqlError& error, const QSqlDatabase& db, const QString& source,
               const QString& insertsInto = QString());
    // The failure of the last statement query ran.
    SqlFailure(const QSqlQuery& query, const QSqlDatabase& db, const QString& source,
               const QString& insertsInto = QString());
    const QSqlError& sqlError() const { return error_; }

private:
    QSqlError error_;
};

// The driver's report (its text()), shortened for a message or the log.
QString errorText(const QSqlError& error);

// True when the driver's report is of the kind a dropped connection gives (a connection
// error, a client-side failure without a server state, a dead file handle). Only a hint:
// connectionAnswers decides.
bool looksLikeConnectionError(const QSqlError& error, const QSqlDatabase& db);

// True when the connection is open and runs "SELECT 1".
bool connectionAnswers(const QSqlDatabase& db);

// True for a key, foreign key, unique, check or not-null violation.
bool isIntegrityViolation(const QSqlError& error, const QSqlDatabase& db);

// The program holds ids in int: an insert that would give table a larger id is refused with this.
QString noFreeIdMessage(const QString& table);

// True when error is such a refusal: the server's sequence at its end (SQLSTATE 2200H), or the
// embedded file's guard, which raises noFreeIdMessage itself. The caller names the table it wrote.
bool isNoFreeIdRefusal(const QSqlError& error, const QSqlDatabase& db);

// What the user is told of a write that a table's guard refused; the embedded file's guards raise
// this text themselves, the server's guards the state kNewerSchemaState.
QString newerSchemaWriteMessage();
inline constexpr char kNewerSchemaState[] = "RV001";

// True when error is a table's guard refusing a write: a newer program upgraded the database
// since this connection opened it. onServer: the error came from the server, not the embedded file.
bool isNewerSchemaRefusal(const QSqlError& error, bool onServer);
bool isNewerSchemaRefusal(const QSqlError& error, const QSqlDatabase& db);

}  // namespace dbengine
