#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// The rules of the date boxes: read day.month.year, show without leading zeros, and the
// proposal of the next training.
namespace masterdata {

// What a date box saves: Null for an empty box, the date for a date; a text that is no
// date is refused (accepted false) so that a stored date is never erased by a typo.
struct DateBoxValue {
    bool accepted = false;
    QVariant value;
};
DateBoxValue readDateBox(const QString& text);

// The text a box shows for a stored value: a date without leading zeros, "" for Null.
QString boxText(const QVariant& value);

// The next training three years after the last one, as box text; 29 February gives
// 28 February. Nothing when the text is no date.
std::optional<QString> nextTrainingProposal(const QString& lastTraining);

}  // namespace masterdata
