#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace dbengine {

// True for the values the drivers bind as Null: a null variant and the null or invalid value of
// a text, bytes, date or time.
bool bindsAsNull(const QVariant& value);

// Prepares sql, binds values in order and runs it forward-only; a refusal throws SqlFailure with
// source, told under insertsInto when sql adds rows to that table. A value the program does not
// store (requireStorable) refuses the statement before it runs.
QSqlQuery runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source,
                      const QString& insertsInto = QString());

// Runs a statement without values unprepared (the server prepares no LOCK, TRUNCATE or
// definition); a refusal throws SqlFailure with source.
void runUnprepared(const QSqlDatabase& db, const QString& sql, const QString& source);

}  // namespace dbengine
