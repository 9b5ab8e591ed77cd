/*
 * Reads what an outside database holds, from an embedded file through its own sqlite3 handle or
 * from the server through catalog queries, and turns what it finds into Czech reasons.
 * unknownObjectsOf compares the tables, columns and schema objects it finds with the union of
 * every schema version and with the marked version. It sorts the surplus into foreign objects and
 * objects of other versions. The reason builders map SQLite extended codes and server SQLSTATE
 * classes onto BrokenRule and pass through brokenRuleReason, so both engines word a broken rule
 * alike.
 */
#include "database/schema/OutsideChecks.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "platform/MessageText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace schema {

namespace {

// Maps the server's integrity-violation SQLSTATEs (unique, not null, check, foreign key) onto the
// rules; any other code of class 23 becomes Other.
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
    // An unnamed primary key is "<table>_pkey"; its column is the id key the version declares for
    // the table, and none when the version declares none.
    if (constraint == table + QStringLiteral("_pkey")) {
        for (const IdKey& key : idKeysOfVersion(version))
            if (key.table == table)
                return {key.column};
        return {};
    }
    const QString prefix = table + u'_';
    // "_fkey" is tried before "_key", which it also ends with; in the other order "revize_x_fkey"
    // would give "x_f". The size test demands a column between prefix and suffix: "revize_x_key"
    // has 12 > 7 + 4 characters, so mid(7, 1) gives "x".
    for (const QLatin1String suffix : {QLatin1String("_fkey"), QLatin1String("_key"), QLatin1String("_check")}) {
        if (constraint.startsWith(prefix) && constraint.endsWith(suffix) && constraint.size() > prefix.size() + suffix.size())
            return {constraint.mid(prefix.size(), constraint.size() - prefix.size() - suffix.size())};
    }
    return {};
}

QSet<QString> plainColumns(sqlite3* handle, const QString& table, bool& read)
{
    QSet<QString> columns;
    // hidden = 0 keeps ordinary columns only, leaving out generated columns and a virtual table's
    // hidden ones; the table name goes in as a quoted text literal.
    dbengine::SqliteStatement info(handle, QStringLiteral("SELECT name FROM pragma_table_xinfo(%1, 'main') WHERE hidden = 0")
                                               .arg(dbengine::quotedText(table)));
    while (info.step())
        columns.insert(info.text(0).toLower());
    // read is set only after the loop ends, so a failure midway marks the whole reading failed,
    // even though the set keeps the rows stepped so far.
    read = !info.failed();
    return columns;
}

// An object of a database's schema: its kind ("index", "trigger", "view", "rule", "policy",
// "function", "event trigger"), its name and the table it is on (empty for none), in lower case.
struct SchemaObject {
    QString kind;
    QString name;
    QString table;
    // Joining kind, name and table lets objects read from the catalog and from the schema scripts
    // compare as equal strings in sets.
    QString key() const { return kind + u'|' + name + u'|' + table; }
};

