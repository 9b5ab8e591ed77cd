#include "database/schema/OutsideChecks.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "platform/MessageText.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace schema {

namespace {

BrokenRule ruleOfState(const QString& state)
{
    if (state == u"23505")
        return BrokenRule::Unique;
    if (state == u"23502")
        return BrokenRule::NotNull;
    if (state == u"23514")
        return BrokenRule::Check;
    if (state == u"23503")
        return BrokenRule::Reference;
    return BrokenRule::Other;
}

// The column a constraint of the program's schema concerns, as the server names constraints made
// without a name.
QStringList constraintColumns(const QString& table, const QString& constraint, int version)
{
    if (constraint == table + QStringLiteral("_pkey")) {
        for (const IdKey& key : idKeysOfVersion(version))
            if (key.table == table)
                return {key.column};
        return {};
    }
    const QString prefix = table + u'_';
    for (const QLatin1String suffix : {QLatin1String("_fkey"), QLatin1String("_key"), QLatin1String("_check")}) {
        if (constraint.startsWith(prefix) && constraint.endsWith(suffix) && constraint.size() > prefix.size() + suffix.size())
            return {constraint.mid(prefix.size(), constraint.size() - prefix.size() - suffix.size())};
    }
    return {};
}

QSet<QString> plainColumns(sqlite3* handle, const QString& table, bool& read)
{
    QSet<QString> columns;
    dbengine::SqliteStatement info(handle, QStringLiteral("SELECT name FROM pragma_table_xinfo(%1, 'main') WHERE hidden = 0")
                                               .arg(dbengine::quotedText(table)));
    while (info.step())
        columns.insert(info.text(0).toLower());
    read = !info.failed();
    return columns;
}

}  // namespace

QString brokenRuleReason(BrokenRule rule, const QString& table, const QStringList& columns, const QString& detail)
{
    const QString named = columns.join(QStringLiteral(", "));
    const QString inColumns = columns.size() > 1 ? QStringLiteral("ve sloupcích %1").arg(named)
                                                 : QStringLiteral("ve sloupci %1").arg(named);
    QString why;
    switch (rule) {
    case BrokenRule::Unique:
        why = QStringLiteral("tabulka %1 obsahuje více záznamů se stejnou hodnotou").arg(table);
        break;
    case BrokenRule::NotNull:
        why = QStringLiteral("tabulka %1 obsahuje záznam bez hodnoty").arg(table);
        break;
    case BrokenRule::Check:
        why = QStringLiteral("tabulka %1 obsahuje hodnotu, kterou program nepřipouští").arg(table);
        break;
    case BrokenRule::Reference:
        why = QStringLiteral("řádky tabulky %1 odkazují na chybějící záznamy").arg(table);
        break;
    case BrokenRule::Other:
        why = QStringLiteral("tabulka %1 obsahuje záznam, který program nepřipouští").arg(table);
        break;
    }
    if (!columns.isEmpty())
        why += u' ' + inColumns;
    if (!detail.isEmpty())
        why += QStringLiteral(" (%1)").arg(messagetext::shortenedOutsideText(detail));
    return why;
}

QString sqliteConstraintReason(int extendedCode, const QString& table, const QString& message)
{
    const QString named = message.section(QStringLiteral(": "), 1);
    QStringList columns;
    for (const QString& item : named.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        if (item.startsWith(table + QLatin1Char('.')))
            columns << item.mid(table.size() + 1);
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return brokenRuleReason(BrokenRule::Unique, table, columns);
    case SQLITE_CONSTRAINT_NOTNULL:
        return brokenRuleReason(BrokenRule::NotNull, table, columns);
    case SQLITE_CONSTRAINT_CHECK:
        return brokenRuleReason(BrokenRule::Check, table, {}, named);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return brokenRuleReason(BrokenRule::Reference, table, {});
    default:
        break;
    }
    if ((extendedCode & 0xff) == SQLITE_CONSTRAINT)
        return brokenRuleReason(BrokenRule::Other, table, columns);
    if ((extendedCode & 0xff) == SQLITE_TOOBIG || (extendedCode & 0xff) == SQLITE_MISMATCH || (extendedCode & 0xff) == SQLITE_RANGE)
        return brokenRuleReason(BrokenRule::Other, table, {});
    return {};
}

