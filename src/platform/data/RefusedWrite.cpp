#include "platform/data/RefusedWrite.h"

#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

namespace data {

RefusedWrite refusalAfter(Recordset& rs, int viewRow, const RuntimeError& error)
{
    if (viewRow < 0 || error.number() != errors::rowConflict)
        return RefusedWrite{RefusedWrite::Kind::Failed, error.number(), error.description(), viewRow};
    try {
        const bool kept = rs.Resync();
        return RefusedWrite{kept ? RefusedWrite::Kind::ChangedMeanwhile : RefusedWrite::Kind::DeletedMeanwhile,
                            error.number(), error.description(), viewRow};
    } catch (const RuntimeError& reread) {
        return RefusedWrite{RefusedWrite::Kind::Failed, reread.number(), reread.description(), viewRow};
    }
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
    case RefusedWrite::Kind::Failed:
        break;
    }
    return saveFailedMessage(refusal.description);
}

}  // namespace data
