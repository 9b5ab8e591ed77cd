/*
 * Helpers for the benchmarks. prepared compiles a statement and run binds values by position and
 * executes it; both throw RuntimeError with the driver's error text when they fail. The chooser
 * sets the current centre to 1 without asking.
 */
#pragma once
#include "core/Module1.h"
#include "core/faces/MasterdataFaces.h"
#include "platform/RuntimeError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// What the register's benchmarks share: prepared inserts and a chooser that picks centre 1.
namespace benchdb {

inline QSqlQuery prepared(QSqlDatabase& db, const char* sql)
{
    QSqlQuery q(db);
    if (!q.prepare(QString::fromUtf8(sql)))
        throw RuntimeError(1, q.lastError().text());
    return q;
}

inline void run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw RuntimeError(1, q.lastError().text());
}

class FirstCentreChooser : public faces::CentreChooser {
public:
    void chooseCentre() override { Module1().aktualni_stredisko = 1; }
};

}  // namespace benchdb
