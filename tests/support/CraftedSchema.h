#pragma once
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Changes of an SQLite database's schema that files from outside may carry: columns and keys
// that keep values of any storage class.
namespace craftedschema {

// Declares column ("table.column", declared INTEGER) without a type: the values written into it
// afterwards keep their storage class, a text '2' stays a text and a real 2.0 a real.
inline void untypeColumn(const QSqlDatabase& db, const QString& column)
{
    const QString table = column.section(u'.', 0, 0);
    const QString name = column.section(u'.', 1);
    const QString sql =
        scalarOf(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toString();
    QString untyped = sql;
    untyped.replace(QRegularExpression(QStringLiteral("\\b%1\\s+INTEGER\\b").arg(name)), name);
    ASSERT_NE(untyped, sql) << column.toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA writable_schema=ON"))) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?")));
    q.addBindValue(untyped);
    q.addBindValue(table);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA writable_schema=RESET"))) << q.lastError().text().toStdString();
}

// Statements that make revize again as a plain table of its columns: its id is no key of
// SQLite's own and keeps any value.
inline const QStringList kReportsWithoutKey = {
    QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA legacy_alter_table=ON"),
    QStringLiteral("ALTER TABLE revize RENAME TO revize_puvodni"),
    QStringLiteral("CREATE TABLE revize AS SELECT * FROM revize_puvodni"), QStringLiteral("DROP TABLE revize_puvodni")};

}  // namespace craftedschema
