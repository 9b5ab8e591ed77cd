#pragma once
#include <QSqlDatabase>

// Moving a firm's data between two databases of our schema, the embedded file and a server's.
namespace kalmiset {

// What target holds before the copy: our schema, or nothing (an empty server database, which
// gets the schema in the copy's transaction, so that a failed copy leaves it empty).
enum class TargetSchema { Present, MadeWithTheRows };

// Raises AttachRefused when target holds operators: no transfer writes over them.
void refuseTargetWithOperators(const QSqlDatabase& target);

// Copies every row of source into target, which holds our current schema and no operators. The
// source is read and never changed: one of an older version is upgraded inside a transaction of its
// own that is rolled back after the copy. It is refused when it holds anything the program's schema
// of its marked version does not make (another tool's trigger, what a later version makes). The
// source is checked as a restore checks a backup, in the same words: before target is touched, an
// embedded file's soundness, the tables and columns of the version and no more, and counters the
// program can continue; as the rows are copied, each value by its column's rule
// (schema::RowRules), each key one the database could have given out, and the rules of the schema
// the rows break. In one transaction on target its rows are replaced table by table, every id
// kept, and the row counts of each table compared; then, just before the commit, each id counter
// is continued after the copied ids and after the ids the source's counter had given out (never
// lowered). Raises RuntimeError with the reason (AttachRefused for a target or source the copy
// refuses) and leaves target unchanged on any failure, a server's counters put back when the
// commit fails.
void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target, TargetSchema targetSchema = TargetSchema::Present);

}  // namespace kalmiset
