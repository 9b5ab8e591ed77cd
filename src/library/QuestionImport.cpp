/*
 * Fetches a question archive over HTTP, unpacks the question file and replaces the test bank with
 * its rows. The file is opened as foreign SQLite: read-only, under a heap budget, a deadline and a
 * guard. Its schema must hold only ordinary tables, pass an integrity check and carry the needed
 * columns before any row is read. Rows are then checked and converted as they arrive, under one
 * byte count for both tables. Only after the whole file has passed does replaceBank swap both
 * tables in one transaction, so a refused file leaves the bank as it was.
 */
#include "QuestionImport.h"

#include "core/Common.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorableValues.h"
#include "database/engine/UntrustedSqlite.h"
#include "database/schema/HeldValues.h"
#include "database/schema/ValueRules.h"
#include "platform/BlankText.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"
#include "platform/ZipExtract.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace library {

namespace {

using dbengine::quotedIdentifier;

// Sent as the source with every RuntimeError and SqlFailure raised here.
const QString kSource = QStringLiteral("frmImportTestu.Command1_Click()");
const QString kDefaultServer = QStringLiteral("preswik.cz");
// Circuit ids run from 1 to this number, and each question has one flag column per circuit,
// o1..o20.
constexpr int kCircuits = 20;
// Passed to UntrustedFileGuard as its column bound.
constexpr int kMaxColumns = 100;   // a table of the file; ours have at most 24

// Every error leaves through here. Being noreturn, it lets the switch cases below end without
// break.
[[noreturn]] void fail(int number, const QString& text)
{
    throw RuntimeError(number, text, kSource);
}

// checkQuestion relies on this order. Index 0 is the question, 1..3 the answers, 4 the correct
// letter, 5 the circuit, 6 obsluha and 7..26 the flags o1..o20, 27 columns in all.
QStringList questionColumns()
{
    QStringList columns{QStringLiteral("otazka"),  QStringLiteral("odpoved1"), QStringLiteral("odpoved2"),
                        QStringLiteral("odpoved3"), QStringLiteral("spravna"),  QStringLiteral("okruh"),
                        QStringLiteral("obsluha")};
    for (int c = 1; c <= kCircuits; ++c)
        columns << QStringLiteral("o%1").arg(c);
    return columns;
}

// checkCircuit relies on this order: 0 the id, 1 the description, 2 and 3 the two flags.
const QStringList kCircuitColumns{QStringLiteral("id"), QStringLiteral("popis"), QStringLiteral("pro_revizaky"),
                                  QStringLiteral("pro_obsluhy")};

// The columns that hold texts: the bank stores them as given.
const QStringList kTextColumns{QStringLiteral("popis"),    QStringLiteral("otazka"),   QStringLiteral("odpoved1"),
                               QStringLiteral("odpoved2"), QStringLiteral("odpoved3"), QStringLiteral("spravna")};

// The rows of the question file, read and checked before the bank is touched.
struct QuestionFile {
    // Each row is in kCircuitColumns order, with its id and flags already turned into integers.
    QList<QVariantList> circuits;
    // Each row is in questionColumns() order; rows keep the file's order.
    QList<QVariantList> questions;
};

const QString kCircuitTable = QStringLiteral("testy_okruhy");
// These names match the literals replaceBank writes into, so a rename must change both.
const QString kQuestionTable = QStringLiteral("testy_otázky");
const QString kDamaged = QStringLiteral("Soubor otázek je poškozen.");
const QString kNotSqlite = QStringLiteral("Soubor otázek není databáze SQLite.");
const QString kTooLong = QStringLiteral("Import trval příliš dlouho, soubor otázek nelze načíst.");
const QString kTooMuchMemory = QStringLiteral("Import by potřeboval příliš mnoho paměti, soubor otázek nelze načíst.");

// Every refusal of the file's content carries importerrors::badQuestions.
[[noreturn]] void refuse(const QString& reason)
{
    fail(importerrors::badQuestions, reason);
}

// The same message is used whether SQLite's length limit or readRows' running count is exceeded.
QString overTextLimit(const ImportLimits& limits)
{
    return QStringLiteral("Texty v souboru otázek přesahují %1 bajtů.").arg(limits.maxTextBytes);
}

[[noreturn]] void refuseRead(const QSqlError& error, const ImportLimits& limits)
{
    // The low byte of an extended SQLite result code is its primary code, so for example
    // SQLITE_CORRUPT_VTAB still maps to kDamaged.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SQLITE_TOOBIG:
        refuse(overTextLimit(limits));
    case SQLITE_NOTADB:
        refuse(kNotSqlite);
    case SQLITE_CORRUPT:
        refuse(kDamaged);
    case SQLITE_INTERRUPT:
        refuse(kTooLong);
    case SQLITE_NOMEM:
        refuse(kTooMuchMemory);
    default:
        // Any other failure shows the driver's text, shortened.
        refuse(QStringLiteral("Soubor otázek nelze přečíst: %1")
                   .arg(messagetext::shortenedOutsideText(error.databaseText())));
    }
}

