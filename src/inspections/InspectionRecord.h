#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace procedures {
class Context;
}

// The inspection record as the editor stores it: the provisional row of a new report, the
// save of the row with its covered spaces, check dates, stamps and number, and the cancel.
namespace inspections {

// The labels of the four check-date boxes, in the order of their columns.
const QStringList& checkDateLabels();
const QStringList& checkDateColumns();

// What a save writes over: the row's written columns and the spaces the report covers, as
// the editor's commands read them.
struct StoredReport {
    QVariantList columns;     // as storedColumns()
    QList<qint32> spaces;     // sorted
    bool operator==(const StoredReport& other) const = default;
};

// The columns of the row a save writes.
const QStringList& storedColumns();

// The report as stored now (its row left current in sqlRevize_kratka_podle_id); nothing when
// it is gone.
std::optional<StoredReport> storedReport(qint32 id);

// The operator, centre and vessel a pressure space belongs to.
struct SpaceOwner {
    QString operatorName;
    QString centreName;
    qint32 vessel = 0;
};
std::optional<SpaceOwner> ownerOfSpace(qint32 space);

// What the editor's boxes and choices hold when a save starts.
struct InspectionEntry {
    qint32 id = 0;                // the report (aktualni_revize)
    bool addMode = false;
    QString number;               // the number box
    QString proposedNumber;       // the number the box was given at opening (add mode)
    QString date;                 // "Datum provedení:"
    qint32 inspector = 0;         // 0: none
    QString kind;
    bool invoiced = false;
    bool printed = false;
    QStringList checkDates;       // the four boxes, as checkDateLabels()
    qint32 vessel = 0;            // the vessel of the spaces
    qint32 space = 0;             // the space the report names
    QList<qint32> spaces;         // the spaces it covers
    // What the boxes were filled from; a save that finds another state writes nothing.
    std::optional<StoredReport> filledFrom;
};

struct SaveOutcome {
    QString number;               // as stored
    QString notice;               // to tell the user after the save; empty for nothing
};

// Why the save must not start, as the user is told; nothing when it may. kinds: the names
// of the kinds of inspection.
std::optional<QString> saveRefusal(const InspectionEntry& entry, const QStringList& kinds);

// The names of the kinds of inspection (sqlRevize_druh).
QStringList inspectionKinds();

// The number a save raises when another user deleted its vessel or one of its spaces meanwhile;
// the description is the message for the user.
constexpr int kVesselDeleted = 3024;

// Stores the row, its covered spaces and the stamps on them in one transaction; in add mode
// the report number is issued inside it. A report another user changed since the editor was
// filled raises data::errors::rowConflict, a vessel or space deleted meanwhile kVesselDeleted.
// Raises on any failure, leaving everything as it was.
SaveOutcome saveInspection(const InspectionEntry& entry);

// A no-op write that holds the report's row until the transaction ends (on SQLite the write
// holds the whole file); false when the report is gone.
bool lockReport(procedures::Context& context, qint32 id);

// A new provisional report dated today; its id.
qint32 createProvisional();

// Removes a report that was never saved, with its lines and photo rows, in one transaction;
// its photo files go after the commit.
void cancelProvisional(qint32 id);

// Removes a report with its links, lines and photo rows in one transaction, then its photo
// files; false when there was no such report. asRead holds stored columns of the report as the
// user saw them: a report whose values changed meanwhile stays, and the delete raises
// data::errors::rowConflict.
bool removeReport(qint32 id, const QVariantMap& asRead = {});

// Appends lines to a report's numbered list (table revize_stav, revize_vyjadreni or
// revize_doporuceni, text column textColumn) after its highest number, in one transaction
// (procedures::appendNumberedLines).
void appendListLines(const QString& table, const QString& textColumn, qint32 report, const QStringList& texts);

// The file of a photo row: "<id>.jpg" in the photo folder beside the program.
QString photoFolder();
QString photoFile(qint32 photoRowId);
// The size limit of a stored photo, in bytes.
constexpr qint64 kPhotoLimit = 1000000;
// What storing a chosen file as a row's photo came to.
enum class PhotoStore { Stored, Unchanged, TooLarge, NotAPicture };
// A chosen photo file: read whole when it is a regular file within the limit, its structure
// walked and, when whole, decoded once to fit a box.
struct CheckedPhoto {
    PhotoStore verdict = PhotoStore::NotAPicture;   // Stored: a picture that may be stored
    QByteArray content;
    QImage picture;
};
// Raises when the file cannot be read.
CheckedPhoto checkPhoto(const QString& source, const QSize& box);
// Stores a regular file that decodes as a picture over the row's photo in one step (a scratch
// file beside it renamed over it), making the folder when it is missing; the photo itself is
// left unchanged. A file still as it was when checked is not decoded again. Raises when the
// file cannot be read or the photo written; the old photo stays.
PhotoStore storePhoto(qint32 photoRowId, const QString& source, const CheckedPhoto& checked = {});
// A picture file decoded to fit the box (keeping its proportions); null when it is none.
QImage photoPicture(const QString& file, const QSize& box);
// Removes the row's photo; a photo that is missing is no failure, one that stays raises.
void removePhoto(qint32 photoRowId);

}  // namespace inspections
