#pragma once
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// What every path that brings in a database from outside (a restore's backup, a transfer's source)
// checks besides its values (ValueRules), told in the same words on each: its tables and columns,
// the soundness of an embedded file, and the rules of the program's schema its rows break.
namespace schema {

// A rule of the program's schema that rows from outside break.
enum class BrokenRule { Unique, NotNull, Check, Reference, Other };

// Why the rows of table break rule, naming the columns it concerns where they are known; detail
// (the rule itself, from the program's schema) is added when given.
QString brokenRuleReason(BrokenRule rule, const QString& table, const QStringList& columns, const QString& detail = {});

// The rule an insert into table on the embedded engine broke, from its extended result code and
// SQLite's message on the program's schema ("UNIQUE constraint failed: revize.id, revize.x",
// "CHECK constraint failed: id = 1"); empty for a code of no broken rule.
QString sqliteConstraintReason(int extendedCode, const QString& table, const QString& message);

// The rule rows of table broke by the server's refusal: its SQLSTATE and the column and constraint
// it names (on a schema of version, whose unnamed constraints the server names "<table>_pkey",
// "<table>_<column>_key", "…_fkey", "…_check"): a broken rule (class 23) or a value the server
// cannot take (class 22); empty for any other refusal.
QString serverRefusalReason(const QString& state, const QString& table, const QString& column, const QString& constraint,
                            int version);

// The first reference of the embedded file on handle that leads nowhere, as a broken rule naming
// the table and the column; empty when every one leads to a row; nullopt when the check cannot
// run (the handle's error says why).
std::optional<QString> sqliteReferenceFault(sqlite3* handle);

// What SQLite's integrity check finds wrong with the file on handle, shortened for a message;
// empty when it finds nothing; nullopt when the check cannot run (the handle's error says why).
std::optional<QString> sqliteIntegrityFault(sqlite3* handle);

// The plain tables of the embedded file on handle (no virtual table, none of SQLite's own) with
// their columns (no generated one), names in lower case; nullopt when they cannot be read.
std::optional<TableColumns> sqlitePlainTables(sqlite3* handle);

// The tables and columns an outside database holds, as sqlitePlainTables reads an embedded file and
// on the server the base tables of its public schema. Raises SqlFailure when they cannot be read.
TableColumns outsideTablesOf(const QSqlDatabase& db);

// What a database holds that a version of the program's schema (1 … schemaVersion()) does not make,
// each named as a message names it ("spoušť x (tabulka y)", "sloupec t.c"): the triggers, indexes,
// rules and policies on the program's tables, and the views, functions and event triggers beside
// them, that no version makes (another tool's, which a write of the program would fire); and the
// tables, columns, indexes, guards and functions that another version makes and version does not (a
// marker that does not tell what the schema holds, whose upgrade steps would run again). On the
// server, what the server makes for a table's keys and rules is the program's. Raises SqlFailure when
// the schema cannot be read.
struct UnknownObjects {
    QStringList foreign;
    QStringList ofOtherVersions;
};
UnknownObjects unknownObjectsOf(const QSqlDatabase& db, int version);

// Why a database holding those is refused, after its subject ("Databáze", "Zdrojová databáze"):
// "obsahuje objekty, které program Revize nevytvořil: …", else "neodpovídá verzi N, kterou udává
// její značka, obsahuje navíc: …"; empty when it holds neither.
QString unknownObjectsReason(const UnknownObjects& objects, int version);

// How an outside database differs from its version's schema: "chybí: …" with the tables and
// columns it lacks ("table", "table.column"), else "navíc: …" with those it holds beyond them;
// empty when it lacks and holds nothing more.
QString schemaMismatchReason(const QStringList& missing, const QStringList& extra);

}  // namespace schema
