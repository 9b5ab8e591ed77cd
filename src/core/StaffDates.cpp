#include "StaffDates.h"

#include "platform/CzechFormat.h"

#include <QDate>
#include <QDateTime>

namespace staffdates {

std::optional<QString> nextTrainingProposal(const QString& lastTraining)
{
    const auto last = czech::parseDate(lastTraining);
    if (!last)
        return std::nullopt;
    // QDate::addYears moves 29 February to 28 February in a common year.
    return czech::formatDate(last->addYears(3));
}

}  // namespace staffdates