// A forward-only query of the question file; a refusal says why the file cannot be read.
QSqlQuery forwardQuery(const QSqlDatabase& file, const QString& sql, const QVariantList& values,
                       const ImportLimits& limits)
{
    // A failed prepare or exec becomes a refusal. Nothing is returned after the catch because
    // refuseRead never returns.
    try {
        return dbengine::runPrepared(file, sql, values, kSource);
    } catch (const dbengine::SqlFailure& e) {
        refuseRead(e.sqlError(), limits);
    }
}

// What a schema object is when it is not an ordinary table or index; empty otherwise.
QString computingKind(const QString& type, int rootPage, const QString& sql)
{
    // Indexes fall through to the empty result. A table with rootpage 0 has no b-tree of its own,
    // so it is treated as virtual, as is one whose SQL starts with CREATE VIRTUAL.
    if (type == QLatin1String("view"))
        return QStringLiteral("pohled");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("trigger");
    if (type == QLatin1String("table")
        && (rootPage == 0 || sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)))
        return QStringLiteral("virtuální tabulka");
    return QString();
}

// Rows are only ever read from ordinary tables: a view, trigger or virtual table could compute
// without end whatever its name.
void requireOnlyTables(const QSqlDatabase& file, const ImportLimits& limits)
{
    // The first offending schema object refuses the file, naming it.
    QSqlQuery q = forwardQuery(file, QStringLiteral("SELECT type, name, rootpage, sql FROM sqlite_master"), {}, limits);
    while (q.next()) {
        const QString kind = computingKind(q.value(0).toString(), q.value(2).toInt(), q.value(3).toString());
        if (!kind.isEmpty())
            refuse(QStringLiteral("Soubor otázek smí obsahovat jen tabulky: %1 je %2.")
                       .arg(messagetext::shortenedOutsideText(q.value(1).toString()), kind));
    }
    // After the loop, a valid last error tells a failed read from the end of the rows; the other
    // readers follow the same pattern.
    if (q.lastError().isValid())
        refuseRead(q.lastError(), limits);
}

// Pages reached twice, broken chains and the like, found before any row is read.
void requireSoundStructure(const QSqlDatabase& file, const ImportLimits& limits)
{
    // integrity_check(1) stops at the first problem, and a sound file answers with the single row
    // "ok". Otherwise the query's error is reported if it failed, else kDamaged.
    QSqlQuery q = forwardQuery(file, QStringLiteral("PRAGMA integrity_check(1)"), {}, limits);
    if (q.next() && q.value(0).toString() == QLatin1String("ok"))
        return;
    if (q.lastError().isValid())
        refuseRead(q.lastError(), limits);
    refuse(kDamaged);
}

