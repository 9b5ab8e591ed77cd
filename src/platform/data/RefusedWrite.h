#pragma once
#include <QMetaType>
#include <QString>

class RuntimeError;

namespace data {

class Recordset;

// A write of a recordset row that was refused, and what the row shows afterwards.
struct RefusedWrite {
    enum class Kind {
        Value,              // the typed value itself was refused; description is the program's own text
        Failed,             // the database refused the statement; the row keeps its values as last read
        ChangedMeanwhile,   // another user changed the row first: it shows the stored values now
        DeletedMeanwhile,   // another user deleted the row first: it has left the rows in view
    };
    Kind kind = Kind::Failed;
    int number = 0;
    QString description;
    int viewRow = -1;   // where the row stood in view when it was written
};

// What became of the current row of rs once its write (of the row at viewRow in view, -1 for a
// new row) was refused with error, a pending change already dropped: a row that someone else
// changed or deleted first is read again, so that it shows what is stored.
RefusedWrite refusalAfter(Recordset& rs, int viewRow, const RuntimeError& error);

// The program's words for a refused write, the one source for every window that tells one.
QString changedMeanwhileMessage();
QString deletedMeanwhileMessage();
QString saveFailedMessage(const QString& reason);
QString refusalMessage(const RefusedWrite& refusal);

}  // namespace data

Q_DECLARE_METATYPE(data::RefusedWrite)
