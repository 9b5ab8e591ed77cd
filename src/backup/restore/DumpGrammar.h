#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <optional>

// What pg_restore writes of a custom-format dump, read as text: its list of entries (--list),
// the definitions of sequences (--schema-only) and the rows (--data-only). Plain values in and
// out: whether a line is taken, and what follows from it, is the caller's.
namespace backup::pgdump {

// The entries of kind ("TABLE", "TABLE DATA", "SEQUENCE SET", …) of the public schema that a
// pg_restore --list names, by name: each its line of the list with its line break. The list
// writes names bare, each followed by its owner: an entry goes by the longest of names that
// its name and owner start with, else by its first word.
QMultiMap<QString, QByteArray> listedEntries(const QString& listing, const QString& kind, const QStringList& names = {});

// The lines of the entries of names, in the order of names.
QByteArray entriesOf(const QMultiMap<QString, QByteArray>& entries, const QStringList& names);

// Every entry of kind that a pg_restore --list names, by name.
QByteArray allEntries(const QString& listing, const QString& kind);

// A sequence that counts the values of a table's column.
struct SequenceOwner {
    QString sequence;
    QString table;
    QString column;
};

// The sequences that definitions, as pg_restore writes them, give to tables' columns: an
// identity column ("ALTER TABLE public.<table> ALTER COLUMN <column> ADD GENERATED … AS
// IDENTITY (" with "    SEQUENCE NAME public.<sequence>" on the next line) or a sequence's owner
// ("ALTER SEQUENCE public.<sequence> OWNED BY public.<table>.<column>;"), in their order.
QList<SequenceOwner> sequenceOwners(const QString& definitions);

// A line "COPY public.<table> (<column>, …) FROM stdin;" that starts a block of rows.
struct CopyLine {
    QString table;
    QStringList columns;
};

// The block a line starts; nullopt for any other line, another schema, or a column named twice.
std::optional<CopyLine> copyLine(const QString& line);

// A line "SELECT pg_catalog.setval('public.<sequence>', <value>, true|false);" that sets a
// sequence's counter.
struct SetvalLine {
    QString sequence;
    qint64 lastId;   // given out: a sequence not yet called (false) gives out value next
};

// The counter a line sets; nullopt for any other line, another schema, or a value that is no
// whole number of 64 bits.
std::optional<SetvalLine> setvalLine(const QString& line);

// A line pg_restore writes around the rows: empty, a comment, the \restrict pair, the
// search_path or a setting of the session that it writes.
struct FrameLine {
    std::optional<QString> clientEncoding;   // what "SET client_encoding = …" sets, as written
};

// The frame line line is; nullopt for any other line.
std::optional<FrameLine> frameLine(const QString& line);

// A line inside a block of rows. The server ends the rows at the line "\.", a row at a carriage
// return, and the data at any line that starts with "\.": such a row is no row it reads alike.
enum class BlockLine { Row, End, CarriageReturn, EndMarkerStart };
BlockLine blockLine(QByteArrayView line);

// The fields of a row line (a line break not included), in the copy's text form.
QList<QByteArrayView> rowFields(QByteArrayView row);

}  // namespace backup::pgdump
