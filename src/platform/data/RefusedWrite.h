#pragma once
#include <QMetaType>
#include <QString>
#include <functional>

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
        StillReferred,      // a delete that a rule refused: other rows refer to the row, which stays
    };
    Kind kind = Kind::Failed;
    int number = 0;
    QString description;
    int viewRow = -1;   // where the row stood in view when it was written
};

// What was written when the refusal came: a new row, a change of a stored one, or its delete.
enum class WriteKind { Add, Store, Delete };

// The one reading of a refused write (error number and description; viewRow: where the row stood
// in view): a conflict over a stored row is a row that someone else changed or deleted first, as
// reread finds it on reading it again (true: still stored; the re-read's own failure, a
// RuntimeError, is told instead); a broken rule refusing a delete is a row that others refer to;
// anything else failed.
RefusedWrite classifyRefusal(int number, const QString& description, WriteKind write, int viewRow,
                             const std::function<bool()>& reread);

// What became of the current row of rs once its write (of the row at viewRow in view, -1 for a
// new row) was refused with error, a pending change already dropped: a row that someone else
// changed or deleted first is read again (Resync), so that it shows what is stored.
RefusedWrite refusalAfter(Recordset& rs, int viewRow, const RuntimeError& error, WriteKind write = WriteKind::Store);

// The program's words for a refused write, the one source for every window that tells one.
QString changedMeanwhileMessage();
QString deletedMeanwhileMessage();
QString saveFailedMessage(const QString& reason);
QString refusalMessage(const RefusedWrite& refusal);

}  // namespace data

Q_DECLARE_METATYPE(data::RefusedWrite)
