/*
 * Runs statements directly on SQLite's handle, either beneath a Qt connection or on a bare handle,
 * binding and reading values in the forms the Qt SQLite driver uses. Every error path ends in
 * fail. On a connection it throws SqlFailure worded as the driver would word it; on a bare handle
 * it keeps the first failing code in result_, and step then refuses to run until reset. prepare
 * accepts exactly one statement, while runScript walks a script through the private constructor,
 * each statement preparing from where the last one ended.
 */
#include "SqliteStatement.h"

#include "PreparedQuery.h"
#include "SqlFailure.h"

#include <QDateTime>
#include <QSqlDriver>
#include <sqlite3.h>
#include <utility>

namespace dbengine {

namespace {

// The driver's own texts, so that a failure reads the same on either path.
constexpr const char* kExecuteFailed = "Unable to execute statement";
constexpr const char* kBindFailed = "Unable to bind parameters";
constexpr const char* kFetchFailed = "Unable to fetch row";

// Dates and times become text with milliseconds, a QDateTime in ISO form; other types use
// QVariant's own text conversion.
QString textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    default:
        return v.toString();
    }
}

// A column of a statement's current row as the Qt driver reads it, its storage class kept:
// qlonglong, double, QString, QByteArray, or a null QString.
QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        // Null comes back as a null QVariant typed QString, not as an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default: {
        // The length is read after sqlite3_column_text, which is when it counts UTF-8 bytes. A
        // null pointer gives an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, text ? sqlite3_column_bytes(stmt, column) : 0));
    }
    }
}

}  // namespace

QDate isoDate(QByteArrayView t)
{
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            value = value * 10 + (t[i] - '0');
        }
        return value;
    };
    // Fast path for a "YYYY-MM-DD" text: four digits, dashes at offsets 4 and 7, then two-digit
    // month and day. An impossible month or day still returns here, as an invalid QDate.
    if (t.size() >= 10 && t[0] != '0' && t[4] == '-' && t[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    // At most ten bytes reach QDate::fromString, so anything after the date, such as a time, is
    // ignored.
    return QDate::fromString(QString::fromUtf8(t.first(qMin<qsizetype>(10, t.size()))), Qt::ISODate);
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Only a handle typed "sqlite3*" is read, so a driver of another engine gives nullptr.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql, QString source, QString insertsInto)
    : db_(db), handle_(sqliteHandle(db)), source_(std::move(source)), insertsInto_(std::move(insertsInto)), raises_(true)
{
    prepare(sql);
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql) : handle_(handle), raises_(false) { prepare(sql); }

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(sqlite3* handle, const char*& from, const char* end) : handle_(handle), raises_(false)
{
    prepareFirst(from, end);
}

bool SqliteStatement::runScript(sqlite3* handle, const QString& script)
{
    const QByteArray utf8 = script.toUtf8();
    const char* from = utf8.constData();
    const char* end = from + utf8.size();
    while (from < end) {
        // The statement prepares from from and moves it past itself. Its destructor finalizes it
        // before the next one is made.
        SqliteStatement statement(handle, from, end);
        // Blanks and comments after the last statement are none.
        if (!statement.failed() && !statement.stmt_)
            continue;
        // Rows are stepped through and dropped. step is false at SQLITE_DONE and at a failure;
        // failed() tells the two apart.
        while (statement.step()) {
        }
        if (statement.failed())
            return false;
    }
    return true;
}

void SqliteStatement::prepareFirst(const char*& from, const char* end)
{
    if (!handle_) {
        // Moving from to end makes runScript stop after this failure.
        from = end;
        return fail(kExecuteFailed, QSqlError::ConnectionError, SQLITE_MISUSE);
    }
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle_, from, int(end - from), &stmt_, &tail);
    // tail is where SQLite stopped. After a failure from jumps to end, so nothing past an
    // unprepared statement is read.
    from = rc == SQLITE_OK && tail ? tail : end;
    if (rc != SQLITE_OK)
        fail(kExecuteFailed, QSqlError::StatementError, rc);
}

