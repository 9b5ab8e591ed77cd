#pragma once
#include "support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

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

// Statements that make table again as a plain table of its columns, without its key, its rules
// and its references: it keeps any value, none where the schema needs one, and a key twice.
inline QStringList withoutRules(const QString& table)
{
    return {QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA legacy_alter_table=ON"),
            QStringLiteral("ALTER TABLE %1 RENAME TO %1_puvodni").arg(table),
            QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %1_puvodni").arg(table), QStringLiteral("DROP TABLE %1_puvodni").arg(table)};
}

// Statements that make doporuceni again with its key declared without a type: the key keeps a
// text '0' or '-5' as a text, which SQLite sorts above every number.
inline const QStringList kRecommendationsWithUntypedKey = {
    QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA legacy_alter_table=ON"),
    QStringLiteral("ALTER TABLE doporuceni RENAME TO doporuceni_puvodni"),
    QStringLiteral("CREATE TABLE doporuceni (id PRIMARY KEY, text TEXT, pridat INTEGER DEFAULT 0)"),
    QStringLiteral("INSERT INTO doporuceni (id, text, pridat) SELECT id, text, pridat FROM doporuceni_puvodni"),
    QStringLiteral("DROP TABLE doporuceni_puvodni")};

// Makes the marker's version column keep any value (declared without a type on SQLite, of
// serverType on the server) and sets it to value, an SQL literal. A second version, when given,
// goes into a second marker row of id 1 after it, the marker's key taken away for it.
inline void markVersion(const QSqlDatabase& db, const QString& value, const QString& serverType, const QString& secondVersion = {})
{
    const bool twoRows = !secondVersion.isEmpty();
    const QStringList retype = schema::engineOf(db) == schema::Engine::SQLite
        // The tables' write guards name the marker: the rename leaves them as they are.
        ? QStringList{QStringLiteral("PRAGMA legacy_alter_table=ON"),
                      QStringLiteral("CREATE TABLE schema_info_neu (id INTEGER %1, application TEXT, version)")
                          .arg(twoRows ? QString() : QStringLiteral("PRIMARY KEY")),
                      QStringLiteral("INSERT INTO schema_info_neu SELECT id, application, version FROM schema_info"),
                      QStringLiteral("DROP TABLE schema_info"), QStringLiteral("ALTER TABLE schema_info_neu RENAME TO schema_info")}
        : QStringList{QStringLiteral("ALTER TABLE schema_info ALTER COLUMN version TYPE %1 USING version::%1").arg(serverType)}
              + (twoRows ? QStringList{QStringLiteral("ALTER TABLE schema_info DROP CONSTRAINT schema_info_pkey, "
                                                      "DROP CONSTRAINT schema_info_id_check")}
                         : QStringList());
    QStringList mark{QStringLiteral("UPDATE schema_info SET version = ") + value};
    if (twoRows)
        mark << QStringLiteral("INSERT INTO schema_info (id, application, version) VALUES (1, 'revize', %1)").arg(secondVersion);
    QSqlQuery q(db);
    for (const QString& statement : retype + mark)
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
}

// Makes db a database of an earlier version as that version's program made it: every table, view
// and function of its schema goes and the schema of version is made anew, without seed rows. (A
// marker set back over a newer schema is refused: its steps would run again.)
inline void remakeAsVersion(QSqlDatabase db, int version)
{
    const bool onFile = schema::engineOf(db) == schema::Engine::SQLite;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(onFile ? QStringLiteral("SELECT 'DROP ' || type || ' \"' || replace(name, '\"', '\"\"') || '\"' FROM sqlite_master "
                                               "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%'")
                              : QStringLiteral("SELECT format('DROP TABLE %I CASCADE', tablename) FROM pg_tables "
                                               "WHERE schemaname = current_schema() UNION ALL "
                                               "SELECT format('DROP FUNCTION %s CASCADE', oid::regprocedure) FROM pg_proc "
                                               "WHERE pronamespace = current_schema()::regnamespace")))
        << q.lastError().text().toStdString();
    QStringList drops;
    while (q.next())
        drops << q.value(0).toString();
    if (onFile)
        drops = QStringList{QStringLiteral("PRAGMA foreign_keys=OFF")} + drops + QStringList{QStringLiteral("PRAGMA foreign_keys=ON")};
    for (const QString& statement : drops)
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, version);
    ASSERT_TRUE(db.commit());
}

