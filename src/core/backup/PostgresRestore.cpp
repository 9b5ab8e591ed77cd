/*
 * Reads a pg_dump custom archive without touching the server, then loads its rows into a freshly
 * made schema. runTool runs pg_restore with limits on time and output. readDumpedBackup checks the
 * header and table of contents, reads the schema_info marker for the dump's version, and has
 * pg_restore print that version's tables as plain COPY blocks; parseDumpedRows accepts them only
 * when every line is a known frame line or a COPY block of those tables. restoreDumpedRows runs
 * inside a transaction the caller holds (its SET LOCAL needs one): it drops and recreates the
 * public schema at the dump's version, streams each table's rows through the COPY protocol in load
 * order, upgrades the schema and moves each identity sequence past ids handed out before.
 * identitiesGivenOut has to read the live sequences before that drop, since its values feed
 * continueIdentities.
 */
#include "PostgresRestore.h"

#include "BackupEngine.h"
#include "database/engine/PostgresHandle.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "platform/RuntimeError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <optional>

namespace backup {

namespace {

const QString kSource = QStringLiteral("frmZaloha");
constexpr int kProcessTimeoutMs = 10 * 60 * 1000;
// runTool wakes this often to drain the tool's pipes.
constexpr int kReadIntervalMs = 50;
// Cap on stdout plus stderr bytes from one tool run; tests lower it through setToolOutputCapBytes.
qint64 toolOutputCap = kToolOutputCapBytes;
// COPY data goes to the server in pieces of 1 MiB, well within the int length that PQputCopyData
// takes.
constexpr qsizetype kCopyChunk = 1 << 20;
// The table that marks a dump as this program's and holds its schema version.
const QString kMarkerTable = QStringLiteral("schema_info");

[[noreturn]] void fail(const QString& why) { throw RuntimeError(kFailed, why, kSource); }

[[noreturn]] void failDamaged(const QString& file, const QString& reason)
{
    fail(QStringLiteral("Záloha %1 je poškozená: %2").arg(file, reason));
}

[[noreturn]] void refuseRows(const QString& file, const QString& table, const QString& reason)
{
    failDamaged(file, QStringLiteral("tabulka %1: %2").arg(table, reason));
}

// Only the first 80 bytes of the line go into the message, so a long data row cannot flood it.
[[noreturn]] void refuseLine(const QString& file, const QByteArray& line)
{
    failDamaged(file, QStringLiteral("neočekávaný řádek „%1“").arg(QString::fromUtf8(line.left(80))));
}

// Moves at past expected only when the text continues with it at that point; otherwise at stays
// unchanged.
bool skipText(const QString& text, qsizetype& at, QStringView expected)
{
    if (!QStringView(text).mid(at).startsWith(expected))
        return false;
    at += expected.size();
    return true;
}

// Lower-case ASCII letters and "_" anywhere, digits anywhere but first; every other name needs
// quotes in pg_dump's output.
bool isBareIdentifierChar(QChar c, bool first)
{
    return (c >= u'a' && c <= u'z') || c == u'_' || (!first && c >= u'0' && c <= u'9');
}

// An identifier as pg_dump writes it, from at on: lower-case letters, digits and "_" bare,
// anything else in double quotes with a quote doubled. Moves at past it; nullopt when none.
std::optional<QString> identifierAt(const QString& text, qsizetype& at)
{
    // Quoted form. Example: text "a""b" followed by a space gives the name a"b, with at on the
    // space.
    if (at < text.size() && text.at(at) == u'"') {
        QString name;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text.at(i) != u'"') {
                name += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                name += u'"';
                ++i;
            } else {
                // A pair of quotes with nothing inside is no identifier.
                if (name.isEmpty())
                    return std::nullopt;
                at = i + 1;
                return name;
            }
        }
        // The text ended inside the quotes: unterminated, so no identifier.
        return std::nullopt;
    }
    // Bare form: the longest run of identifier characters from at; a first character that cannot
    // start a name gives nullopt.
    qsizetype end = at;
    while (end < text.size() && isBareIdentifierChar(text.at(end), end == at))
        ++end;
    if (end == at)
        return std::nullopt;
    const QString name = text.mid(at, end - at);
    at = end;
    return name;
}