void SqliteStatement::prepare(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* from = utf8.constData();
    const char* end = from + utf8.size();
    prepareFirst(from, end);
    // Anything but whitespace after the first statement is refused. The first statement is
    // finalized, so nothing of the text runs.
    if (!QByteArrayView(from, end - from).trimmed().isEmpty()) {
        sqlite3_finalize(std::exchange(stmt_, nullptr));
        fail("Unable to execute multiple statements at a time", QSqlError::StatementError, SQLITE_MISUSE);
    }
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

void SqliteStatement::bind(int index, const QVariant& value)
{
    // A value that bindsAsNull accepts becomes SQL Null before its type is looked at.
    if (bindsAsNull(value))
        return check(sqlite3_bind_null(stmt_, index), kBindFailed);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return check(sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT),
                     kBindFailed);
    }
    // Bool binds as 0 or 1. UInt takes the 64-bit form below, since it can exceed int's range.
    case QMetaType::Bool:
    case QMetaType::Int:
        return check(sqlite3_bind_int(stmt_, index, value.toInt()), kBindFailed);
    case QMetaType::Double:
        return check(sqlite3_bind_double(stmt_, index, value.toDouble()), kBindFailed);
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return check(sqlite3_bind_int64(stmt_, index, value.toLongLong()), kBindFailed);
    default: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 (like bytes above) ends with
        // this branch.
        const QByteArray utf8 = textOf(value).toUtf8();
        return check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT),
                     kBindFailed);
    }
    }
}

void SqliteStatement::bindInPlace(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC keeps only the pointer, so the caller's bytes must outlive the run. A null
    // view binds "" so that the value is never Null.
    check(sqlite3_bind_text(stmt_, index, utf8.isNull() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC),
          kBindFailed);
}

bool SqliteStatement::step()
{
    if (failed())
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        result_ = rc;
        return rc == SQLITE_ROW;
    }
    // The statement is reset after a failed step. The reset's code is used when it reports one,
    // and the step's own code otherwise.
    const int code = sqlite3_reset(stmt_);
    fail(kFetchFailed, QSqlError::ConnectionError, code == SQLITE_OK ? rc : code);
    return false;
}

void SqliteStatement::reset()
{
    // Clears a kept failure so step runs again; the bound values stay bound.
    sqlite3_reset(stmt_);
    // With no prepared statement, the failure stays and step keeps refusing.
    if (stmt_)
        result_ = SQLITE_OK;
}

bool SqliteStatement::failed() const { return result_ != SQLITE_OK && result_ != SQLITE_ROW && result_ != SQLITE_DONE; }

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

QString SqliteStatement::columnName(int column) const
{
    // Double quotes are stripped from the name SQLite reports for the column.
    return QString::fromUtf8(sqlite3_column_name(stmt_, column)).remove(QLatin1Char('"'));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

bool SqliteStatement::isText(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_TEXT; }

int SqliteStatement::integer(int column) const { return sqlite3_column_int(stmt_, column); }

QByteArrayView SqliteStatement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

StoredText SqliteStatement::storedText(int column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    StoredText text;
    // Only the UTF-16 encodings need naming; every other case keeps the UTF-8 default.
    switch (sqlite3_value_encoding(value)) {
    case SQLITE_UTF16LE:
        text.encoding = QStringConverter::Utf16LE;
        break;
    case SQLITE_UTF16BE:
        text.encoding = QStringConverter::Utf16BE;
        break;
    default:
        break;
    }
    // As a blob the value keeps its bytes; its size read after it is theirs.
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    // An empty value gives a null pointer, read as an empty view that is not null.
    text.bytes = data ? QByteArrayView(data, sqlite3_value_bytes(value)) : QByteArrayView("", 0);
    return text;
}

QString SqliteStatement::text(int column) const { return QString::fromUtf8(utf8(column)); }

QVariant SqliteStatement::value(int column) const { return columnValue(stmt_, column); }

void SqliteStatement::check(int rc, const char* driverText)
{
    if (rc != SQLITE_OK)
        fail(driverText, QSqlError::StatementError, rc);
}

void SqliteStatement::fail(const char* driverText, QSqlError::ErrorType type, int code)
{
    // On a bare handle the code is kept rather than thrown, and step checks it through failed().
    if (!raises_) {
        // What fails after a failure follows from it: the first one is kept.
        if (!failed())
            result_ = code;
        return;
    }
    // The message is read before anything else on the handle can replace it.
    const QString message = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString();
    throw SqlFailure(QSqlError(QString::fromLatin1(driverText), message, type, QString::number(code)), db_, source_,
                     insertsInto_);
}

}  // namespace dbengine