// A marker's version as a file or a server database may keep it, and the version the program
// reads in it (0: none, the database is not one of the program's).
struct MarkerCase {
    const char* name;
    const char* value;        // an SQL literal
    const char* serverType;   // the server's type of the version column that keeps it
    int version;
    const char* secondRow = "";   // the version of a second marker row, an SQL literal; empty: none
};
inline void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

// Each marker of version 2 or of none; a database carrying one holds the schema of version 2.
inline const MarkerCase kMarkerCases[] = {
    {"text_two", "'2'", "text", 2},
    {"text_two_between_blanks", "' 2 '", "text", 2},
    {"text_two_after_a_tab", "'\t2'", "text", 2},
    {"real_half", "1.5", "numeric", 0},
    {"word", "'zwei'", "text", 0},
    {"below_one", "-2", "integer", 0},
    {"beyond_the_int", "4294967298", "bigint", 0},
    // The first row read decided: version 2 first ran the upgrade steps again over the data of 7.
    {"two_rows", "2", "integer", 0, "7"},
};

// Those that name no version.
inline std::vector<MarkerCase> markersOfNoVersion()
{
    std::vector<MarkerCase> none;
    std::copy_if(std::begin(kMarkerCases), std::end(kMarkerCases), std::back_inserter(none), [](const MarkerCase& c) { return c.version == 0; });
    return none;
}

// Rebuilds the SQLite file at path in UTF-16le, as another program may write one: its tables and
// their rows, then the statements crafted (before any trigger guards the tables), then its indexes
// and triggers, its counters, its application id and user version. The file must have no open
// connection.
inline void rewriteInUtf16(const QString& path, const QStringList& crafted = {})
{
    const QString copy = path + QStringLiteral(".utf16");
    QFile::remove(copy);
    const QString fromName = QStringLiteral("craftedschema_utf8");
    const QString toName = QStringLiteral("craftedschema_utf16");
    {
        QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fromName);
        from.setDatabaseName(path);
        ASSERT_TRUE(from.open()) << from.lastError().text().toStdString();
        QSqlDatabase to = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), toName);
        to.setDatabaseName(copy);
        ASSERT_TRUE(to.open()) << to.lastError().text().toStdString();
        QSqlQuery target(to);
        ASSERT_TRUE(target.exec(QStringLiteral("PRAGMA encoding = 'UTF-16le'")));
        ASSERT_TRUE(target.exec(QStringLiteral("BEGIN")));
        QSqlQuery objects(from);
        ASSERT_TRUE(objects.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                                                "ORDER BY type <> 'table', rowid")));
        bool craftedRun = false;
        while (objects.next()) {
            if (objects.value(0).toString() != QLatin1String("table") && !craftedRun) {
                for (const QString& statement : crafted)
                    ASSERT_TRUE(target.exec(statement)) << statement.toStdString() << ": " << target.lastError().text().toStdString();
                craftedRun = true;
            }
            ASSERT_TRUE(target.exec(objects.value(2).toString())) << target.lastError().text().toStdString();
            if (objects.value(0).toString() != QLatin1String("table"))
                continue;
            const QString table = objects.value(1).toString();
            QSqlQuery rows(from);
            ASSERT_TRUE(rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
            while (rows.next()) {
                QStringList marks;
                for (int i = 0; i < rows.record().count(); ++i)
                    marks << QStringLiteral("?");
                QSqlQuery insert(to);
                ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u','))));
                for (int i = 0; i < rows.record().count(); ++i)
                    insert.addBindValue(rows.value(i));
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            }
        }
        if (scalarOf(from, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0) {
            QSqlQuery counters(from);
            ASSERT_TRUE(counters.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")));
            while (counters.next()) {
                QSqlQuery insert(to);
                ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)")));
                insert.addBindValue(counters.value(0));
                insert.addBindValue(counters.value(1));
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            }
        }
        for (const char* pragma : {"application_id", "user_version"})
            ASSERT_TRUE(target.exec(QStringLiteral("PRAGMA %1 = %2")
                                        .arg(QLatin1String(pragma))
                                        .arg(scalarOf(from, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma))).toLongLong())));
        ASSERT_TRUE(target.exec(QStringLiteral("COMMIT")));
        from.close();
        to.close();
    }
    QSqlDatabase::removeDatabase(fromName);
    QSqlDatabase::removeDatabase(toName);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(copy, path));
}

// An SQLite expression of a text of count letters a, built by the engine itself.
inline QString lettersOfSqlite(qint64 count)
{
    return QStringLiteral("substr(replace(hex(zeroblob(%1)), '0', 'a'), 1, %2)").arg((count + 1) / 2).arg(count);
}

}  // namespace craftedschema
