#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dbengine {

// A temporary table of the connection, made on its first use: name and one definition per
// column ({"id INTEGER", "cena DOUBLE PRECISION"}).
struct TempTable {
    QString name;
    QStringList columns;
};

// Replaces the rows of the connection's temporary table with rows (values in column order:
// integers, doubles, texts or Null; a null text is Null on both engines). No statement binds
// more than one row, so any number of rows reaches the database: one prepared insert per row on
// the embedded engine, the copy protocol on the server. Raises SqlFailure or RuntimeError with source.
void fillTempTable(QSqlDatabase db, const TempTable& table, const QList<QVariantList>& rows, const QString& source);

// The same for a table of one column of ids: each id once, however often the list names it.
void fillTempIds(QSqlDatabase db, const TempTable& table, const QList<qint32>& ids, const QString& source);

}  // namespace dbengine
