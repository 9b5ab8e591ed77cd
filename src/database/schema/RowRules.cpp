/*
 * Derives each column's value type and nullability for a schema version by running that version's
 * SQLite script in a throwaway in-memory database and reading back the declared columns. The
 * current version's rules are read once and kept. RowRules binds those rules to the column order
 * of one outside table's rows. Each value is converted by its column's type, and the first value
 * that breaks its rule stops the row. A missing required value is then checked, key first.
 * Messages name the row by its key's value when that converts, otherwise by its position.
 */
#include "database/schema/RowRules.h"

#include "database/engine/SqlFailure.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/Schema.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace schema {

namespace {

// The truth values of the schema: INTEGER columns that hold 0 or 1 alone. The schema declares
// them INTEGER like any number; the program's check boxes and filters read nothing else.
bool isFlag(const QString& table, const QString& column)
{
    // Built once, on the first call; the question table's flags are obsluha and o1 to o20.
    static const QMap<QString, QStringList> flags = [] {
        QStringList questionFlags{QStringLiteral("obsluha")};
        for (int circuit = 1; circuit <= 20; ++circuit)
            questionFlags << QStringLiteral("o%1").arg(circuit);
        return QMap<QString, QStringList>{
            {QStringLiteral("tns_specifikace"), {QStringLiteral("vyrazena"), QStringLiteral("mimo_provoz")}},
            {QStringLiteral("tns_prostory"), {QStringLiteral("vyhrazeny")}},
            {QStringLiteral("revize"), {QStringLiteral("fakturovano"), QStringLiteral("vytistena")}},
            {QStringLiteral("zavady"), {QStringLiteral("pridat")}},
            {QStringLiteral("doporuceni"), {QStringLiteral("pridat")}},
            {QStringLiteral("vyjadreni"), {QStringLiteral("pridat")}},
            {QStringLiteral("testy_okruhy"), {QStringLiteral("pro_revizaky"), QStringLiteral("pro_obsluhy")}},
            {QStringLiteral("testy_otázky"), questionFlags},
        };
    }();
    // value() gives an empty list for a table not in the map, so every column of such a table is
    // no flag.
    return flags.value(table).contains(column);
}

ValueType typeOfDeclared(const QString& table, const QString& column, const QString& declared)
{
    // Compared upper-cased, so "integer" matches. Any other spelling, such as "INT" or
    // "TIMESTAMP", throws.
    const QString type = declared.toUpper();
    if (type == QLatin1String("INTEGER"))
        return isFlag(table, column) ? ValueType::Flag : ValueType::Integer;
    if (type == QLatin1String("DOUBLE PRECISION"))
        return ValueType::Decimal;
    if (type == QLatin1String("TEXT"))
        return ValueType::Text;
    if (type == QLatin1String("DATE"))
        return ValueType::Date;
    if (type == QLatin1String("TIMESTAMP(0)"))
        return ValueType::Moment;
    throw RuntimeError(kSchemaError, QStringLiteral("Column %1.%2 has a type without a rule: %3").arg(table, column, declared),
                       QStringLiteral("schema"));
}

TableRules readRules(int version)
{
    // A fresh connection name per call, so two reads never share a named QSqlDatabase connection.
    const QString name = QStringLiteral("revize_value_rules_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    TableRules rules;
    {
        // The handle and query live in this block so that they are destroyed before removeDatabase
        // below releases the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw dbengine::SqlFailure(db.lastError(), db, QStringLiteral("schema"));
        for (const QString& statement : schemaStatementsOfVersion(Engine::SQLite, version))
            runStatement(db, statement);
        QSqlQuery columns(db);
        // Names are lowered to match the lower-case keys of the rules; SQLite's internal sqlite_
        // tables are left out.
        if (!columns.exec(QStringLiteral("SELECT lower(t.name), lower(c.name), c.type, c.\"notnull\", c.pk "
                                         "FROM sqlite_schema t, pragma_table_info(t.name) c "
                                         "WHERE t.type = 'table' AND substr(t.name, 1, 7) <> 'sqlite_'")))
            throw dbengine::SqlFailure(columns.lastError(), db, QStringLiteral("schema"));
        while (columns.next()) {
            const QString table = columns.value(0).toString();
            const QString column = columns.value(1).toString();
            // Nullable only when the column is neither NOT NULL nor part of the primary key. A
            // column with notnull 0 and pk 1 is not nullable.
            rules[table].insert(column, {typeOfDeclared(table, column, columns.value(2).toString()),
                                         columns.value(3).toInt() == 0 && columns.value(4).toInt() == 0});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rules;
}

}  // namespace

TableRules columnRulesOfVersion(int version)
{
    // A version other than the current one is read anew on each call.
    if (version != schemaVersion())
        return readRules(version);
    static const TableRules current = readRules(schemaVersion());
    return current;
}

RowRules::RowRules(const TableRules& rules, int version, const QString& table, const QStringList& columns)
    : table_(table), columns_(columns)
{
    // A table the version lacks gives an empty map, so each of its columns gets no rule.
    const ColumnRules ofTable = rules.value(table);
    for (const QString& column : columns) {
        const auto rule = ofTable.constFind(column);
        // No rule (nullopt) marks a column the version lacks; hold stores a null QVariant for it.
        rules_ << (rule == ofTable.cend() ? std::nullopt : std::optional<ColumnRule>(*rule));
    }
    const QStringList key = keyColumnsOfVersion(version).value(table);
    // Only a one-column key names rows. A composite key, or a key column absent from columns
    // (indexOf gives -1), leaves key_ at -1 and rows are named by position.
    if (key.size() == 1)
        key_ = columns.indexOf(key.first());
}

QString RowRules::hold(const QList<StoredValue>& row, qint64 position, QVariantList& held) const
{
    // On a refusal, held keeps only the values converted before the failing column.
    held.clear();
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        if (!rules_.at(i)) {
            held << QVariant();
            continue;
        }
        // row is indexed by the same positions as rules_, so it must have a value for every
        // column.
        HeldValue value = heldValue(rules_.at(i)->type, row.at(i));
        if (const QString why = valueReason(table_ + u'.' + columns_.at(i), value); !why.isEmpty())
            return QStringLiteral("%1 (%2)").arg(why, rowName(row, i, position));
        held << std::move(value.value);
    }
    // A missing value once every value is read, the key's first: a row without a key is no row.
    QList<qsizetype> order;
    // Key first, then the rest in order: columns a, id, b with key_ 1 give the order 1, 0, 2.
    if (key_ >= 0)
        order << key_;
    for (qsizetype i = 0; i < rules_.size(); ++i)
        if (i != key_)
            order << i;
    // Columns without a rule are skipped; a nullable column may stay null.
    for (const qsizetype i : std::as_const(order))
        if (rules_.at(i) && !rules_.at(i)->nullable && held.at(i).isNull())
            return QStringLiteral("%1 (%2)").arg(brokenRuleReason(BrokenRule::NotNull, table_, {columns_.at(i)}), rowName(row, i, position));
    return {};
}

// A row by its key ("záznam s id 5") when the key holds a value by its rule, else by its position
// ("záznam č. 3").
QString RowRules::rowName(const QList<StoredValue>& row, qsizetype faulty, qint64 position) const
{
    // The failing column is never used as the name. A key that is itself faulty makes the row
    // named by position.
    if (key_ >= 0 && key_ != faulty && rules_.at(key_)) {
        const HeldValue key = heldValue(rules_.at(key_)->type, row.at(key_));
        // Only a key that converted without fault and is not null names the row.
        if (key.fault == HeldValue::kHeld && !key.value.isNull()) {
            const QString shown = key.value.typeId() == QMetaType::QString
                ? QStringLiteral("„%1“").arg(messagetext::shortenedOutsideText(key.value.toString()))
                : key.value.toString();
            return QStringLiteral("záznam s %1 %2").arg(columns_.at(key_), shown);
        }
    }
    // position is the caller's count of rows, from 1.
    return QStringLiteral("záznam č. %1").arg(position);
}

}  // namespace schema
