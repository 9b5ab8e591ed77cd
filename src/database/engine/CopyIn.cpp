#include "CopyIn.h"

#include "platform/MessageText.h"

#include <algorithm>

namespace dbengine {

namespace {

constexpr qsizetype kChunk = 1 << 20;   // bytes sent to the server at a time

// Appends a text in the server's copy text form: backslash, tab and line ends escaped.
void appendCopyText(QByteArray& buffer, QByteArrayView text)
{
    for (char c : text) {
        switch (c) {
        case '\\': buffer += "\\\\"; break;
        case '\t': buffer += "\\t"; break;
        case '\n': buffer += "\\n"; break;
        case '\r': buffer += "\\r"; break;
        default: buffer += c;
        }
    }
}

}  // namespace

CopyIn::~CopyIn()
{
    if (open_)
        end("aborted");
}

bool CopyIn::start(const QByteArray& statement)
{
    PGresult* started = PQexec(conn_, statement.constData());
    open_ = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    buffer_.reserve(kChunk + 4096);
    sent_ = true;
    return open_;
}

void CopyIn::field(QByteArrayView text, char separator)
{
    appendCopyText(buffer_, text);
    buffer_ += separator;
    if (buffer_.size() >= kChunk)
        sendGathered();
}

void CopyIn::nullField(char separator)
{
    buffer_ += "\\N";
    buffer_ += separator;
}

void CopyIn::value(const QVariant& value, char separator)
{
    if (value.isNull())
        nullField(separator);
    else if (value.typeId() == QMetaType::Double)
        field(QByteArray::number(value.toDouble(), 'g', 17), separator);
    else
        field(value.toString().toUtf8(), separator);
}

bool CopyIn::put(QByteArrayView lines)
{
    for (qsizetype at = 0; sent_ && at < lines.size(); at += kChunk)
        sent_ = PQputCopyData(conn_, lines.data() + at, int(qMin(kChunk, lines.size() - at))) == 1;
    return sent_;
}

bool CopyIn::sendGathered()
{
    put(buffer_);
    buffer_.clear();
    return sent_;
}

CopyIn::End CopyIn::end(const char* abort)
{
    End copied;
    if (!abort && !sendGathered())
        copied.error = error();
    // An aborted copy's fields must not reach the next one.
    buffer_.clear();
    open_ = false;
    if (PQputCopyEnd(conn_, abort ? abort : sent_ ? nullptr : "aborted") != 1 && copied.error.isNull())
        copied.error = error();
    while (PGresult* result = PQgetResult(conn_)) {
        if (PQresultStatus(result) == PGRES_COMMAND_OK)
            copied.rows = QByteArray(PQcmdTuples(result)).toLongLong();
        else if (copied.error.isNull()) {
            copied.error = messagetext::shortenedOutsideText(QString::fromUtf8(PQresultErrorMessage(result)));
            copied.state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            copied.column = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_COLUMN_NAME));
            copied.constraint = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME));
        }
        PQclear(result);
    }
    return copied;
}

QString CopyIn::error() const { return messagetext::shortenedOutsideText(QString::fromUtf8(PQerrorMessage(conn_))); }

namespace {

// The value of c as a digit of base; -1 when it is none.
int digitOf(char c, int base)
{
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : base;
    return value < base ? value : -1;
}

// The number of up to count digits of base from at on, at moved past them; -1 when none.
int numberAt(QByteArrayView text, qsizetype& at, int base, int count)
{
    int number = -1;
    for (; count > 0 && at < text.size() && digitOf(text[at], base) >= 0; --count, ++at)
        number = std::max(number, 0) * base + digitOf(text[at], base);
    return number;
}

// The byte an escape stands for, from at on (past its backslash), at moved past it.
char escapedByte(QByteArrayView text, qsizetype& at)
{
    if (const int octal = numberAt(text, at, 8, 3); octal >= 0)
        return char(octal);
    const char c = text[at++];
    if (c == 'x') {
        const int hex = numberAt(text, at, 16, 2);
        return hex >= 0 ? char(hex) : c;
    }
    switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return c;
    }
}

}  // namespace

std::optional<QByteArray> copyTextBytes(QByteArrayView field)
{
    if (field == "\\N")
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype at = 0; at < field.size();) {
        const char c = field[at++];
        bytes += c == '\\' && at < field.size() ? escapedByte(field, at) : c;
    }
    return bytes;
}

}  // namespace dbengine