void requireColumns(const QSqlDatabase& file, const QString& table, const QStringList& columns,
                    const ImportLimits& limits)
{
    // table_xinfo also lists hidden and generated columns, marked by a nonzero hidden value; any
    // such column refuses the file. No rows at all means the table does not exist.
    QSqlQuery q = forwardQuery(file, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"), {table}, limits);
    QStringList present;
    while (q.next()) {
        if (q.value(1).toInt() != 0)
            refuse(QStringLiteral("Tabulka %1 má vypočítávaný sloupec %2.")
                       .arg(table, messagetext::shortenedOutsideText(q.value(0).toString())));
        present << q.value(0).toString();
    }
    if (present.isEmpty())
        refuse(QStringLiteral("Soubor otázek nemá tabulku %1.").arg(table));
    // Names are compared case-insensitively, as SQLite treats identifiers. Extra columns are
    // allowed and never read.
    for (const QString& c : columns)
        if (!present.contains(c, Qt::CaseInsensitive))
            refuse(QStringLiteral("Tabulce %1 chybí sloupec %2.").arg(table, c));
}

// The encoding of the file's texts, in which a text column's stored bytes are read.
QStringConverter::Encoding textEncoding(const QSqlDatabase& file, const ImportLimits& limits)
{
    // The CAST AS BLOB bytes in readRows come in this encoding. A name other than the two UTF-16
    // ones is taken as UTF-8.
    QSqlQuery q = forwardQuery(file, QStringLiteral("PRAGMA encoding"), {}, limits);
    if (!q.next())
        refuseRead(q.lastError(), limits);
    const QString name = q.value(0).toString();
    if (name == QLatin1String("UTF-16le"))
        return QStringConverter::Utf16LE;
    if (name == QLatin1String("UTF-16be"))
        return QStringConverter::Utf16BE;
    return QStringConverter::Utf8;
}

// A text column's value from its storage class and stored bytes by the rule for a text: null, a
// text, or the bytes themselves for anything that is no text (a blob, a number, bytes not sound in
// the file's encoding, a text holding a NUL or a lone surrogate), which the checks never take for
// a text. A text longer than the program stores refuses the file, naming table and row.
QVariant textValue(const QString& storage, const QByteArray& bytes, QStringConverter::Encoding encoding, const QString& table,
                   qint64 position)
{
    schema::StoredValue stored;
    // Only a non-null value fills stored. Any storage other than "text", including integers and
    // reals, is passed as Blob, so it is never held as a text.
    if (storage != QLatin1String("null")) {
        stored.storage = storage == QLatin1String("text") ? schema::StoredValue::Storage::Text : schema::StoredValue::Storage::Blob;
        stored.bytes = bytes;
        stored.encoding = encoding;
    }
    const schema::HeldValue text = schema::heldValue(schema::ValueType::Text, stored);
    if (text.fault == schema::HeldValue::kTooLong)
        refuse(QStringLiteral("Soubor otázek obsahuje text delší než %1 znaků (tabulka %2, záznam č. %3).")
                   .arg(dbengine::longestTextShown(), table)
                   .arg(position));
    // Any fault other than kTooLong gives back the stored bytes as a QByteArray, which isText and
    // isBlank then reject.
    return text.fault == schema::HeldValue::kHeld ? text.value : QVariant(bytes);
}

// Reads a table's columns row by row, handing each row on before the next is read; the
// values' stored sizes count against the limit.
void readRows(const QSqlDatabase& file, const QString& table, const QStringList& columns, const ImportLimits& limits,
              qint64& textBytes, const std::function<void(QVariantList&&)>& accept)
{
    // The encoding is queried again for each table read.
    const QStringConverter::Encoding encoding = textEncoding(file, limits);
    // A text column comes as its storage class and its stored bytes: the driver would give a
    // blob's bytes or a text of broken UTF-8 as a text.
    QStringList names;
    // For kCircuitColumns this selects "id", typeof("popis"), CAST("popis" AS BLOB),
    // "pro_revizaky", "pro_obsluhy": five result fields for four columns, which is why field
    // advances by two for a text column.
    for (const QString& c : columns)
        names << (kTextColumns.contains(c) ? QStringLiteral("typeof(%1), CAST(%1 AS BLOB)").arg(quotedIdentifier(c)) : quotedIdentifier(c));
    QSqlQuery q = forwardQuery(file, QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quotedIdentifier(table)),
                               {}, limits);
    // The row number counts from 1 and is used only in messages.
    qint64 position = 0;
    while (q.next()) {
        ++position;
        QVariantList row;
        row.reserve(columns.size());
        int field = 0;
        for (const QString& c : columns) {
            QVariant v;
            if (kTextColumns.contains(c)) {
                v = textValue(q.value(field).toString(), q.value(field + 1).toByteArray(), encoding, table, position);
                field += 2;
            } else {
                v = q.value(field++);
            }
            // The running total is shared across both tables by readBank. Texts count by their
            // UTF-8 size and bytes by their raw size; numbers and nulls add nothing. It is checked
            // after each value, so the file is refused as soon as the limit is passed.
            if (v.typeId() == QMetaType::QString)
                textBytes += v.toString().toUtf8().size();
            else if (v.typeId() == QMetaType::QByteArray)
                textBytes += v.toByteArray().size();
            if (textBytes > limits.maxTextBytes)
                refuse(overTextLimit(limits));
            row << std::move(v);
        }
        // accept may throw a refusal, which stops the read midway.
        accept(std::move(row));
    }
    if (q.lastError().isValid())
        refuseRead(q.lastError(), limits);
}