struct CopyLine {
    QString table;
    QStringList columns;
};

// A line "COPY public.<table> (<column>, …) FROM stdin;" of one of tables; nullopt for any
// other line, another table, or a column named twice.
std::optional<CopyLine> copyLine(const QString& line, const QStringList& tables)
{
    // Example: with t in tables, COPY public.t (id, "Name") FROM stdin; gives table t and columns
    // [id, Name].
    qsizetype at = 0;
    if (!skipText(line, at, u"COPY public."))
        return std::nullopt;
    const std::optional<QString> table = identifierAt(line, at);
    if (!table || !tables.contains(*table) || !skipText(line, at, u" ("))
        return std::nullopt;
    CopyLine copy{*table, {}};
    do {
        const std::optional<QString> column = identifierAt(line, at);
        // A column named twice refuses the line; the load would otherwise send it twice.
        if (!column || copy.columns.contains(*column))
            return std::nullopt;
        copy.columns << *column;
    } while (skipText(line, at, u", "));
    // The line must end right after the closing text; anything trailing refuses it.
    if (!skipText(line, at, u") FROM stdin;") || at != line.size())
        return std::nullopt;
    return copy;
}

// A line pg_restore writes around the rows: a comment, the \restrict pair, a setting of the
// session. Rows in another encoding than UTF-8 refuse the dump: its names would not match.
bool isFrameLine(const QByteArray& line, const QString& file)
{
    // Blank lines and SQL comment lines pass as frame.
    if (line.isEmpty() || line.startsWith("--"))
        return true;
    static const QRegularExpression restrictKey(QStringLiteral(R"(^\\(?:un)?restrict [A-Za-z0-9]+$)"));
    // Only a SET of one of the listed settings, to a bare or single-quoted simple value, is a
    // frame line; any other SET refuses the dump as an unexpected line.
    static const QRegularExpression setting(QStringLiteral(R"(^SET ([a-z_]+) = ('[A-Za-z0-9_]*'|[A-Za-z0-9_]+);$)"));
    static const QSet<QString> settings{
        QStringLiteral("statement_timeout"),   QStringLiteral("lock_timeout"),
        QStringLiteral("idle_in_transaction_session_timeout"), QStringLiteral("transaction_timeout"),
        QStringLiteral("client_encoding"),     QStringLiteral("standard_conforming_strings"),
        QStringLiteral("check_function_bodies"), QStringLiteral("xmloption"),
        QStringLiteral("client_min_messages"), QStringLiteral("row_security"),
        QStringLiteral("default_tablespace"),  QStringLiteral("default_table_access_method"),
        QStringLiteral("default_with_oids")};
    const QString text = QString::fromUtf8(line);
    // The exact search_path reset that pg_dump writes.
    if (text == u"SELECT pg_catalog.set_config('search_path', '', false);" || restrictKey.match(text).hasMatch())
        return true;
    const QRegularExpressionMatch m = setting.match(text);
    if (!m.hasMatch() || !settings.contains(m.captured(1)))
        return false;
    // A client_encoding other than 'UTF8' refuses the whole backup with its own message instead of
    // as an unexpected line.
    if (m.captured(1) == u"client_encoding" && m.captured(2) != u"'UTF8'")
        fail(QStringLiteral("Záloha %1 je v kódování %2, obnovit lze jen zálohu v kódování UTF8.").arg(file, m.captured(2)));
    return true;
}

DumpedTables readDumpedRows(const QString& file, const QStringList& tables)
{
    // --data-only with one --table per name prints only those tables' rows, as COPY blocks on
    // stdout (--file=-).
    QStringList args{QStringLiteral("--data-only"), QStringLiteral("--schema=public")};
    for (const QString& table : tables)
        args << QStringLiteral("--table=") + table;
    args << QStringLiteral("--file=-") << file;
    const ToolResult r = runTool(QStringLiteral("pg_restore"), args);
    if (r.exitCode != 0)
        failDamaged(file, r.errors);
    return parseDumpedRows(r.output, tables, file);
}

