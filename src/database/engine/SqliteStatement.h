#pragma once
#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringConverter>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace dbengine {

// The embedded engine's own handle under a connection; nullptr on another engine.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// A stored date text read from its first ten characters, as QDate::fromString reads them
// in ISO form; "YYYY-MM-DD" directly.
QDate isoDate(QByteArrayView text);

// A text value as the file stores it: its bytes in the file's encoding.
struct StoredText {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
};

// One statement run on the embedded engine's own handle, for reading or writing many rows
// without the driver's copy of every value. Values are bound and read as the Qt driver binds
// and reads them.
class SqliteStatement {
public:
    // On a Qt connection: a failure raises SqlFailure with the error the driver would report,
    // told under insertsInto when sql adds rows to that table.
    SqliteStatement(const QSqlDatabase& db, const QString& sql, QString source, QString insertsInto = QString());
    // On a handle without a Qt connection (a backup file a restore reads, the files it writes):
    // nothing raises. A failure stops the statement until reset(), a step then gives no row;
    // failed() and result() tell it, the handle's error says why.
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Runs each statement of script on a bare handle in turn, to its last row: false at the first
    // that fails, the handle's error says why.
    static bool runScript(sqlite3* handle, const QString& script);

    int parameterCount() const;
    void bind(int index, const QVariant& value);        // from 1
    // Bound as a text, never Null; the bytes must stay until the statement has run.
    void bindInPlace(int index, QByteArrayView utf8);
    bool step();                                        // true while it gives a row
    void reset();
    // SQLITE_OK before a step, SQLITE_ROW or SQLITE_DONE after one, else the code of the failure.
    int result() const { return result_; }
    bool failed() const;

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;
    int integer(int column) const;
    QByteArrayView utf8(int column) const;              // valid until the next step
    // A text column's value unconverted, valid until the next step; the engine's conversion to
    // UTF-8 joins a lone surrogate of a UTF-16 file with the character after it.
    StoredText storedText(int column) const;
    QString text(int column) const;
    QVariant value(int column) const;

private:
    // The first statement of the UTF-8 text from on a bare handle; from moves past it.
    SqliteStatement(sqlite3* handle, const char*& from, const char* end);
    void prepare(const QString& sql);
    void prepareFirst(const char*& from, const char* end);
    void check(int rc, const char* driverText);
    // Raised on a Qt connection; on a bare handle kept in result_.
    void fail(const char* driverText, QSqlError::ErrorType type, int code);

    QSqlDatabase db_;
    sqlite3* handle_;
    sqlite3_stmt* stmt_ = nullptr;
    QString source_;
    QString insertsInto_;
    bool raises_;
    int result_ = 0;   // SQLITE_OK
};

}  // namespace dbengine