// The whole number within low..high that a value of an integer column stands for by the rule
// the restore holds the bank's columns to (a blob is never one); nullopt for anything else.
std::optional<qint64> wholeIn(const QVariant& v, qint64 low, qint64 high)
{
    const schema::HeldInteger held = schema::heldInteger(v);
    // A null value is refused just like a fault.
    if (held.fault != schema::HeldInteger::kHeld || held.value.isNull())
        return std::nullopt;
    const qint64 n = held.value.toLongLong();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// A truth value of the file (0 or 1) by the rule for the schema's flags; nullopt for anything else.
std::optional<qint64> flagOf(const QVariant& v)
{
    // The driver's value is wrapped as a stored value before the Flag rule is applied; null is
    // refused.
    const schema::HeldValue flag = schema::heldValue(schema::ValueType::Flag, schema::storedDriverValue(v));
    if (flag.fault != schema::HeldValue::kHeld || flag.value.isNull())
        return std::nullopt;
    return flag.value.toLongLong();
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// A non-text counts as blank, so a number or bytes in a required text column refuses the question.
bool isBlank(const QVariant& v)
{
    return !isText(v) || isBlankText(v.toString());
}

// Checks c, the columns of kCircuitColumns, and puts its numbers in as the whole numbers they are.
void checkCircuit(QVariantList& c, QSet<qint64>& ids)
{
    // ids gathers every circuit read so far, so a repeated id refuses the file. The id is then
    // written back as an integer.
    const std::optional<qint64> id = wholeIn(c.at(0), 1, kCircuits);
    if (!id || ids.contains(*id))
        refuse(QStringLiteral("Okruh %1 nelze převzít.").arg(messagetext::shortenedOutsideText(c.at(0).toString())));
    ids.insert(*id);
    c[0] = *id;
    // Columns 2 and 3 are pro_revizaky and pro_obsluhy; both must be valid flags.
    for (int i : {2, 3}) {
        const std::optional<qint64> flag = flagOf(c.at(i));
        if (!flag)
            refuse(QStringLiteral("Okruh %1 nemá platné určení.").arg(*id));
        c[i] = *flag;
    }
    // The description may be null; otherwise it must be a text.
    if (!c.at(1).isNull() && !isText(c.at(1)))
        refuse(QStringLiteral("Okruh %1 nemá platný popis.").arg(*id));
}

// Checks q, the columns of questionColumns(), and puts its numbers in as the whole numbers they
// are; position counts from 1 in the order of the file.
void checkQuestion(QVariantList& q, int position, const QSet<qint64>& ids)
{
    // The letters name answers 1..3 in messages and are the only accepted values of spravna.
    static const QStringList letters{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QString which = QStringLiteral("Otázka č. %1").arg(position);
    if (isBlank(q.at(0)))
        refuse(which + QStringLiteral(" nemá text."));
    for (int i = 0; i < 3; ++i)
        if (isBlank(q.at(1 + i)))
            refuse(which + QStringLiteral(" nemá odpověď %1).").arg(letters.at(i)));
    // The check is done in lowercase, so "B" passes, but q[4] keeps the letter as given.
    if (!isText(q.at(4)) || !letters.contains(q.at(4).toString().toLower()))
        refuse(which + QStringLiteral(" má neplatnou správnou odpověď."));
    // The circuit is optional. When it is set, it must be one of the circuits already read, which
    // is why readBank reads that table first.
    if (!q.at(5).isNull()) {
        const std::optional<qint64> circuit = wholeIn(q.at(5), 1, kCircuits);
        if (!circuit || !ids.contains(*circuit))
            refuse(which + QStringLiteral(" patří do neznámého okruhu."));
        q[5] = *circuit;
    }
    // Indices 6 onward are obsluha and o1..o20; the message names the column through
    // questionColumns().at(i).
    for (int i = 6; i < q.size(); ++i) {
        const std::optional<qint64> flag = flagOf(q.at(i));
        if (!flag)
            refuse(which + QStringLiteral(" má neplatný příznak %1.").arg(questionColumns().at(i)));
        q[i] = *flag;
    }
}

QuestionFile readBank(const QSqlDatabase& file, const ImportLimits& limits)
{
    QuestionFile result;
    qint64 textBytes = 0;
    QSet<qint64> ids;
    // ids and textBytes outlive the first read, so questions see every circuit id and the byte
    // limit covers both tables.
    readRows(file, kCircuitTable, kCircuitColumns, limits, textBytes, [&](QVariantList&& row) {
        checkCircuit(row, ids);
        result.circuits << std::move(row);
    });
    if (result.circuits.isEmpty())
        refuse(QStringLiteral("Soubor otázek neobsahuje žádný okruh."));
    readRows(file, kQuestionTable, questionColumns(), limits, textBytes, [&](QVariantList&& row) {
        const int position = int(result.questions.size()) + 1;
        // The count is checked before the row is checked. With maxQuestions 500, row 501 refuses
        // the file without being looked at.
        if (position > limits.maxQuestions)
            refuse(QStringLiteral("Soubor otázek má více než %1 otázek.").arg(limits.maxQuestions));
        checkQuestion(row, position, ids);
        result.questions << std::move(row);
    });
    if (result.questions.isEmpty())
        refuse(QStringLiteral("Soubor otázek neobsahuje žádnou otázku."));
    return result;
}

QuestionFile readQuestionFile(const QString& path, const ImportLimits& limits)
{
    const QFileInfo info(path);
    // A missing path and a directory are both refused here.
    if (!info.isFile())
        refuse(QStringLiteral("Soubor otázek chybí."));
    if (info.size() == 0)
        refuse(QStringLiteral("Soubor otázek je prázdný."));
    // A unique connection name per call keeps any other connection from being replaced or reused.
    const QString connection = QStringLiteral("revize_import_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The deadline starts here and is handed to the guard, so it covers the open, the checks and
    // every read.
    const QDeadlineTimer deadline(limits.timeoutMs);
    // The budget is held for the whole function; the connection opens and closes within its
    // lifetime.
    const dbengine::SqliteHeapBudget heap(limits.maxReadHeapBytes);
    QuestionFile result;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        file.setDatabaseName(path);
        // The file is opened read-only, so it is never written.
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            if (!file.open())
                refuseRead(file.lastError(), limits);
            sqlite3* handle = dbengine::sqliteHandle(file);
            if (!handle)
                refuse(kNotSqlite);
            // No value, not even one computed by the schema's checks, grows beyond the limit.
            const dbengine::UntrustedFileGuard guard(handle, int(std::clamp<qint64>(limits.maxTextBytes, 1, INT_MAX)),
                                                     kMaxColumns, deadline);
            // A guard that fails to arm reports the handle's error.
            if (!guard.armed())
                refuseRead(dbengine::handleError(file), limits);
            // The checks run in this order: schema objects, structure, columns, then rows. Rows
            // are read only after the file has passed every earlier check.
            requireOnlyTables(file, limits);
            requireSoundStructure(file, limits);
            requireColumns(file, kCircuitTable, kCircuitColumns, limits);
            requireColumns(file, kQuestionTable, questionColumns(), limits);
            result = readBank(file, limits);
        } catch (...) {
            // On any exception the connection is closed, the handle dropped and the connection
            // removed, then the same exception is rethrown.
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// insertsInto names the table for a failed insert; it is empty for the deletes.
void run(QSqlDatabase& db, QSqlQuery& q, const QString& insertsInto = QString())
{
    if (!q.exec())
        throw dbengine::SqlFailure(q, db, kSource, insertsInto);
}

void insertRows(QSqlDatabase& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QSqlQuery q(db);
    // The statement is prepared once and each row is bound by position. Every row has
    // columns.size() values, as readRows builds them.
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quotedIdentifier(table), dbengine::quotedIdentifiers(columns),
                            dbengine::placeholders(columns.size()))))
        throw dbengine::SqlFailure(q, db, kSource, table);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        run(db, q, table);
    }
}

void replaceBank(QSqlDatabase& db, const QuestionFile& f)
{
    // Everything runs in one transaction: either the bank holds all the new rows or, after the
    // rollback, its old ones.
    if (!db.transaction())
        throw dbengine::SqlFailure(db.lastError(), db, kSource);
    try {
        // Questions are deleted before circuits because they refer to them; the inserts then run
        // the other way.
        for (const char* table : {"testy_otázky", "testy_okruhy"}) {   // children first
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table))))
                throw dbengine::SqlFailure(q, db, kSource);
            run(db, q);
        }
        insertRows(db, QStringLiteral("testy_okruhy"), kCircuitColumns, f.circuits);
        insertRows(db, QStringLiteral("testy_otázky"), questionColumns(), f.questions);
        if (!db.commit())
            throw dbengine::SqlFailure(db.lastError(), db, kSource);
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace

QUrl downloadUrl(const QString& server)
{
    // StrictMode turns a malformed server text into an invalid URL, which download refuses.
    return QUrl(QStringLiteral("http://") + server.trimmed() + QLatin1String(kDownloadPath), QUrl::StrictMode);
}

QString importServer()
{
    // The server comes from section Import, key Server, with kDefaultServer passed as the default.
    return Cti_INI(QStringLiteral("Import"), QStringLiteral("Server"), kDefaultServer);
}

void download(const QUrl& url, const QString& target, const ImportLimits& limits)
{
    // Only an http URL with a host is accepted.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        fail(importerrors::download,
             QStringLiteral("Adresa %1 není platná.").arg(messagetext::shortenedOutsideText(url.toString())));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are not followed, so a 3xx answer is refused by the status check below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The transfer timeout aborts a stalled transfer, and the single-shot deadline caps the whole
    // download.
    request.setTransferTimeout(limits.timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting emits finished, which ends the loop.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Data is appended as it arrives. Once the body passes the limit the reply is aborted and the
    // rest is never read.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (reply->isOpen())
            body += reply->readAll();
        if (body.size() > limits.maxDownloadBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.timeoutMs);
    // A reply that has already finished is not waited for.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A single-shot timer stops when it fires, so an inactive timer means the deadline passed.
    const bool timedOut = !deadline.isActive();
    // This picks up any data that arrived after the last readyRead.
    if (reply->isOpen())
        body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString error = reply->errorString();
    const QNetworkReply::NetworkError code = reply->error();
    // Status, error text and code are read before the reply is released.
    reply->deleteLater();
    // The checks run in this order: size, timeout, HTTP status, then network error. A 404 gives
    // "Server odpověděl kódem 404". Status 0 means no HTTP answer and falls through to the last
    // check with the network error text.
    if (tooLarge || body.size() > limits.maxDownloadBytes)
        fail(importerrors::download, QStringLiteral("Odpověď serveru je větší než %1 bajtů.").arg(limits.maxDownloadBytes));
    if (timedOut)
        fail(importerrors::download, QStringLiteral("Server neodpověděl včas."));
    if (status != 0 && status != 200)
        fail(importerrors::download, QStringLiteral("Server odpověděl kódem %1.").arg(status));
    if (code != QNetworkReply::NoError || status != 200)
        fail(importerrors::download,
             QStringLiteral("Stažení selhalo (%1): %2").arg(status).arg(messagetext::shortenedOutsideText(error)));
    // QSaveFile replaces the target only on commit, so a failed write leaves any old file in
    // place.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        fail(importerrors::download, out.errorString());
}

