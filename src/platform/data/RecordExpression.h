#pragma once
#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// Filter, find and sort texts of recordsets, and the value comparison they share.
namespace data::expr {

using ColumnLookup = std::function<int(const QString& field)>;   // -1 when unknown
using RowPredicate = std::function<bool(const QVariantList& row)>;

struct SortKey {
    int column = -1;
    bool descending = false;
};

bool isNull(const QVariant& value);

// Orders two field values: nulls first, then numbers, dates, booleans or text (collated).
int compareValues(const QVariant& a, const QVariant& b, const QCollator& collator);
bool sameValue(const QVariant& a, const QVariant& b, const QCollator& collator);   // nulls never match

// "a = 1 AND (b <> 'x' OR c = false)", "d IS NULL", "e LIKE 'ab*'"; "" accepts every row.
// Raises RuntimeError (wrong arguments, unknown field).
RowPredicate parseCriteria(const QString& text, const ColumnLookup& columnOf);

// "a ASC, b DESC"; "" gives no keys.
QList<SortKey> parseSort(const QString& text, const ColumnLookup& columnOf);

QCollator textCollator();

// The place of each text in the collator's order, from 0; texts the collator holds equal share
// the place of the first of them.
std::vector<int> textRanks(const QStringList& texts, const QCollator& collator);

// One number per value that orders as compareValues does (nulls lowest, equal values equal),
// so that a sort compares numbers instead of values; nullopt when the values mix kinds
// (text with numbers, say) and only compareValues orders them.
std::optional<std::vector<double>> sortKeys(const std::vector<const QVariant*>& values, const QCollator& collator);

}  // namespace data::expr
