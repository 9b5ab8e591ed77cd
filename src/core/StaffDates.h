#pragma once
#include "platform/DateBox.h"

#include <QString>
#include <QVariant>
#include <optional>

// The rules of the date boxes: read day.month.year, show without leading zeros, and the
// proposal of the next training.
namespace staffdates {

// The date boxes read and show values as the platform's rule says.
using boxes::DateBoxValue;
using boxes::boxText;
using boxes::readDateBox;

// The next training three years after the last one, as box text; 29 February gives
// 28 February. Nothing when the text is no date.
std::optional<QString> nextTrainingProposal(const QString& lastTraining);

}  // namespace staffdates
