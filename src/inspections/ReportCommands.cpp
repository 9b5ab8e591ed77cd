/*
 * Commands the main window runs on inspection reports: copying, deleting, printing one report and
 * printing the defect list of a selection. Every id first passes reportId, which raises
 * noCurrentRow for ids that cannot name a report. Printing marks the reports printed through
 * spRevize_vytistena_update, in one transaction, after the print has run.
 */
#include "ReportCommands.h"

#include "InspectionRecord.h"
#include "rptRevizeHromadna.h"

#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/DateBox.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/report/RecordsetSnapshot.h"
#include "reports/Tisk_revizni_zpravy.h"

#include <limits>

namespace inspections {

namespace {

const QString kSource = QStringLiteral("frmMain");
const QString kPosledni = QStringLiteral("sqlRevize_posledni");
const QString kHromadna = QStringLiteral("sqlRevizeHromadna");
const QString kVytistena = QStringLiteral("spRevize_vytistena_update");
const QString kTooMany = QStringLiteral("Bude zpracováno jen 20 revizních zpráva");

// The copy's steps after its row: links, then the three lists.
const char* const kCopySteps[] = {"spRevize_prostory_insert_copy", "spRevize_stav_insert_copy",
                                  "spRevize_doporuceni_insert_copy", "spRevize_vyjadreni_insert_copy"};

// For example, 0, -5 and 2147483648 all raise, while 1 gives 1. So a zero never names a report.
qint32 reportId(qint64 id)
{
    if (id <= 0 || id > std::numeric_limits<qint32>::max())
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Není vybrána žádná revizní zpráva."), kSource);
    return qint32(id);
}

void markPrinted(const QList<qint32>& ids)
{
    // All reports are marked within one transaction.
    DE1().inTransaction([&](procedures::Context&) {
        for (qint32 id : ids)
            DE1().run(kVytistena, {id, true});
    });
}

QString firstRowText(const report::ReportData& rows, const char* field)
{
    // The caller has checked that at least one row exists.
    return boxes::boxText(rows.value(0, QLatin1String(field)));
}

}  // namespace

qint64 copyReport(qint64 id)
{
    const qint32 original = reportId(id);
    qint64 copy = 0;
    DE1().inTransaction([&](procedures::Context&) {
        // The copy's id is read as the latest report inside the same transaction that inserted it.
        // The recordset is closed first so the query runs afresh.
        DE1().run(QStringLiteral("spRevize_insert_copy"), {original});
        Zavri_recordset(kPosledni);
        const auto last = DE1().run(kPosledni);
        if (!last || last->Eof())
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Kopie revizní zprávy nebyla vytvořena."), kSource);
        copy = last->field(QStringLiteral("id")).toLongLong();
        // Each copy step gets the original id and the copy's id, in the order of kCopySteps.
        for (const char* step : kCopySteps)
            DE1().run(QLatin1String(step), {original, qint32(copy)});
    });
    // Closed again so no open recordset of the latest report outlives the command.
    Zavri_recordset(kPosledni);
    return copy;
}

void deleteReport(qint64 id, const QVariantMap& asRead)
{
    // A report already gone raises noCurrentRow. A report changed since asRead raises from
    // removeReport.
    if (!removeReport(reportId(id), asRead))
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Revizní zpráva už v databázi není."), kSource);
}

bool printReport(qint64 id, const QString& operatorName)
{
    const qint32 report = reportId(id);
    // The shared operator name is set before printing. The report is marked printed only when the
    // print returns true.
    Module1().nazev_provozovatele = operatorName;
    if (!reports::Tisk_revizni_zpravy(report))
        return false;
    markPrinted({report});
    return true;
}

void tellNoReportSelected()
{
    dialogs::MsgBox(QStringLiteral("Kliknutím na ukazatel (černá šipka v prvním sloupci tabulky), vyberte alespoň jednu revizi"),
                    dialogs::vbOKOnly);
}

void printBatchDefects(const QList<qint64>& selectedIds)
{
    // Over the limit the user is told, and only the first kBatchLimit ids are processed.
    if (selectedIds.size() > kBatchLimit)
        dialogs::MsgBox(kTooMany, dialogs::vbOKOnly);
    if (selectedIds.isEmpty()) {
        tellNoReportSelected();
        return;
    }
    QList<qint32> ids;
    for (qint64 id : selectedIds.mid(0, kBatchLimit))
        ids << reportId(id);
    QVariantList slotValues;
    // The query takes exactly kBatchLimit parameters. For example, ids 5 and 9 fill slots 0 and 1
    // and every other slot gets 0, which reportId never lets through as an id.
    for (int slot = 0; slot < kBatchLimit; ++slot)
        slotValues << ids.value(slot, 0);
    std::shared_ptr<report::TableData> rows;
    QString ico;
    // The reports and the company that heads them at one moment.
    DE1().readAtOneMoment([&] {
        Zavri_recordset(kHromadna);
        rows = report::snapshotOf(DE1().run(kHromadna, slotValues).get());
        ico = reports::companyIco();
    });
    // Every selected report deleted meanwhile leaves no row.
    if (rows->rowCount() == 0)
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Žádná z vybraných revizních zpráv už v databázi není."),
                           kSource);
    report::DataReport r = rptRevizeHromadna();
    const QString header = QStringLiteral("ReportHeader");
    r.control(header, QStringLiteral("lblICO")).setCaption(QStringLiteral("IČO: ") + ico);
    r.control(header, QStringLiteral("lblFirma")).setCaption(firstRowText(*rows, "firma_nazev"));
    r.control(header, QStringLiteral("lblAdresa")).setCaption(firstRowText(*rows, "firma_adresa_komplet"));
    r.control(header, QStringLiteral("lblDIC")).setCaption(firstRowText(*rows, "firma_dic_komplet"));
    r.setData(rows);
    r.Show();
    // Every processed id is marked, including any whose report vanished before the read.
    markPrinted(ids);
}

}  // namespace inspections
