#pragma once
#include "MasterdataFixture.h"
#include "VesselRows.h"

#include "core/Module1.h"
#include "core/faces/InspectionFaces.h"
#include "core/faces/MasterdataFaces.h"
#include "core/mainwindow/frmMain.h"
#include "masterdata/MasterdataCommands.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"
#include "vessels/VesselCommands.h"
#include "vessels/frmTNS_new.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <memory>

// The main window (on the engine engine() names) with the master-data and register commands, a centre chooser that picks
// the centre the test names, and a small register: centre "Sever" with vessel A (one
// space with a part of every kind) and vessel B (three spaces, no parts).
class RegisterWindowTest : public MasterdataBase {
protected:
    class PickingChooser : public faces::CentreChooser {
    public:
        void chooseCentre() override { Module1().aktualni_stredisko = centre; }
        qint32 centre = 0;
    };

    // The editor's boxes the vessel picker would fill; the tests only keep the picker open.
    class NoEditor : public faces::VesselPickerTarget {
    public:
        void setVesselBoxes(const QString&, const QString&, const QString&, const QString&) override {}
        void aktualizuj_specifikaci_tns() override {}
        void aktualizuj_prostory_tns() override {}
    };

    void SetUp() override
    {
        MasterdataBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
        main = std::make_unique<frmMain>();
        registerMasterdata(*main);
        registerVessels(*main);
        faces::setCentreChooser(&chooser);
        main->show();

        inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
        op = addOperator(QStringLiteral("Teplárna"));
        centre = addCentre(op, QStringLiteral("Sever"), inspector);
        other = addCentre(addOperator(QStringLiteral("Mlékárna")), QStringLiteral("Jih"));
        vesselA = addVessel(centre, QStringLiteral("Boiler"));
        vesselB = addVessel(centre, QStringLiteral("Vzdušník"));
        spaceA = vesselrows::addSpace(db(), vesselA, QStringLiteral("plášť"));
        vesselrows::addEveryPart(db(), spaceA, QStringLiteral("A"));
        for (const char* name : {"plášť", "svazek", "komora"})
            spacesB << vesselrows::addSpace(db(), vesselB, QString::fromUtf8(name));
        staff = addStaff(centre, QStringLiteral("Dvořák"), QDate(2024, 3, 5));
        chooser.centre = centre;
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<report::ReportPreview*>(w))
                w->close();
        }
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        faces::setCentreChooser(nullptr);
        MasterdataBase::TearDown();
    }

    // Opens the register as "Evidence TNS" does and lets its first vessel change run.
    frmTNS_new* openRegister()
    {
        main->mnuTNS_evidence_Click();
        frmTNS_new* w = frmTNS_new::instance();
        EXPECT_NE(w, nullptr);
        settle(w);
        return w;
    }

    static void settle(frmTNS_new* w)
    {
        if (w && w->Timer1()->isActive())
            w->Timer1_Timer();
    }

    // Moves a grid to a row as the user would, the focus on it.
    static void selectRow(data::DataGrid* grid, int row)
    {
        grid->setFocus();
        grid->view()->setFocus();
        grid->setRow(row);
    }

    static void pressKey(data::DataGrid* grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(grid->view(), &press);
    }

    std::shared_ptr<data::Recordset> rs(const char* command) { return DE1().recordset(QString::fromLatin1(command)); }

    std::unique_ptr<frmMain> main;
    PickingChooser chooser;
    qint32 inspector = 0, op = 0, centre = 0, other = 0, vesselA = 0, vesselB = 0, spaceA = 0, staff = 0;
    QList<qint32> spacesB;
};
