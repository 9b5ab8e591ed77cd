#pragma once
#include <QString>
#include <QVariant>

// The one way a date box shows a stored value and reads a typed one back.
namespace boxes {

// What a date box saves: Null for an empty box, the date for a date; a text that is no
// date is refused (accepted false) so that a stored date is never erased by a typo.
struct DateBoxValue {
    bool accepted = false;
    QVariant value;
};
DateBoxValue readDateBox(const QString& text);

// The text a box shows for a stored value: a date without leading zeros, "" for Null.
QString boxText(const QVariant& value);

// The refusal of a box that holds no date, naming the box by its label (without the colon).
QString notADateMessage(const QString& label, const QString& text);

}  // namespace boxes
