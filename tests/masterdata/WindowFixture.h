#pragma once
#include "MasterdataFixture.h"

#include "core/Module1.h"
#include "core/mainwindow/frmMain.h"
#include "core/EditDialog.h"
#include "masterdata/MasterdataCommands.h"
#include "masterdata/frmProvozovatele_new.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <memory>

// The main window with the master-data commands registered and the operators window open;
// Base gives the database (MasterdataTest: each engine in turn).
template <class Base>
class OperatorsWindowOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, this->folder.file(QStringLiteral("settings")));
        main = std::make_unique<frmMain>();
        registerMasterdata(*main);
        main->show();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<report::ReportPreview*>(w))
                w->close();
        }
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Base::TearDown();
    }

    // Opens the window on a tab and lets its first operator change run.
    frmProvozovatele_new* openWindow(int tab = 1)
    {
        if (tab == 3)
            main->mnuObsluhy_Click();
        else
            main->mnuSeznam_Click();
        frmProvozovatele_new* w = frmProvozovatele_new::instance();
        EXPECT_NE(w, nullptr);
        if (w && w->Timer1()->isActive())
            w->Timer1_Timer();
        return w;
    }

    // Moves the operators grid to a row (as the user would) and lets the delay run out.
    void selectOperator(frmProvozovatele_new* w, int row)
    {
        w->grdProvozovatele()->setFocus();
        w->grdProvozovatele()->setRow(row);
        if (w->Timer1()->isActive())
            w->Timer1_Timer();
    }

    void selectCentre(frmProvozovatele_new* w, int row)
    {
        w->grdProvozovatele_strediska()->setFocus();
        w->grdProvozovatele_strediska()->setRow(row);
    }

    // A driver for the next modal edit dialog: fills boxes and presses a button.
    static std::function<int(QDialog*)> press(int button, QMap<QString, QString> boxes = {})
    {
        return [button, boxes](QDialog* d) {
            auto* dialog = qobject_cast<editdialog::EditDialog*>(d);
            if (!dialog) {
                ADD_FAILURE() << "not an edit dialog";
                return 0;
            }
            for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
                dialog->setBoxText(it.key(), it.value());
            dialog->Command1_Click(button);
            return 1;
        };
    }

    std::shared_ptr<data::Recordset> rs(const char* command) { return DE1().recordset(QString::fromLatin1(command)); }

    std::unique_ptr<frmMain> main;
};

using OperatorsWindowTest = OperatorsWindowOn<MasterdataTest>;
