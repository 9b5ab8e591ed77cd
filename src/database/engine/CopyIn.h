#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>

#include <libpq-fe.h>

namespace dbengine {

// One "COPY … FROM STDIN" on a server connection, in the copy's text form: started, fed and
// ended. Fields are gathered and sent a megabyte at a time; a copy left open is aborted.
class CopyIn {
public:
    explicit CopyIn(PGconn* conn) : conn_(conn) {}
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // False, with the server's reason in error(), when the server refused the statement.
    bool start(const QByteArray& statement);
    bool isOpen() const { return open_; }

    // A text field, escaped, then its separator ('\t' or '\n'); a null field.
    void field(QByteArrayView text, char separator);
    void nullField(char separator);
    // A value the program holds (null, a whole number, a double, a text) as its field: a double
    // with every digit it needs.
    void value(const QVariant& value, char separator);
    // Lines already in the copy's text form.
    bool put(QByteArrayView lines);

    // What the server said when the copy ended.
    struct End {
        qint64 rows = 0;
        QString error;   // null when the server took the rows
        QString state;   // the server's SQLSTATE of error, empty when it gave none
        QString column;       // the column and the constraint error names, empty when it names none
        QString constraint;
    };
    // Sends what is gathered and ends the copy; abort, when given, makes the server refuse it
    // and drops what is gathered.
    End end(const char* abort = nullptr);

    QString error() const;   // the connection's last error

private:
    bool sendGathered();

    PGconn* conn_;
    QByteArray buffer_;
    bool open_ = false;
    bool sent_ = true;
};

// A field of the copy text form as the bytes it stands for, its backslash escapes read; nullopt
// for \N.
std::optional<QByteArray> copyTextBytes(QByteArrayView field);

}  // namespace dbengine
