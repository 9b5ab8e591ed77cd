/*
 * Reads, saves and deletes inspection reports and keeps their photo files. A save runs in one
 * transaction. In add mode it first issues a report number; it then locks the report row, compares
 * it with the state the editor was filled from, and locks the named spaces. Only after that does
 * it write the row, replace the space links and stamp each space's last date. Deleting collects
 * photo ids inside the transaction and removes the files only once the row is gone. Photos come
 * from regular files of at most kPhotoLimit bytes, are decoded only after picturefile recognises
 * the whole format, and are written through filereplace.
 */
#include "InspectionRecord.h"

#include "core/catalogue/Catalogue.h"
#include "database/engine/SqlTableWriter.h"
#include "database/engine/SqliteFile.h"
#include "database/procedures/InspectionProcedures.h"
#include "database/procedures/NumberSeries.h"
#include "platform/Clock.h"
#include "platform/DateBox.h"
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/PictureFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace inspections {

namespace {

const QString kRow = QStringLiteral("sqlRevize_kratka_podle_id");
const QString kLinks = QStringLiteral("sqlRevize_prostory_podle_revize_kratke");
const QString kStamp = QStringLiteral("spTNS_prostory_datum_posledni");
const QString kPhotoIds = QStringLiteral("SELECT id FROM revize_fotodokumentace WHERE id_revize = ? ORDER BY id");
const QString kSource = QStringLiteral("FrmRevizeTNS_form_edit");
// Operator name, centre name and vessel id of a pressure space, in the order ownerOfSpace reads
// them.
const QString kOwnerOfSpace = QStringLiteral(
    "SELECT o.nazev, s.nazev, v.id FROM tns_prostory p JOIN tns_specifikace v ON v.id = p.id_tns "
    "JOIN strediska s ON s.id = v.id_strediska JOIN provozovatel o ON o.id = s.id_provozovatele WHERE p.id = ?");
// A no-op update that takes the row's write lock; it touches no row once the space is gone.
const QString kLockSpace = QStringLiteral("UPDATE tns_prostory SET id_tns = id_tns WHERE id = ?");
const QString kVesselExists = QStringLiteral("SELECT COUNT(*) FROM tns_specifikace WHERE id = ?");
constexpr int kPathFileAccess = 75;

// Closing the command's open recordset first makes every run re-read the database.
std::shared_ptr<data::Recordset> freshRun(const QString& command, const QVariantList& args)
{
    Zavri_recordset(command);
    return DE1().run(command, args);
}

std::shared_ptr<data::Recordset> reportRow(qint32 id)
{
    // A deleted report raises noCurrentRow, aborting the save that asked for it.
    const auto row = freshRun(kRow, {id});
    if (!row || row->Eof())
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Revizní zpráva už v databázi není."), kSource);
    return row;
}

// Flags are stored as 1 or 0; the date and each check date are written only when given, so an
// empty box keeps the stored value.
void writeRow(data::Recordset& row, const InspectionEntry& e, const QString& number, const QDate& date)
{
    row.setField(QStringLiteral("cislo"), number);
    row.setField(QStringLiteral("id_tns"), e.space);
    row.setField(QStringLiteral("fakturovano"), e.invoiced ? 1 : 0);
    row.setField(QStringLiteral("vytistena"), e.printed ? 1 : 0);
    if (date.isValid())
        row.setField(QStringLiteral("dne"), date);
    row.setField(QStringLiteral("provedl"), e.inspector);
    row.setField(QStringLiteral("druh"), e.kind);
    // Check dates pair with checkDateColumns by index; an entry missing from e.checkDates reads as
    // empty text.
    for (int i = 0; i < checkDateColumns().size(); ++i) {
        const QVariant check = boxes::readDateBox(e.checkDates.value(i)).value;
        if (!check.isNull())
            row.setField(checkDateColumns().at(i), check);
    }
    row.Update();
}

// Sorted so that two reads of the same links compare equal whatever order the engine returns them
// in.
QList<qint32> coveredSpaces(qint32 id)
{
    const auto links = freshRun(kLinks, {id});
    QList<qint32> spaces;
    const int column = links->columnIndex(QStringLiteral("id_tns"));
    for (int row = 0; row < links->RecordCount(); ++row)
        spaces << links->valueAt(row, column).toInt();
    std::sort(spaces.begin(), spaces.end());
    return spaces;
}

// The report as the current row of sqlRevize_kratka_podle_id and its links hold it.
StoredReport storedFrom(const data::Recordset& row, qint32 id)
{
    StoredReport stored;
    for (const QString& column : storedColumns())
        stored.columns << row.field(column);
    stored.spaces = coveredSpaces(id);
    return stored;
}

// The spaces the save names, held like the report's row, so that nobody deletes them before the
// save ends; one deleted meanwhile refuses the save in words, not by the engine's foreign key.
void lockSpaces(procedures::Context& context, const InspectionEntry& e)
{
    // e.space is added when absent so it is locked too; 0 means no space.
    QList<qint32> spaces = e.spaces;
    if (e.space != 0 && !spaces.contains(e.space))
        spaces << e.space;
    for (qint32 space : spaces) {
        if (context.execute(kLockSpace, {space}) > 0)
            continue;
        // The message tells a vessel deleted whole from a single space deleted.
        const bool vesselGone = context.scalar(kVesselExists, {e.vessel}).toInt() == 0;
        throw RuntimeError(kVesselDeleted,
                           vesselGone ? QStringLiteral("TNS mezitím smazal jiný uživatel, revizní zprávu nelze uložit.")
                                      : QStringLiteral("Tlakový prostor TNS mezitím smazal jiný uživatel, "
                                                       "revizní zprávu nelze uložit."),
                           kSource);
    }
}

// Decoded to fit the box: a camera photo decoded whole may exceed Qt's allocation limit.
QImage readFitted(QImageReader& reader, const QSize& box)
{
    // Only an invalid or empty reported size decodes at full size; a 4000×3000 photo into a
    // 256×256 box decodes at 256×192, and expandedTo keeps each side at least 1.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return reader.read();
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// Decoded once its structure is walked whole, by the decoder of the walked format only.
QImage decodedPicture(const QByteArray& content, const QSize& box)
{
    // An empty format means the content was not walked whole, and nothing is decoded.
    const QByteArray format = picturefile::wholeFormat(content);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With auto-detection off, only the walked format's decoder sees the bytes.
    reader.setAutoDetectImageFormat(false);
    return readFitted(reader, box);
}

// At most one byte past the photo limit of a file that opens.
std::optional<QByteArray> boundedContent(const QString& path)
{
    // Reading kPhotoLimit + 1 bytes tells an oversize file apart without reading it all; nullopt
    // only when the file does not open.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kPhotoLimit + 1);
}

// A regular file within the limit, read (verdict Stored, not yet decoded), or its refusal.
CheckedPhoto readChosen(const QString& source)
{
    CheckedPhoto checked;
    // A device or pipe (or a link to one) is never read: it may not end.
    if (dbengine::isNonRegularFile(source))
        return checked;
    // Set before the size checks so both early returns carry TooLarge.
    checked.verdict = PhotoStore::TooLarge;
    // Checked before reading and again after it, since the file can grow in between.
    if (QFileInfo(source).size() > kPhotoLimit)
        return checked;
    const std::optional<QByteArray> content = boundedContent(source);
    if (!content)
        throw RuntimeError(kPathFileAccess, QStringLiteral("Path/File access error: ") + source, kSource);
    if (content->size() > kPhotoLimit)
        return checked;
    checked.content = *content;
    checked.verdict = PhotoStore::Stored;
    return checked;
}

// A null picture turns the verdict to NotAPicture; the picture is kept either way.
void withPicture(CheckedPhoto& checked, const QImage& picture)
{
    checked.picture = picture;
    if (picture.isNull())
        checked.verdict = PhotoStore::NotAPicture;
}

// The box a photo is decoded into when only its being a picture matters.
const QSize kCheckBox(256, 256);

// Deletes every existing link row of the report, then adds one row per given space.
void replaceLinks(qint32 id, const QList<qint32>& spaces)
{
    const auto links = freshRun(kLinks, {id});
    if (links->RecordCount() > 0) {
        links->MoveFirst();
        while (!links->Eof()) {
            links->Delete();
            links->MoveNext();
        }
    }
    for (qint32 space : spaces) {
        links->AddNew();
        links->setField(QStringLiteral("id_revize"), id);
        links->setField(QStringLiteral("id_tns"), space);
        links->Update();
    }
}

}  // namespace

// Pair by index with checkDateColumns; saveRefusal drops the trailing colon for its messages.
const QStringList& checkDateLabels()
{
    static const QStringList labels{QStringLiteral("Nulování manometru:"), QStringLiteral("Kontrola teploměru:"),
                                    QStringLiteral("Odzkoušení pojistného ventilu:"),
                                    QStringLiteral("Průchodnost hladinoměru:")};
    return labels;
}

const QStringList& checkDateColumns()
{
    static const QStringList columns{QStringLiteral("kontrola_manometru"), QStringLiteral("kontrola_teploměru"),
                                     QStringLiteral("kontrola_pojventilu"), QStringLiteral("kontrola_hladinoměru")};
    return columns;
}

const QStringList& storedColumns()
{
    // The columns compared to detect another user's change; writeRow writes this same set.
    static const QStringList columns = QStringList{QStringLiteral("cislo"), QStringLiteral("id_tns"),
                                                   QStringLiteral("fakturovano"), QStringLiteral("vytistena"),
                                                   QStringLiteral("dne"), QStringLiteral("provedl"), QStringLiteral("druh")}
                                       + checkDateColumns();
    return columns;
}

bool lockReport(procedures::Context& context, qint32 id)
{
    // A self-assignment that takes the row's write lock; true only when the row exists.
    return context.execute(QStringLiteral("UPDATE revize SET cislo = cislo WHERE id = ?"), {id}) > 0;
}

std::optional<StoredReport> storedReport(qint32 id)
{
    const auto row = freshRun(kRow, {id});
    if (!row || row->Eof())
        return std::nullopt;
    return storedFrom(*row, id);
}

std::optional<SpaceOwner> ownerOfSpace(qint32 space)
{
    // Runs on the engine's connection outside any transaction.
    procedures::Context context(DE1().connection());
    const procedures::Result owner = context.select(kOwnerOfSpace, {space});
    if (owner.rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = owner.rows.first();
    return SpaceOwner{row.value(0).toString(), row.value(1).toString(), row.value(2).toInt()};
}

std::optional<QString> saveRefusal(const InspectionEntry& entry, const QStringList& kinds)
{
    // Checked in order: spaces chosen, kind from the list, then the execution date and each check
    // date; the first failure's message is returned.
    if (entry.spaces.isEmpty())
        return QStringLiteral("Není vybrána žádná TNS");
    if (entry.kind.isEmpty() || !kinds.contains(entry.kind))
        return QStringLiteral("Vyberte druh revize ze seznamu.");
    QStringList labels{QStringLiteral("Datum provedení")};
    QStringList texts{entry.date};
    for (int i = 0; i < checkDateLabels().size(); ++i) {
        // "Nulování manometru:" becomes "Nulování manometru" in the message.
        labels << checkDateLabels().at(i).chopped(1);
        texts << entry.checkDates.value(i);
    }
    for (int i = 0; i < labels.size(); ++i)
        if (!boxes::readDateBox(texts.at(i)).accepted)
            return boxes::notADateMessage(labels.at(i), texts.at(i));
    return std::nullopt;
}

QStringList inspectionKinds()
{
    QStringList names;
    const auto kinds = freshRun(QStringLiteral("sqlRevize_druh"), {});
    const int column = kinds->columnIndex(QStringLiteral("nazev"));
    for (int row = 0; row < kinds->RecordCount(); ++row)
        names << kinds->valueAt(row, column).toString();
    return names;
}

SaveOutcome saveInspection(const InspectionEntry& e)
{
    // Starts with the typed number; only an untouched proposed number in add mode is replaced.
    SaveOutcome outcome{e.number, {}};
    DE1().inTransaction([&](procedures::Context& context) {
        if (e.addMode) {
            // Issued first: on SQLite the first write takes the lock before anything is read.
            const QString issued = procedures::issueNextNumber(context, procedures::NumberSeries::InspectionReport);
            // Proposed 15 but issued 16: the report gets 16 with a notice. A changed number keeps
            // the typed value, though one was still issued.
            if (e.number == e.proposedNumber) {
                outcome.number = issued;
                if (issued != e.proposedNumber)
                    outcome.notice = QStringLiteral("Navržené číslo zprávy mezitím použil jiný uživatel, "
                                                    "zpráva dostala číslo %1.")
                                         .arg(messagetext::shortenedOutsideText(issued));
            }
        }
        lockReport(context, e.id);
        const auto row = reportRow(e.id);
        // Any difference in the stored columns or links since the editor was filled means another
        // user changed the report.
        if (e.filledFrom && storedFrom(*row, e.id) != *e.filledFrom)
            throw RuntimeError(data::errors::rowConflict, QStringLiteral("Revizní zprávu mezitím změnil jiný uživatel."),
                               kSource);
        const QVariant typed = boxes::readDateBox(e.date).value;
        // An empty date box falls back to the stored date for the space stamps, while writeRow
        // gets an invalid date so the stored one is not rewritten.
        const QDate date = typed.isNull() ? row->field(QStringLiteral("dne")).toDate() : typed.toDate();
        lockSpaces(context, e);
        writeRow(*row, e, outcome.number, typed.isNull() ? QDate() : date);
        replaceLinks(e.id, e.spaces);
        // Each chosen space gets the report's date and kind through the stamp procedure; Null when
        // no date is known.
        for (qint32 space : e.spaces)
            DE1().run(kStamp, {space, date.isValid() ? QVariant(date) : QVariant(), e.kind});
    });
    return outcome;
}

qint32 createProvisional()
{
    // Runs the row query for id 0 only to get an editable recordset, adds a row dated today and
    // returns the id the engine assigned.
    const auto row = freshRun(kRow, {0});
    row->AddNew();
    row->setField(QStringLiteral("dne"), appclock::today());
    row->Update();
    return row->field(QStringLiteral("id")).toInt();
}

// Deletes with no read state to compare.
void cancelProvisional(qint32 id) { removeReport(id); }

bool removeReport(qint32 id, const QVariantMap& asRead)
{
    QList<qint32> photos;
    bool removed = false;
    DE1().inTransaction([&](procedures::Context& context) {
        // Collected before the delete, since the cascade removes these rows.
        const procedures::Result rows = context.select(kPhotoIds, {id});
        for (const QVariantList& row : rows.rows)
            photos << row.value(0).toInt();
        // The id is the key; asRead's columns are passed as both original and current values.
        data::RowWrite row{{QStringLiteral("id")}, {id}, {id}, {}};
        for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
            row.columns << it.key();
            row.original << it.value();
            row.current << it.value();
        }
        // The schema's cascade takes the links, the three lists and the photo rows.
        try {
            dbengine::SqlTableWriter(context.db(), QStringLiteral("revize")).deleteRow(row);
            removed = true;
        } catch (const RuntimeError& e) {
            // A row conflict is swallowed only when the report is already gone, leaving removed
            // false; a conflict on a surviving row, or any other error, propagates.
            if (e.number() != data::errors::rowConflict
                || context.scalar(QStringLiteral("SELECT COUNT(*) FROM revize WHERE id = ?"), {id}).toInt() > 0)
                throw;
        }
    });
    // Files go only after the transaction, and only when this call deleted the row.
    if (removed)
        for (qint32 photo : photos)
            QFile::remove(photoFile(photo));
    return removed;
}

void appendListLines(const QString& table, const QString& textColumn, qint32 report, const QStringList& texts)
{
    // An empty list starts no transaction.
    if (texts.isEmpty())
        return;
    DE1().inTransaction(
        [&](procedures::Context& context) { procedures::appendNumberedLines(context, table, textColumn, report, texts); });
}

QString photoFolder() { return programfolder::file(QStringLiteral("fotodokumenatce_revize")); }

// Named by row id with .jpg whatever the picture's format.
QString photoFile(qint32 photoRowId) { return photoFolder() + QStringLiteral("/%1.jpg").arg(photoRowId); }

CheckedPhoto checkPhoto(const QString& source, const QSize& box)
{
    CheckedPhoto checked = readChosen(source);
    // Only a Stored read is decoded, into the caller's box.
    if (checked.verdict == PhotoStore::Stored)
        withPicture(checked, decodedPicture(checked.content, box));
    return checked;
}

PhotoStore storePhoto(qint32 photoRowId, const QString& source, const CheckedPhoto& checked)
{
    const QString target = photoFile(photoRowId);
    const QFileInfo chosen(source);
    // A source that is the target file itself is left alone.
    if (chosen.exists() && chosen.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return PhotoStore::Unchanged;
    // Read again since the file may have changed after checkPhoto; the earlier decoded picture is
    // reused only when the bytes match.
    CheckedPhoto now = readChosen(source);
    if (now.verdict != PhotoStore::Stored)
        return now.verdict;
    const bool seenBefore = checked.verdict == PhotoStore::Stored && checked.content == now.content;
    withPicture(now, seenBefore ? checked.picture : decodedPicture(now.content, kCheckBox));
    if (now.verdict != PhotoStore::Stored)
        return now.verdict;
    if (!QDir().mkpath(photoFolder()) || !filereplace::replaceContent(target, now.content))
        throw RuntimeError(kPathFileAccess, QStringLiteral("Path/File access error: ") + target, kSource);
    return PhotoStore::Stored;
}

QImage photoPicture(const QString& file, const QSize& box)
{
    // A missing, non-regular or oversize file yields a null image.
    const std::optional<QByteArray> content = QFileInfo(file).isFile() ? boundedContent(file) : std::nullopt;
    return content && content->size() <= kPhotoLimit ? decodedPicture(*content, box) : QImage();
}

void removePhoto(qint32 photoRowId)
{
    const QString file = photoFile(photoRowId);
    // A read-only photo is not forced.
    if (QFile::exists(file) && (filereplace::isMarkedReadOnly(file) || !QFile::remove(file)))
        throw RuntimeError(kPathFileAccess, QStringLiteral("Path/File access error: ") + file, kSource);
}

}  // namespace inspections
