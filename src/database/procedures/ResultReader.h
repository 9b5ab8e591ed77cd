#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace procedures {

// Rows a procedure returns: column names and rows of values (dates as QDate/QDateTime).
struct Result {
    QStringList columns;
    QList<QVariantList> rows;
};

// Reads every row of an executed query. On SQLite, values of columns that the schema
// declares as dates come back as QDate/QDateTime, as PostgreSQL gives them.
Result readAll(QSqlQuery& query, const QSqlDatabase& db);

// Runs one statement with bound values and reads every row it gives, as readAll does; the
// embedded engine is read on its own handle. Raises dbengine::SqlFailure, told under insertsInto
// when sql adds rows to that table; a value the program does not store (dbengine::requireStorable)
// refuses the statement before it runs, as in runStatement.
Result selectRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source,
                  const QString& insertsInto = QString());

// Prepares and runs one statement with bound values; raises dbengine::SqlFailure, told under
// insertsInto when sql adds rows to that table.
// A QDateTime is bound as its local "yyyy-MM-dd HH:mm:ss" on both engines.
void runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                  const QString& source, const QString& insertsInto = QString());

// Forgets the cached date columns of a connection (after the schema changed).
void forgetDateColumns(const QString& connectionName);

}  // namespace procedures
