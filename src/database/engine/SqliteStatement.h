#pragma once
#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace dbengine {

// The embedded engine's own handle under a connection; nullptr on another engine.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// A column of a statement's current row as the Qt driver reads it, its storage class kept:
// qlonglong, double, QString, QByteArray, or a null QString.
QVariant columnValue(sqlite3_stmt* stmt, int column);

// A stored date text read from its first ten characters, as QDate::fromString reads them
// in ISO form; "YYYY-MM-DD" directly.
QDate isoDate(QByteArrayView text);

// One statement run on the embedded engine's own handle, for reading or writing many rows
// without the driver's copy of every value. Values are bound and read as the Qt driver binds
// and reads them; a failure raises SqlFailure with the error the driver would report.
class SqliteStatement {
public:
    SqliteStatement(const QSqlDatabase& db, const QString& sql, QString source);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int parameterCount() const;
    void bind(int index, const QVariant& value);        // from 1
    // Bound as a text, never Null; the bytes must stay until the statement has run.
    void bindInPlace(int index, QByteArrayView utf8);
    bool step();                                        // true while it gives a row
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;
    int integer(int column) const;
    QByteArrayView utf8(int column) const;              // valid until the next step
    QVariant value(int column) const;

private:
    void check(int rc, const char* driverText) const;
    [[noreturn]] void fail(const char* driverText, QSqlError::ErrorType type, int code) const;

    QSqlDatabase db_;
    sqlite3* handle_;
    sqlite3_stmt* stmt_ = nullptr;
    QString source_;
};

}  // namespace dbengine
