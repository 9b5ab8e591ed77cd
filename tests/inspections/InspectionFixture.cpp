/*
 * Builds the inspection fixture's data on top of the master-data fixture: one operator, centre and
 * vessel with three spaces, plus the company row carrying the report number series. SetUp
 * redirects the program folder to the test's folder, and TearDown undoes that before the base
 * teardown runs. The helpers insert spaces and reports and set or read the series counter, all
 * through the base class's add, execute and valueOf, so they are usable only after the base SetUp
 * has succeeded.
 */
#include "InspectionFixture.h"

#include "platform/ProgramFolder.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QPointer>

#include <QDate>

void InspectionTest::SetUp()
{
    MasterdataTest::SetUp();
    // When the base skipped or failed fatally, no rows are inserted.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Paths built from the program folder resolve inside this test's own folder.
    programfolder::setOverride(folder.path());
    operator_ = addOperator(QStringLiteral("Teplárna Brno"));
    centre_ = addCentre(operator_, QStringLiteral("Kotelna Jih"));
    vessel_ = addVessel(centre_, QStringLiteral("Zásobník"));
    for (const char* name : {"Prostor 1", "Prostor 2", "Prostor 3"})
        spaces_ << addSpace(vessel_, QString::fromUtf8(name));
    // Prefix RZ with counter 00099: the commands tests expect the next issued number to be
    // RZ00099, after which the counter reads 00100.
    setCounter(QStringLiteral("RZ"), QStringLiteral("00099"));
}

void InspectionTest::TearDown()
{
    // The override is undone before the base teardown, so later tests do not resolve paths into
    // this test's folder.
    programfolder::setOverride(QString());
    MasterdataTest::TearDown();
}

qint32 InspectionTest::addSpace(qint32 vessel, const QString& name)
{
    // The serial number is the name with -S appended, for example Prostor 1 gives Prostor 1-S; the
    // volume is always 500.
    return add(QStringLiteral("tns_prostory"), {{QStringLiteral("id_tns"), vessel},
                                                {QStringLiteral("tns_nazev"), name},
                                                {QStringLiteral("tns_vyr_cislo"), name + QStringLiteral("-S")},
                                                {QStringLiteral("tns_objem"), 500}});
}

void InspectionTest::setCounter(const QString& prefix, const QString& counter)
{
    // Creates company row 1 only if it is missing, so the UPDATE below always has exactly one row
    // to change, even when called again.
    execute(QStringLiteral("INSERT INTO firma (id) VALUES (1) ON CONFLICT (id) DO NOTHING"));
    execute(QStringLiteral("UPDATE firma SET cr_firma_pre = ?, cr_firma_post = ? WHERE id = 1"), {prefix, counter});
}

QString InspectionTest::counter()
{
    return valueOf(QStringLiteral("SELECT cr_firma_post FROM firma WHERE id = 1")).toString();
}

qint32 InspectionTest::addReport(const QString& number, const QString& kind, const QList<qint32>& spaces)
{
    // The report's own id_tns is the first listed space; with an empty list, spaces.value(0) gives
    // 0. Every listed space also gets a link row in revize_prostory.
    const qint32 id = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), number},
                                                     {QStringLiteral("druh"), kind},
                                                     {QStringLiteral("dne"), QDate(2025, 6, 1)},
                                                     {QStringLiteral("provedl"), 0},
                                                     {QStringLiteral("id_tns"), spaces.value(0)}});
    for (qint32 space : spaces)
        add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("id_tns"), space}});
    return id;
}

void InspectionTest::closeReportPreviews()
{
    // QPointer entries turn null if deleting one preview already destroyed another, so qDeleteAll
    // never deletes the same widget twice.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<report::ReportPreview*>(w))
            open << w;
    qDeleteAll(open);
}