QString serverRefusalReason(const QString& state, const QString& table, const QString& column, const QString& constraint,
                            int version)
{
    if (state.startsWith(QLatin1String("23"))) {
        const BrokenRule rule = ruleOfState(state);
        const QStringList columns = !column.isEmpty() ? QStringList{column} : constraintColumns(table, constraint, version);
        return brokenRuleReason(rule, table, columns, rule == BrokenRule::Check ? constraint : QString());
    }
    if (state.startsWith(QLatin1String("22")))
        return brokenRuleReason(BrokenRule::Other, table, column.isEmpty() ? QStringList() : QStringList{column});
    return {};
}

std::optional<QString> sqliteReferenceFault(sqlite3* handle)
{
    dbengine::SqliteStatement references(handle, QStringLiteral("SELECT c.\"table\", k.\"from\" FROM pragma_foreign_key_check AS c "
                                                                "JOIN pragma_foreign_key_list(c.\"table\") AS k ON k.id = c.fkid"));
    if (references.step())
        return brokenRuleReason(BrokenRule::Reference, references.text(0), {references.text(1)});
    if (references.failed())
        return std::nullopt;
    return QString();
}

std::optional<QString> sqliteIntegrityFault(sqlite3* handle)
{
    dbengine::SqliteStatement check(handle, QStringLiteral("PRAGMA integrity_check"));
    if (!check.step())
        return std::nullopt;
    if (check.text(0) == QLatin1String("ok"))
        return QString();
    return messagetext::shortenedOutsideText(check.text(0));
}

std::optional<TableColumns> sqlitePlainTables(sqlite3* handle)
{
    QStringList tables;
    {
        dbengine::SqliteStatement objects(handle, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type = 'table'"));
        while (objects.step()) {
            const QString name = objects.text(0).toLower();
            if (!name.startsWith(QLatin1String("sqlite_"))
                && !objects.text(1).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                tables << name;
        }
        if (objects.failed())
            return std::nullopt;
    }
    TableColumns result;
    for (const QString& table : std::as_const(tables)) {
        bool read = false;
        result.insert(table, plainColumns(handle, table, read));
        if (!read)
            return std::nullopt;
    }
    return result;
}

TableColumns outsideTablesOf(const QSqlDatabase& db)
{
    const QString source = QStringLiteral("schema::outsideTablesOf");
    if (sqlite3* handle = dbengine::sqliteHandle(db)) {
        if (const std::optional<TableColumns> tables = sqlitePlainTables(handle))
            return *tables;
        throw dbengine::SqlFailure(QSqlError(QStringLiteral("Unable to read the tables"), dbengine::sqliteErrorText(handle),
                                             QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle))),
                                   db, source);
    }
    TableColumns result;
    QSqlQuery columns = dbengine::runPrepared(
        db,
        QStringLiteral("SELECT lower(t.table_name), lower(c.column_name) FROM information_schema.tables t "
                       "LEFT JOIN information_schema.columns c ON c.table_schema = t.table_schema AND c.table_name = t.table_name "
                       "WHERE t.table_schema = 'public' AND t.table_type = 'BASE TABLE'"),
        {}, source);
    while (columns.next()) {
        QSet<QString>& ofTable = result[columns.value(0).toString()];
        if (!columns.isNull(1))
            ofTable.insert(columns.value(1).toString());
    }
    return result;
}

QString schemaMismatchReason(const QStringList& missing, const QStringList& extra)
{
    if (!missing.isEmpty())
        return QStringLiteral("chybí: %1").arg(messagetext::firstFewAndMore(missing));
    if (!extra.isEmpty())
        return QStringLiteral("navíc: %1").arg(messagetext::firstFewAndMore(extra));
    return {};
}

}  // namespace schema
