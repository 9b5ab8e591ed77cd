/*
 * Rebuilds a printed report from its archive row. The id text is parsed, and the row is looked up
 * with the JeRevize_v_archivu query and filled into the standard layout. The result is then shown
 * as a preview, and any failure is handed to runHandled under kIdentity.
 */
#include "ArchiveReprint.h"

#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "platform/RuntimeError.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"
#include "reports/ReportFill.h"
#include "reports/ReportRecord.h"

namespace archive {

namespace {

// The identity under which runHandled reports a failure, also carried by the type-mismatch error.
const QString kIdentity = QStringLiteral("Module1.Tisk_revizni_zpravy_z_archivu(ByVal lblRevizeCislo As String)");
const QString kExists = QStringLiteral("JeRevize_v_archivu");
constexpr int kTypeMismatch = 13;

// The id as a 32-bit signed whole number; anything else is a type mismatch.
qint32 idOf(const QString& text)
{
    bool ok = false;
    // Blanks around the number are allowed; text such as 12a, or a number beyond 32 bits, raises
    // error 13.
    const qint32 id = text.trimmed().toInt(&ok);
    if (!ok)
        throw RuntimeError(kTypeMismatch, QStringLiteral("Type mismatch"), kIdentity);
    return id;
}

}  // namespace

std::optional<report::DataReport> archivedReport(qint32 id)
{
    Zavri_recordset(kExists);
    const auto row = report::snapshotOf(DE1().run(kExists, {id}).get());
    if (row->rowCount() == 0)
        return std::nullopt;
    return reports::filledReport(reports::ReportRecord::fromArchiveRow(*row), QString(),
                                 reports::LayoutChoice::StandardOnly);
}

report::ReportPreview* Tisk_revizni_zpravy_z_archivu(const QString& lblRevizeCislo)
{
    report::ReportPreview* shown = nullptr;
    runHandled(kIdentity, [&] {
        const auto report = archivedReport(idOf(lblRevizeCislo));
        // A missing row shows no message.
        if (!report)
            return;
        shown = new report::ReportPreview(report->layOut());
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
    // Still nullptr if the lambda stopped before the preview was created.
    return shown;
}

}  // namespace archive
