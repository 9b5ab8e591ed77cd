/*
 * Sets up a main window showing the inspections report list over reports of two operators, with
 * helpers that read what the list currently shows. SetUp adds the second operator with one space,
 * points user-scope settings at a file in the test folder, and then builds and shows frmMain after
 * registering the inspection commands. TearDown destroys the window and flushes deferred deletions
 * before the base teardown removes the data. The reading helpers go through
 * frmRevizeTNS_form_new::instance(), so they need that window to be open.
 */
#pragma once
#include "InspectionFixture.h"

#include "core/Module1.h"
#include "core/mainwindow/frmMain.h"
#include "inspections/InspectionCommands.h"
#include "inspections/ReportList.h"
#include "inspections/frmRevizeTNS_form_new.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QCoreApplication>
#include <QSettings>
#include <memory>

// The report list in a main window, over reports of two operators: "Teplárna Brno" (the
// fixture's three-space vessel) and "Aqua Praha" (one space).
class ReportListTest : public InspectionTest {
protected:
    void SetUp() override
    {
        InspectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Native user-scope settings are read from and written to a file in the test folder, not
        // the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
        const qint32 aqua = addOperator(QStringLiteral("Aqua Praha"));
        const qint32 store = addCentre(aqua, QStringLiteral("Sklad"));
        // The second operator's only space; report(..., other = true) files reports against it.
        otherSpace_ = addSpace(addVessel(store, QStringLiteral("Kotel")), QStringLiteral("Kotel 1"));
        main = std::make_unique<frmMain>();
        registerInspections(*main);
        main->show();
    }

    void TearDown() override
    {
        main.reset();
        // Objects whose deletion was deferred while the window was destroyed are deleted now,
        // before the base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InspectionTest::TearDown();
    }

    // A report of "Teplárna Brno" (or of "Aqua Praha" when other) with its flags.
    qint32 report(const QString& number, bool other = false, bool billed = false, bool printed = false)
    {
        // Each such report covers exactly one space: the fixture's first space, or the second
        // operator's space.
        const qint32 id = addReport(number, QStringLiteral("Provozní revize"), {other ? otherSpace_ : spaces_[0]});
        // Both flags are stored as 1 or 0.
        execute(QStringLiteral("UPDATE revize SET fakturovano = ?, vytistena = ? WHERE id = ?"),
                {billed ? 1 : 0, printed ? 1 : 0, id});
        return id;
    }

    frmRevizeTNS_form_new* window() const { return frmRevizeTNS_form_new::instance(); }
    std::shared_ptr<data::Recordset> list() const { return window()->list(); }

    QStringList numbersInView() const
    {
        QStringList numbers;
        const auto rs = list();
        // Numbers come out in view-row order, one per row up to RecordCount.
        for (int row = 0; row < rs->RecordCount(); ++row)
            numbers << rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo"))).toString();
        return numbers;
    }

    qint64 currentId() const
    {
        const auto rs = list();
        // Gives 0 when no row is current, that is, when currentViewRow is below 0.
        return rs->currentViewRow() < 0 ? 0 : rs->field(QStringLiteral("id")).toLongLong();
    }

    // One-based: view row 0 gives 1, and no current row (-1) gives 0.
    int currentRow() const { return list()->currentViewRow() + 1; }

    // The row is passed straight to setAbsolutePosition; unlike currentRow, no 1 is added or
    // removed.
    void moveToRow(int row) { list()->setAbsolutePosition(row); }

    std::unique_ptr<frmMain> main;
    qint32 otherSpace_ = 0;
};