// An identifier of a script as the database keeps it: unquoted, in lower case.
QString plainName(const QString& identifier)
{
    // A quoted "My""X" loses its outer quotes and has each doubled quote made single, giving my"x;
    // both forms are lower-cased to match the catalog reading.
    if (identifier.size() >= 2 && identifier.startsWith(u'"') && identifier.endsWith(u'"'))
        return identifier.mid(1, identifier.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")).toLower();
    return identifier.toLower();
}

// The indexes, triggers and functions the schema script of version makes on engine.
QSet<QString> programObjectsOfVersion(Engine engine, int version)
{
    // A name is either a quoted identifier with doubled quotes inside or a run up to a blank, a
    // parenthesis or a quote, so "f(" captures f.
    static const QString name = QStringLiteral("(\"(?:[^\"]|\"\")+\"|[^\\s(\"]+)");
    static const QRegularExpression index(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?%1\\s+ON\\s+%1").arg(name),
                                          QRegularExpression::CaseInsensitiveOption);
    // The lazy match stops at the first ON after the name: "CREATE TRIGGER t AFTER INSERT ON
    // revize" gives t on revize.
    static const QRegularExpression trigger(QStringLiteral("^CREATE\\s+TRIGGER\\s+%1\\s.*?\\sON\\s+%1").arg(name),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression function(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+%1").arg(name),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<QString> objects;
    for (const QString& statement : schemaStatementsOfVersion(engine, version)) {
        // Each statement yields at most one object, tried as an index, then a trigger, then a
        // function; a function has no table.
        if (const QRegularExpressionMatch m = index.match(statement); m.hasMatch())
            objects.insert(SchemaObject{QStringLiteral("index"), plainName(m.captured(1)), plainName(m.captured(2))}.key());
        else if (const QRegularExpressionMatch t = trigger.match(statement); t.hasMatch())
            objects.insert(SchemaObject{QStringLiteral("trigger"), plainName(t.captured(1)), plainName(t.captured(2))}.key());
        else if (const QRegularExpressionMatch f = function.match(statement); f.hasMatch())
            objects.insert(SchemaObject{QStringLiteral("function"), plainName(f.captured(1)), QString()}.key());
    }
    return objects;
}

// The objects of db's schema besides its tables and what the engine makes for their keys and
// rules: on the server the indexes of constraints, the triggers of references and an extension's
// functions are the server's.
QList<SchemaObject> schemaObjectsOf(const QSqlDatabase& db)
{
    const QString source = QStringLiteral("schema::unknownObjectsOf");
    // On SQLite, indexes the engine makes for keys have no sql and drop out. On the server, the
    // query leaves out internal triggers (those of references), the _RETURN rule every view has,
    // indexes that back a constraint, and functions an extension owns. Event triggers belong to
    // the whole database, so they skip the schema filter and count unless disabled.
    const QString sql = dbengine::sqliteHandle(db)
        ? QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('index', 'trigger', 'view') AND sql IS NOT NULL")
        : QStringLiteral(
              "WITH here AS (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
              "SELECT 'trigger', t.tgname::text, c.relname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
              "WHERE NOT t.tgisinternal AND c.relnamespace IN (SELECT oid FROM here) "
              "UNION ALL SELECT 'rule', r.rulename::text, c.relname::text FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
              "WHERE r.rulename <> '_RETURN' AND c.relnamespace IN (SELECT oid FROM here) "
              "UNION ALL SELECT 'view', c.relname::text, '' FROM pg_class c WHERE c.relkind IN ('v', 'm') "
              "AND c.relnamespace IN (SELECT oid FROM here) "
              "UNION ALL SELECT 'index', i.relname::text, c.relname::text FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
              "JOIN pg_class c ON c.oid = x.indrelid WHERE c.relnamespace IN (SELECT oid FROM here) "
              "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid) "
              "UNION ALL SELECT 'policy', p.polname::text, c.relname::text FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid "
              "WHERE c.relnamespace IN (SELECT oid FROM here) "
              "UNION ALL SELECT 'function', p.proname::text, '' FROM pg_proc p WHERE p.pronamespace IN (SELECT oid FROM here) "
              "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid "
              "AND d.deptype = 'e') "
              "UNION ALL SELECT 'event trigger', e.evtname::text, '' FROM pg_event_trigger e WHERE e.evtenabled <> 'D'");
    QSqlQuery objects = dbengine::runPrepared(db, sql, {}, source);
    QList<SchemaObject> result;
    while (objects.next())
        result << SchemaObject{objects.value(0).toString(), objects.value(1).toString().toLower(),
                               objects.value(2).toString().toLower()};
    return result;
}

// An object as a message names it.
QString objectText(const SchemaObject& object)
{
    static const QMap<QString, QString> kinds{{QStringLiteral("index"), QStringLiteral("index")},
                                              {QStringLiteral("trigger"), QStringLiteral("spoušť")},
                                              {QStringLiteral("view"), QStringLiteral("pohled")},
                                              {QStringLiteral("rule"), QStringLiteral("pravidlo")},
                                              {QStringLiteral("policy"), QStringLiteral("zásada")},
                                              {QStringLiteral("function"), QStringLiteral("funkce")},
                                              {QStringLiteral("event trigger"), QStringLiteral("spoušť událostí")}};
    // A view's table is not added, since on SQLite a view's tbl_name is the view's own name.
    QString text = kinds.value(object.kind) + u' ' + messagetext::shortenedOutsideText(object.name);
    if (!object.table.isEmpty() && object.kind != u"view")
        text += QStringLiteral(" (tabulka %1)").arg(messagetext::shortenedOutsideText(object.table));
    return text;
}

}  // namespace

UnknownObjects unknownObjectsOf(const QSqlDatabase& db, int version)
{
    const Engine engine = engineOf(db);
    TableColumns everyVersionsTables;
    QSet<QString> everyVersionsObjects;
    // Versions 1 through schemaVersion() all feed the unions that tell another version's leftovers
    // apart from another tool's objects.
    for (int v = 1; v <= schemaVersion(); ++v) {
        const TableColumns tables = tablesOfVersion(v);
        for (auto it = tables.cbegin(); it != tables.cend(); ++it)
            everyVersionsTables[it.key()].unite(it.value());
        everyVersionsObjects.unite(programObjectsOfVersion(engine, v));
    }
    const TableColumns versionsTables = tablesOfVersion(version);
    const QSet<QString> versionsObjects = programObjectsOfVersion(engine, version);

    UnknownObjects unknown;
    QStringList otherVersionsObjects;
    const TableColumns held = outsideTablesOf(db);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        const auto known = versionsTables.constFind(it.key());
        // A table the version lacks is listed only when some version makes it; a table no version
        // makes belongs to another program and is passed over.
        if (known == versionsTables.cend()) {
            if (everyVersionsTables.contains(it.key()))
                unknown.ofOtherVersions << QStringLiteral("tabulka ") + messagetext::shortenedOutsideText(it.key());
            continue;
        }
        // A column is likewise listed only when some version gives the table that column; a column
        // no version has is not listed here.
        for (const QString& column : it.value())
            if (!known->contains(column) && everyVersionsTables.value(it.key()).contains(column))
                unknown.ofOtherVersions << QStringLiteral("sloupec ") + messagetext::shortenedOutsideText(it.key() + u'.' + column);
    }
    for (const SchemaObject& object : schemaObjectsOf(db)) {
        // A table of another program is no concern of its own: the program never writes it.
        if (!object.table.isEmpty() && object.kind != u"view" && !everyVersionsTables.contains(object.table))
            continue;
        // An object the version's own script makes is expected. One that another version's script
        // makes is listed as belonging to another version, and anything else as foreign.
        if (versionsObjects.contains(object.key()))
            continue;
        (everyVersionsObjects.contains(object.key()) ? otherVersionsObjects : unknown.foreign) << objectText(object);
    }
    // Tables and columns first, then the objects on them.
    unknown.foreign.sort();
    // Two objects can be named alike, such as overloaded server functions sharing one name, so
    // duplicate texts are removed.
    unknown.foreign.removeDuplicates();
    unknown.ofOtherVersions.sort();
    otherVersionsObjects.sort();
    otherVersionsObjects.removeDuplicates();
    unknown.ofOtherVersions += otherVersionsObjects;
    return unknown;
}

QString unknownObjectsReason(const UnknownObjects& objects, int version)
{
    // Foreign objects take precedence: when both lists are filled, only the foreign ones are
    // named.
    if (!objects.foreign.isEmpty())
        return QStringLiteral("obsahuje objekty, které program Revize nevytvořil: %1").arg(messagetext::firstFewAndMore(objects.foreign));
    if (!objects.ofOtherVersions.isEmpty())
        return QStringLiteral("neodpovídá verzi %1, kterou udává její značka, obsahuje navíc: %2")
            .arg(version)
            .arg(messagetext::firstFewAndMore(objects.ofOtherVersions));
    return {};
}

QString brokenRuleReason(BrokenRule rule, const QString& table, const QStringList& columns, const QString& detail)
{
    const QString named = columns.join(QStringLiteral(", "));
    // One column takes the singular phrase, more take the plural; the phrase is appended only when
    // columns is not empty.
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
    // The part after the first ": " names the columns. With table revize, "UNIQUE constraint
    // failed: revize.id, revize.x" yields id and x; items of another table are dropped.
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
        // A check's message names its expression rather than columns, so that text becomes the
        // detail; a reference failure names nothing.
        return brokenRuleReason(BrokenRule::Check, table, {}, named);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return brokenRuleReason(BrokenRule::Reference, table, {});
    default:
        break;
    }
    // The low byte of an extended code is its primary code, so any other constraint code becomes
    // Other with the columns found. A value too big, of the wrong type or out of range becomes
    // Other without columns.
    if ((extendedCode & 0xff) == SQLITE_CONSTRAINT)
        return brokenRuleReason(BrokenRule::Other, table, columns);
    if ((extendedCode & 0xff) == SQLITE_TOOBIG || (extendedCode & 0xff) == SQLITE_MISMATCH || (extendedCode & 0xff) == SQLITE_RANGE)
        return brokenRuleReason(BrokenRule::Other, table, {});
    return {};
}

