#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace dbengine {

// Prepares sql, binds values in order and runs it forward-only; a refusal throws SqlFailure with source.
QSqlQuery runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source);

}  // namespace dbengine
