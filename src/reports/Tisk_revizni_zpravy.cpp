/*
 * Prints one inspection report. The report rows, lists, accessories and company IČO are read
 * inside one readAtOneMoment call, merged with gatherReport, and filled into a layout chosen by
 * filledReport. The layout is built before anything is stored; the archive row is then written
 * through updRevize_Archiv and a preview window is opened. Errors go through runHandled: error
 * 8571 gets its own message, and other errors raised before the preview become the refusal text.
 * registerReports installs a Printer so the faces interface can reach this function.
 */
#include "Tisk_revizni_zpravy.h"

#include "ReportFill.h"
#include "ReportRecord.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/ReportFaces.h"
#include "platform/MessageText.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"

namespace reports {

namespace {

const QString kIdentity = QStringLiteral("Module1.Tisk_revizni_zpravy(ByVal ID_revize As Integer)");
const QString kRefused = QStringLiteral("Revizní zprávu nelze vytisknout: ");
const QString kTooLong = QStringLiteral("Revizní zpráva je příliš dlouhá, nelze ji vytisknout");
const QString kZprava = QStringLiteral("sqlRevizniZprava");
const QString kStav = QStringLiteral("sqlRevizeStav");
const QString kDoporuceni = QStringLiteral("sqlRevizeDoporuceni");
const QString kVyjadreni = QStringLiteral("sqlRevizeVyjadreni");
const QString kPrislusenstvi = QStringLiteral("sqlTNSPrislusenstvi");
constexpr int kTooLongNumber = 8571;

// The rows of a command run afresh, copied.
std::shared_ptr<report::TableData> rowsOf(const QString& command, const QVariantList& args)
{
    // The command's open recordset is closed first, so the run returns current rows.
    Zavri_recordset(command);
    // A copy of the rows, kept after the command's result is gone.
    return report::snapshotOf(DE1().run(command, args).get());
}

class Printer : public faces::InspectionReportPrinter {
public:
    bool Tisk_revizni_zpravy(qint32 ID_revize) override { return reports::Tisk_revizni_zpravy(ID_revize); }
};

}  // namespace

QString companyIco()
{
    const auto firma = rowsOf(QStringLiteral("sqlFirma"), {});
    // An empty result gives an empty IČO.
    return firma->rowCount() > 0 ? reportText(firma->value(0, QStringLiteral("ico"))) : QString();
}

bool Tisk_revizni_zpravy(qint32 ID_revize)
{
    bool shown = false;
    QString refusal;
    runHandled(
        kIdentity,
        [&] {
            std::shared_ptr<report::TableData> rows, doporuceni, stav, vyjadreni, prislusenstvi;
            QString ico;
            // The report, its lists, its space's accessories and the company at one moment.
            DE1().readAtOneMoment([&] {
                rows = rowsOf(kZprava, {ID_revize});
                // With no report rows the other lists are never read; only rows is tested
                // afterwards.
                if (rows->rowCount() == 0)
                    return;
                doporuceni = rowsOf(kDoporuceni, {ID_revize});
                stav = rowsOf(kStav, {ID_revize});
                vyjadreni = rowsOf(kVyjadreni, {ID_revize});
                // The accessories belong to the space (id_tns) of the first report row.
                prislusenstvi = rowsOf(kPrislusenstvi, {rows->value(0, QStringLiteral("id_tns")).toInt()});
                ico = companyIco();
            });
            if (rows->rowCount() == 0) {
                refusal = QStringLiteral("revize nemá žádná data pro zprávu.");
                return;
            }
            const ReportRecord z =
                gatherReport(*rows, {stav.get(), doporuceni.get(), vyjadreni.get(), prislusenstvi.get()}, ico);
            const auto report = filledReport(z, Module1().nazev_provozovatele, LayoutChoice::CustomerByOperator);
            if (!report) {
                refusal = QStringLiteral("neznámý druh revize \"%1\".").arg(messagetext::shortenedOutsideText(z[DruhRevize]));
                return;
            }
            // Laid out first: a report that cannot be laid out is neither archived nor shown.
            report::PageLayout pages = report->layOut();
            // Written before the preview opens, so a throw here leaves shown false and the handler
            // sets the refusal.
            DE1().run(QStringLiteral("updRevize_Archiv"), z.archiveValues());
            auto* preview = new report::ReportPreview(std::move(pages));
            preview->show();
            preview->raise();
            preview->activateWindow();
            shown = true;
            // Runs only once the preview is shown.
            for (const QString& command : {kZprava, kDoporuceni, kStav})
                Zavri_recordset(command);
        },
        [&](const ErrObject& e) {
            // The length message is shown directly and leaves no refusal. Any other error becomes
            // a refusal only if the preview was not yet shown.
            if (e.Number == kTooLongNumber)
                dialogs::MsgBox(kTooLong, 0);
            else if (!shown)
                refusal = e.Description;
        });
    if (!refusal.isEmpty())
        dialogs::MsgBox(kRefused + refusal, 0);
    return shown;
}

void registerReports()
{
    // A function-local static, so the registered pointer stays valid for the rest of the program.
    static Printer printer;
    faces::setInspectionReportPrinter(&printer);
}

}  // namespace reports