QString extractQuestions(const QString& archive, const QString& folder, const ImportLimits& limits)
{
    // Only the named member is extracted, limited to maxMemberBytes. Every code other than Ok
    // throws, so only a successful extraction reaches the return.
    const int code = zipx::extractMember(archive, QLatin1String(kMemberName), folder, {}, limits.maxMemberBytes);
    switch (code) {
    case zipx::Ok:
        break;
    case zipx::BadArchive:
        fail(importerrors::extraction, QStringLiteral("Soubor není platný archiv ZIP."));
    case zipx::NotFound:
        fail(importerrors::extraction, QStringLiteral("Archiv neobsahuje soubor %1.").arg(QLatin1String(kMemberName)));
    case zipx::Encrypted:
        fail(importerrors::extraction, QStringLiteral("Archiv je zašifrovaný, soubor otázek nelze načíst."));
    case zipx::TooLarge:
        fail(importerrors::extraction,
             QStringLiteral("Soubor %1 je větší než %2 bajtů.").arg(QLatin1String(kMemberName)).arg(limits.maxMemberBytes));
    default:
        fail(importerrors::extraction, QStringLiteral("Rozbalení skončilo kódem %1.").arg(code));
    }
    return QDir(folder).filePath(QLatin1String(kMemberName));
}

// The returned value is the number of questions imported. The file is read and checked in full
// before replaceBank, so a refused file never touches the bank.
int importQuestionBank(QSqlDatabase db, const QString& questionFile, const ImportLimits& limits)
{
    const QuestionFile f = readQuestionFile(questionFile, limits);
    replaceBank(db, f);
    return int(f.questions.size());
}

}  // namespace library
