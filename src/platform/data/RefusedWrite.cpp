/*
 * Turns a refused row write into a RefusedWrite and words it for the user. refusalAfter takes the
 * number and description from a RuntimeError and passes Resync as the re-read, and refusalMessage
 * maps each kind onto the shared message functions.
 */
#include "platform/data/RefusedWrite.h"

#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

namespace data {

RefusedWrite classifyRefusal(int number, const QString& description, WriteKind write, int viewRow,
                             const std::function<bool()>& reread)
{
    using Kind = RefusedWrite::Kind;
    // This test must come before the rowConflict test below, or a delete refused by a rule would
    // count as Failed.
    if (write == WriteKind::Delete && number == errors::integrityViolation)
        return RefusedWrite{Kind::StillReferred, number, description, viewRow};
    // A new row has nothing stored to read again, so a conflict on an add still counts as Failed;
    // only a rowConflict on Store or Delete reaches reread.
    if (write == WriteKind::Add || number != errors::rowConflict)
        return RefusedWrite{Kind::Failed, number, description, viewRow};
    try {
        return RefusedWrite{reread() ? Kind::ChangedMeanwhile : Kind::DeletedMeanwhile, number, description, viewRow};
    } catch (const RuntimeError& failed) {
        return RefusedWrite{Kind::Failed, failed.number(), failed.description(), viewRow};
    }
}

RefusedWrite refusalAfter(Recordset& rs, int viewRow, const RuntimeError& error, WriteKind write)
{
    // A negative viewRow marks a new row, so the kind becomes Add whatever the caller passed;
    // viewRow -1 with Delete is classified as Add.
    return classifyRefusal(error.number(), error.description(), viewRow < 0 ? WriteKind::Add : write, viewRow,
                           [&rs] { return rs.Resync(); });
}

QString changedMeanwhileMessage()
{
    return QStringLiteral("Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.");
}

QString deletedMeanwhileMessage()
{
    return QStringLiteral("Záznam mezitím smazal jiný uživatel.");
}

QString saveFailedMessage(const QString& reason)
{
    return QStringLiteral("Uložení se nezdařilo.\n") + reason;
}

QString refusalMessage(const RefusedWrite& refusal)
{
    switch (refusal.kind) {
    case RefusedWrite::Kind::Value:
        return refusal.description;
    case RefusedWrite::Kind::ChangedMeanwhile:
        return changedMeanwhileMessage();
    case RefusedWrite::Kind::DeletedMeanwhile:
        return deletedMeanwhileMessage();
    case RefusedWrite::Kind::StillReferred:
        return QStringLiteral("Záznam nelze smazat, jsou na něj navázány další záznamy.");
    case RefusedWrite::Kind::Failed:
        break;
    }
    return saveFailedMessage(refusal.description);
}

}  // namespace data
