#pragma once
#include "database/schema/ValueRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A server column's values as stored values, by the column's own type whatever the version
// declares: a restore reads a dump's copy text by it, the transfer a server source's values (each
// as its text), so that both hand the same stored value to the column's rule (ValueRules).
namespace schema {

// The storage a server column of type (as format_type and pg_dump write it, quoted or not) gives
// its values: an integer of smallint, integer and bigint, a real of real, double precision and
// numeric, a blob of bytea, a text of any other.
StoredValue::Storage serverStorage(QString type);

// A value of a server column whose values have storage, as its text (nullopt: no value). A number
// beyond a double is an infinite real, one too small for it no number; a text that is none of its
// storage stays a text.
StoredValue storedServerText(const std::optional<QByteArray>& text, StoredValue::Storage storage);

// A field of the copy text form of such a column.
StoredValue storedServerCopyField(QByteArrayView field, StoredValue::Storage storage);

// The server type of each column of the public schema's table on db, by column, as format_type
// writes it; raises dbengine::SqlFailure when it cannot be read.
QMap<QString, QString> serverColumnTypes(const QSqlDatabase& db, const QString& table, const QString& source);

// True when type (as format_type and pg_dump write it, quoted or not) is the one the program's
// schema gives a column of valueType on the server.
bool isServerTypeOf(const QString& type, ValueType valueType);

}  // namespace schema