// The version the dump's marker names; 0 when the dump carries no marker of ours.
int dumpedSchemaVersionOf(const QString& file)
{
    // No block for the marker table (not dumped, or no rows) gives 0.
    const DumpedTables dumped = readDumpedRows(file, {kMarkerTable});
    const auto rows = dumped.constFind(kMarkerTable);
    if (rows == dumped.cend())
        return 0;
    // Columns are found by name in the COPY line, so their order in the dump does not matter; a
    // missing one gives 0.
    const qsizetype id = rows->columns.indexOf(QStringLiteral("id"));
    const qsizetype application = rows->columns.indexOf(QStringLiteral("application"));
    const qsizetype version = rows->columns.indexOf(QStringLiteral("version"));
    if (id < 0 || application < 0 || version < 0)
        return 0;
    // One to nine digits with no leading zero: toInt cannot overflow, and 0 or a negative value
    // never passes.
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,8}$"));
    // Rows split on tabs, COPY text format's field separator. Only a row with id "1" and this
    // program's application name yields a version; e.g. fields "1", that name and "12" give 12.
    // The empty piece after the final newline has the wrong field count and is skipped.
    for (const QByteArray& line : rows->lines.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == rows->columns.size() && fields.at(id) == "1"
            && fields.at(application) == schema::kApplicationName
            && number.match(QString::fromLatin1(fields.at(version))).hasMatch())
            return fields.at(version).toInt();
    }
    return 0;
}

QSet<QString> columnSet(const DumpedRows& rows) { return QSet<QString>(rows.columns.cbegin(), rows.columns.cend()); }

// "table.column" for each column the table does not have.
QStringList unknownColumns(const QString& table, const QSet<QString>& columns, const QSet<QString>& known)
{
    QStringList unknown;
    for (const QString& column : columns)
        if (!known.contains(column))
            unknown << table + u'.' + column;
    return unknown;
}

// Tables of the public schema that a pg_restore --list names.
QSet<QString> listedTables(const QString& listing)
{
    // Matches listing lines such as "215; 1259 16390 TABLE public t owner" and captures the word
    // after "public", which ends at a space or at the end of the line.
    static const QRegularExpression entry(QStringLiteral(R"(^\d+; \d+ \d+ TABLE public (\S+)(?: |$))"),
                                          QRegularExpression::MultilineOption);
    QSet<QString> tables;
    for (auto it = entry.globalMatch(listing); it.hasNext();)
        tables.insert(it.next().captured(1));
    return tables;
}

// The name is always quoted, so case and special characters survive: a"b becomes "a""b".
QByteArray quotedIdentifier(const QString& name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
}

