#include "CentreDocuments.h"

#include "DecreeReports.h"
#include "platform/report/RecordsetSnapshot.h"
#include "core/StaffDates.h"
#include "StaffRecordReports.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/NumberSeries.h"
#include "database/procedures/OperatorProcedures.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/report/ReportPreview.h"

namespace masterdata {

namespace {

const QString kStrediskoId = QStringLiteral("sqlStredisko_vyber_id");
const QString kTNSOsobyZodp = QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp");
const QString kObsluhyId = QStringLiteral("sqlObsluhy_podle_id");
const QString kProtokolUpdate = QStringLiteral("spObsluhy_protokol_update");

std::shared_ptr<data::Recordset> memberRow(qint32 member)
{
    Zavri_recordset(kObsluhyId);
    return DE1().run(kObsluhyId, {member});
}

}  // namespace

Previews printDecree(qint32 centreId)
{
    // Annex 2 prints once over the company row, which is created when missing.
    procedures::Context company(DE1().connection());
    procedures::ensureCompanyRow(company);
    std::shared_ptr<data::Recordset> centre, vessels, firma;
    // The centre, its vessels and the company at one moment, whatever another workstation
    // writes meanwhile.
    DE1().readAtOneMoment([&] {
        Zavri_recordset(kTNSOsobyZodp);
        Zavri_recordset(kStrediskoId);
        centre = DE1().run(kStrediskoId, {centreId});
        vessels = DE1().run(kTNSOsobyZodp, {centreId});
        Zavri_recordset(QStringLiteral("Firma"));
        firma = DE1().run(QStringLiteral("Firma"));
    });
    if (!data::hasCurrentRow(centre))
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Není zadáno žádné středisko."),
                           QStringLiteral("masterdata"));

    report::DataReport decree = rptJmen_dekret_osoby_zodp1();
    report::DataReport annex1 = rptJmen_dekret_osoby_zodp2();
    report::DataReport annex2 = rptJmen_dekret_osoby_zodp3();
    // A centre without vessels still gets its annex 1, headed from the centre row.
    const bool anyVessel = data::isOpenWithRows(vessels);
    const QVariant person = anyVessel ? vessels->rowAt(0).value(vessels->columnIndex(QStringLiteral("jmeno_prijmeni")))
                                      : centre->field(QStringLiteral("zodp_jmeno_prijmeni"));
    const QVariant function = anyVessel ? vessels->rowAt(0).value(vessels->columnIndex(QStringLiteral("rc")))
                                        : centre->field(QStringLiteral("rc"));
    annex1.control(QStringLiteral("PageHeader"), QStringLiteral("Label3")).setCaption(staffdates::boxText(person));
    annex1.control(QStringLiteral("PageHeader"), QStringLiteral("Label7")).setCaption(staffdates::boxText(function));
    decree.setData(report::snapshotOf(centre.get()));
    annex1.setData(report::snapshotOf(vessels.get()));
    annex2.setData(report::snapshotOf(firma.get()));

    Previews previews;
    previews.append(annex2.Show());
    previews.append(annex1.Show());
    report::ReportPreview* front = decree.Show();
    previews.append(front);
    front->raise();
    front->activateWindow();
    return previews;
}

Previews printTrainingRecord(qint32 member)
{
    std::shared_ptr<data::Recordset> row;
    // The number issued and the record that prints it, before another workstation can issue
    // the member the next one.
    DE1().inTransaction([&](procedures::Context&) {
        DE1().run(kProtokolUpdate, {member});
        row = memberRow(member);
    });
    report::DataReport record = rptObsluhytns();
    record.setData(report::snapshotOf(row.get()));
    return {record.Show()};
}

Previews printReexaminationRecord(qint32 member)
{
    std::shared_ptr<data::Recordset> row;
    QString previousNumber, previousDate;
    // The member held first: the previous record, the number issued after it and the record
    // that prints it are of one moment, whatever another workstation issues meanwhile.
    DE1().inTransaction([&](procedures::Context& context) {
        procedures::lockStaffMember(context, member);
        row = memberRow(member);
        previousNumber = staffdates::boxText(row->field(QStringLiteral("protokol")));
        previousDate = staffdates::boxText(row->field(QStringLiteral("posl_skoleni")));
        DE1().run(kProtokolUpdate, {member});
        row = memberRow(member);
    });
    report::DataReport record = rptObsluhytns_prezkouseni();
    record.control(QStringLiteral("Detail"), QStringLiteral("Label26"))
        .setCaption(QStringLiteral("Datum předcházejího přezkoušeni: ") + previousDate);
    record.control(QStringLiteral("Detail"), QStringLiteral("Label1"))
        .setCaption(QStringLiteral("Číslo předcházejího protokolu: ") + previousNumber);
    record.setData(report::snapshotOf(row.get()));
    return {record.Show()};
}

}  // namespace masterdata
