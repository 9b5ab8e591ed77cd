#pragma once
#include "database/schema/ValueRules.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The rules of the columns of the schema's tables: which type's rule (ValueRules) reads a value
// from outside into each column, and the rows of a table read by them.
namespace schema {

// A column's type, and whether it may hold no value (a key never may).
struct ColumnRule {
    ValueType type = ValueType::Text;
    bool nullable = true;
};
using ColumnRules = QMap<QString, ColumnRule>;   // by column
using TableRules = QMap<QString, ColumnRules>;   // by table

// The rule of every column of that version's tables, names in lower case.
TableRules columnRulesOfVersion(int version);

// Reads the rows of one table of an outside database by the rules of its columns.
class RowRules {
public:
    // columns: those of the table the rows give, in their order; rules: the version's. A column the
    // version does not have is not read (no value is held for it): the check of the tables and
    // columns refuses it.
    RowRules(const TableRules& rules, int version, const QString& table, const QStringList& columns);

    // The values the program stores for row (one stored value per column) into held; position counts
    // the table's rows from 1 as the database gives them. Why the row cannot be held, naming the
    // table, the column and the row (by its key where the key is held, else by its position); empty
    // when it can. No value in a column that needs one breaks the schema's rule (brokenRuleReason).
    QString hold(const QList<StoredValue>& row, qint64 position, QVariantList& held) const;

private:
    QString rowName(const QList<StoredValue>& row, qsizetype faulty, qint64 position) const;

    QString table_;
    QStringList columns_;
    QList<std::optional<ColumnRule>> rules_;
    qsizetype key_ = -1;
};
}  // namespace schema
