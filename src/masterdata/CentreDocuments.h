#pragma once
#include <QList>
#include <QPointer>

namespace report {
class ReportPreview;
}

// The documents of a centre and its staff, printed alike from the operators window and the
// register; each returns its previews in the order shown (the last in front).
namespace masterdata {

using Previews = QList<QPointer<report::ReportPreview>>;

// The appointment decree of the centre's responsible person with its two annexes; a centre
// without vessels gets an empty annex 1. Raises when the centre does not exist.
Previews printDecree(qint32 centre);
// The training record: the member gets the next number of the company's series, printed.
Previews printTrainingRecord(qint32 member);
// The re-examination record: a new number, with the previous number and date beside it.
Previews printReexaminationRecord(qint32 member);

}  // namespace masterdata