QString serverRefusalReason(const QString& state, const QString& table, const QString& column, const QString& constraint,
                            int version)
{
    // Class 23 is an integrity violation. When the server gives no column, the column is taken
    // from the constraint's name; only a check passes that name on as detail.
    if (state.startsWith(QLatin1String("23"))) {
        const BrokenRule rule = ruleOfState(state);
        const QStringList columns = !column.isEmpty() ? QStringList{column} : constraintColumns(table, constraint, version);
        return brokenRuleReason(rule, table, columns, rule == BrokenRule::Check ? constraint : QString());
    }
    // Class 22 is a data exception, a value the server cannot take.
    if (state.startsWith(QLatin1String("22")))
        return brokenRuleReason(BrokenRule::Other, table, column.isEmpty() ? QStringList() : QStringList{column});
    return {};
}

std::optional<QString> sqliteReferenceFault(sqlite3* handle)
{
    // Each dangling reference is joined to its key's definition by fkid to learn the referencing
    // column; only the first row is reported.
    dbengine::SqliteStatement references(handle, QStringLiteral("SELECT c.\"table\", k.\"from\" FROM pragma_foreign_key_check AS c "
                                                                "JOIN pragma_foreign_key_list(c.\"table\") AS k ON k.id = c.fkid"));
    if (references.step())
        return brokenRuleReason(BrokenRule::Reference, references.text(0), {references.text(1)});
    // failed() is asked only after step() stops, which tells a clean check from one that could not
    // run.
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
            // Names starting with sqlite_ are SQLite's own tables, such as sqlite_sequence;
            // virtual tables are recognised by the statement that made them.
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
        // One table whose columns cannot be read fails the whole reading.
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
        // The thrown error carries the handle's message, with its extended result code as the
        // native code.
        throw dbengine::SqlFailure(QSqlError(QStringLiteral("Unable to read the tables"), dbengine::sqliteErrorText(handle),
                                             QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle))),
                                   db, source);
    }
    TableColumns result;
    // Only base tables of the public schema count, so views are left out. The left join keeps a
    // table without columns, which then appears with an empty set.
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
    // Missing items take precedence over extra ones; only one list is ever named.
    if (!missing.isEmpty())
        return QStringLiteral("chybí: %1").arg(messagetext::firstFewAndMore(missing));
    if (!extra.isEmpty())
        return QStringLiteral("navíc: %1").arg(messagetext::firstFewAndMore(extra));
    return {};
}

}  // namespace schema