// The public schema dropped with everything in it and made anew as a new database has it:
// owned by the database's owner, usable by everyone, nothing more.
void startFromEmptySchema(QSqlDatabase& db)
{
    schema::runStatement(db, QStringLiteral("SET LOCAL search_path = public"));
    // SET LOCAL lasts only to the end of the transaction; no statement timeout applies to the drop
    // and the load.
    schema::runStatement(db, QStringLiteral("SET LOCAL statement_timeout = 0"));
    // Suppresses the NOTICE messages that DROP … CASCADE raises for each dropped object.
    schema::runStatement(db, QStringLiteral("SET LOCAL client_min_messages = warning"));
    schema::runStatement(db, QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    // Where the server has the pg_database_owner role and this user is a member of it, the schema
    // is owned by that role, as on a new database; otherwise by the current user. A failed query
    // counts as false.
    QSqlQuery ownerRole(db);
    const bool actsAsOwner = ownerRole.exec(QStringLiteral(
                                 "SELECT CASE WHEN to_regrole('pg_database_owner') IS NULL THEN false "
                                 "ELSE pg_has_role('pg_database_owner', 'MEMBER') END"))
                          && ownerRole.next() && ownerRole.value(0).toBool();
    schema::runStatement(db, actsAsOwner ? QStringLiteral("CREATE SCHEMA public AUTHORIZATION pg_database_owner")
                                         : QStringLiteral("CREATE SCHEMA public"));
    // Usage for every role, as a new database grants it, and nothing more.
    schema::runStatement(db, QStringLiteral("GRANT USAGE ON SCHEMA public TO PUBLIC"));
    schema::runStatement(db, QStringLiteral("COMMENT ON SCHEMA public IS 'standard public schema'"));
}

[[noreturn]] void failCopy(PGconn* conn, const QString& table)
{
    fail(QStringLiteral("Řádky tabulky %1 nelze načíst: %2").arg(table, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
}

// The rows into public.<table> through the copy protocol on the transaction's connection.
void copyRows(PGconn* conn, const QString& table, const DumpedRows& rows)
{
    // The column list is the dump's own, so each tab-separated field lands in its column.
    QByteArray sql = "COPY public." + quotedIdentifier(table) + " (";
    for (qsizetype i = 0; i < rows.columns.size(); ++i)
        sql += (i == 0 ? "" : ", ") + quotedIdentifier(rows.columns.at(i));
    sql += ") FROM STDIN";
    // PGRES_COPY_IN means the server now waits for rows; any other status fails with the
    // connection's message.
    PGresult* started = PQexec(conn, sql.constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        failCopy(conn, table);
    bool sent = true;
    // Example: 2.5 MiB of lines go in pieces of 1, 1 and 0.5 MiB; the loop stops at the first
    // piece libpq refuses.
    for (qsizetype at = 0; sent && at < rows.lines.size(); at += kCopyChunk)
        sent = PQputCopyData(conn, rows.lines.constData() + at, int(qMin(kCopyChunk, rows.lines.size() - at))) == 1;
    // After a refused piece the copy is ended with an error message, so the server aborts it
    // rather than keeping part of the table.
    sent = PQputCopyEnd(conn, sent ? nullptr : "aborted") == 1 && sent;
    bool copied = sent;
    // Every pending result is read until none is left, so the connection is ready for the next
    // statement; any result other than COMMAND_OK fails the copy.
    while (PGresult* result = PQgetResult(conn)) {
        copied = copied && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!copied)
        failCopy(conn, table);
}

struct IdentityColumn {
    QString table;
    QString column;
    QString sequence;   // qualified and quoted as needed
};

// Every identity column of the public schema's tables, with its sequence from
// pg_get_serial_sequence; a failed query raises the driver's error text.
QList<IdentityColumn> identityColumns(QSqlDatabase& db)
{
    QSqlQuery identities(db);
    if (!identities.exec(QStringLiteral(
            "SELECT c.relname, a.attname, pg_get_serial_sequence(format('public.%I', c.relname), a.attname) "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "WHERE c.relnamespace = to_regnamespace('public') AND a.attidentity <> '' AND NOT a.attisdropped")))
        fail(identities.lastError().text());
    QList<IdentityColumn> columns;
    while (identities.next())
        columns << IdentityColumn{identities.value(0).toString(), identities.value(1).toString(), identities.value(2).toString()};
    return columns;
}

QString identityKey(const IdentityColumn& column) { return column.table + u'.' + column.column; }

// Each identity column's sequence continues after the highest id its table holds or the live
// database had given out, so that no id is handed out again (photo files are named by their
// row's id).
void continueIdentities(QSqlDatabase& db, const IdentitiesGivenOut& givenOut)
{
    // setval is set to the larger of the table's highest id and the live count handed out, so the
    // next id is one above both. Example: table max 40 and 57 handed out give setval 57, next id
    // 58. When neither reaches 1 (an empty table, nothing handed out), WHERE drops the row and
    // setval is not called.
    for (const IdentityColumn& column : identityColumns(db)) {
        QSqlQuery next(db);
        next.prepare(QStringLiteral("SELECT setval(CAST(? AS regclass), top) FROM "
                                    "(SELECT greatest(max(%1), CAST(? AS bigint)) AS top FROM public.%2) AS highest "
                                    "WHERE top >= 1")
                         .arg(QString::fromUtf8(quotedIdentifier(column.column)),
                              QString::fromUtf8(quotedIdentifier(column.table))));
        next.addBindValue(column.sequence);
        // The live value for this table.column key; the sequence keeps its new default when no id
        // was handed out.
        next.addBindValue(givenOut.value(identityKey(column)));
        if (!next.exec())
            fail(next.lastError().text());
    }
}

}  // namespace

ToolResult runTool(const QString& name, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        fail(QStringLiteral("Program %1 nebyl nalezen.").arg(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("4"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));   // backups in UTF-8 only
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        fail(QStringLiteral("Program %1 nelze spustit.").arg(name));
    // Read as it comes, so that neither the pipe's buffer nor ours grows past the cap.
    const QDeadlineTimer deadline(kProcessTimeoutMs);
    QByteArray output;
    QByteArray errors;
    // Kills the tool and waits for it to end before the failure is raised, so no child outlives
    // the call.
    auto stop = [&p](const QString& why) {
        p.kill();
        p.waitForFinished();
        fail(why);
    };
    for (bool finished = false; !finished;) {
        // Waits at most 50 ms per pass; the NotRunning test also ends the loop when the tool
        // exited before this wait. Both pipes are drained after every wait, the last one too, so
        // nothing written before exit is lost.
        finished = p.waitForFinished(kReadIntervalMs) || p.state() == QProcess::NotRunning;
        output += p.readAllStandardOutput();
        errors += p.readAllStandardError();
        // The cap counts stdout and stderr together; the message gives it in whole MiB, e.g. 8 for
        // a cap of 8 MiB.
        if (output.size() + errors.size() > toolOutputCap)
            stop(QStringLiteral("Program %1 vypsal více než %2 MB, zálohu nelze načíst.")
                     .arg(name)
                     .arg(toolOutputCap / (1024 * 1024)));
        // The deadline is checked only while the tool still runs, so a tool that finishes on the
        // last wait is accepted.
        if (!finished && deadline.hasExpired())
            stop(QStringLiteral("Program %1 neskončil.").arg(name));
    }
    ToolResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output stays as raw bytes for parseDumpedRows; only the errors are decoded from the local
    // encoding, for messages.
    r.output = output;
    r.errors = QString::fromLocal8Bit(errors).trimmed();
    return r;
}

void setToolOutputCapBytes(qint64 bytes) { toolOutputCap = bytes; }

DumpedTables parseDumpedRows(const QByteArray& output, const QStringList& tables, const QString& file)
{
    DumpedTables dumped;
    // Points into dumped only while its block is being read; nothing is inserted meanwhile, so the
    // pointer stays valid.
    DumpedRows* rows = nullptr;   // the block being read
    QString table;
    for (qsizetype start = 0; start < output.size();) {
        const qsizetype lineBreak = output.indexOf('\n', start);
        const qsizetype end = lineBreak < 0 ? output.size() : lineBreak;
        if (rows) {
            // A line of exactly "\." ends the block. Any other line is appended unchanged with its
            // newline, as the COPY protocol takes it; a last line without a newline is dropped,
            // and the block then counts as unterminated below.
            if (end - start == 2 && output.at(start) == '\\' && output.at(start + 1) == '.')
                rows = nullptr;
            else if (lineBreak >= 0)
                rows->lines.append(output.constData() + start, end + 1 - start);
        } else {
            const QByteArray line = output.mid(start, end - start);
            if (line.startsWith("COPY ")) {
                std::optional<CopyLine> copy = copyLine(QString::fromUtf8(line), tables);
                if (!copy)
                    refuseLine(file, line);
                table = copy->table;
                // A second block for the same table refuses the dump.
                if (dumped.contains(table))
                    refuseRows(file, table, QStringLiteral("více bloků dat"));
                // The new entry starts with the COPY line's columns and no lines; rows now points
                // at it.
                rows = &dumped.insert(table, DumpedRows{std::move(copy->columns), {}}).value();
            } else if (!isFrameLine(line, file)) {
                refuseLine(file, line);
            }
        }
        // Moves past the newline; after the last line this passes the end and ends the loop.
        start = end + 1;
    }
    if (rows)
        refuseRows(file, table, QStringLiteral("chybí konec dat"));
    return dumped;
}

DumpedBackup readDumpedBackup(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != QByteArray("PGDMP"))
        fail(QStringLiteral("Soubor %1 není záloha databáze.").arg(file));
    f.close();
    const ToolResult list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (list.exitCode != 0)
        failDamaged(file, list.errors);
    DumpedBackup backup;
    backup.version = dumpedSchemaVersionOf(file);
    QStringList missing;
    QStringList extra;
    // Tables and columns are compared only for a version of ours that this program knows;
    // otherwise missing and extra stay empty, and checkSchemaOf decides by ownership and version
    // alone.
    if (backup.version > 0 && backup.version <= schema::schemaVersion()) {
        const schema::TableColumns expected = schema::tablesOfVersion(backup.version);
        const QSet<QString> listed = listedTables(QString::fromUtf8(list.output));
        QStringList present;
        // Only tables the listing names are read, so a table the dump lacks ends up in missing.
        for (const QString& table : expected.keys())
            if (listed.contains(table))
                present << table;
        backup.rows = readDumpedRows(file, present);
        schema::TableColumns found;
        for (const QString& table : std::as_const(present)) {
            // A table without rows has no block that names its columns.
            const auto rows = backup.rows.constFind(table);
            const QSet<QString> columns = rows == backup.rows.cend() ? expected.value(table) : columnSet(*rows);
            found.insert(table, columns);
            // Columns the dump holds beyond its version's schema, sorted below so the message is
            // stable.
            extra << unknownColumns(table, columns, expected.value(table));
        }
        missing = schema::missingTablesAndColumns(expected, found);
        extra.sort();
    }
    checkSchemaOf(file, backup.version > 0, backup.version, missing, extra);
    return backup;
}

// Reading the whole backup, rows included, is the check; the result is discarded.
void verifyPostgresBackup(const QString& file) { readDumpedBackup(file); }

IdentitiesGivenOut identitiesGivenOut(QSqlDatabase& db)
{
    IdentitiesGivenOut givenOut;
    // Example: a sequence that handed out 1 to 57 reads 57 with is_called true; a fresh one reads
    // last_value 1 with is_called false, which gives 0.
    for (const IdentityColumn& column : identityColumns(db)) {
        QSqlQuery last(db);
        // A sequence not yet called gives out its last value next.
        if (!last.exec(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1")
                           .arg(column.sequence))
            || !last.next())
            fail(QStringLiteral("Sekvenci %1 nelze přečíst: %2").arg(column.sequence, last.lastError().text()));
        givenOut.insert(identityKey(column), last.value(0).toLongLong());
    }
    return givenOut;
}

void restoreDumpedRows(QSqlDatabase& db, const DumpedBackup& backup, const IdentitiesGivenOut& givenOut)
{
    // The COPY protocol goes through libpq's handle under the Qt connection, so the rows travel in
    // the same session and transaction as the schema statements.
    PGconn* conn = dbengine::postgresHandle(db);
    if (!conn)
        fail(QStringLiteral("Spojení s databází nelze použít k obnově."));
    QStringList order = schema::tableLoadOrder(backup.version);
    order.removeOne(kMarkerTable);   // the new schema carries its own
    // Everything in public is dropped and the schema of the dump's version is created, so the rows
    // load into tables shaped as they were when dumped.
    startFromEmptySchema(db);
    schema::createSchemaOfVersion(db, backup.version);
    for (const QString& table : std::as_const(order)) {
        // A table without a block had no rows and stays empty.
        const auto rows = backup.rows.constFind(table);
        if (rows != backup.rows.cend())
            copyRows(conn, table, *rows);
    }
    // Brings the restored schema up to the program's version in the same transaction; the
    // identities are then continued on the final tables.
    schema::upgradeInTransaction(db);
    continueIdentities(db, givenOut);
}

}  // namespace backup
