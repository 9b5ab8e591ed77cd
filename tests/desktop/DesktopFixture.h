/*
 * Builds a gtest fixture that places the desktop form in a main window over a freshly opened test
 * database filled with a small register. SetUp fixes the clock, opens and fills the database,
 * points the program folder and log at a temporary folder, copies the HTML pages there, and opens
 * DE1 on the same connection settings. TearDown undoes these steps so the next test starts from
 * defaults. Tests call makeDesktop first, may call activateDesktop to force another activation,
 * read grids through column and read the log file through logText. A counting sqlPopisky_hot_key
 * records each button whose description was loaded in descriptionLoads_.
 */
#pragma once
#include "../planning/RegisterFixture.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/DesktopCommands.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "database/procedures/Registry.h"
#include "planning/DesktopDueList.h"
#include "platform/Clock.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/PagedRows.h"
#include "platform/data/Recordset.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// A desktop in a main window over a fresh database (embedded unless engine() says otherwise)
// with a small register: today 20.12.2003, so the due list holds 12/03, 12/04 and 1/04, and
// two staff are due.
class DesktopFixture : public testing::Test {
protected:
    // Subclasses override this to run the same tests on another engine; every step in SetUp and in
    // the tests reads the engine from here.
    virtual schema::Engine engine() const { return schema::Engine::SQLite; }

    void SetUp() override
    {
        // Called at both ends of a test, so Module1 state such as NouzovyRezim or CestaLog set by
        // an earlier test never leaks into this one.
        resetModule1();
        // Fixed before the database is opened and the desktop built, so every date computed during
        // the test sees the same day and hour.
        appclock::setFixed(QDateTime(QDate(2003, 12, 20), QTime(9, 0)));
        auto opened = TestDatabase::open(engine(), true);
        REVIZE_END_TEST_WITHOUT_DATABASE(opened, engine());
        // Kept on the heap so TearDown can destroy it at a chosen point, after DE1 has been
        // closed.
        tdb_ = std::make_unique<TestDatabase>(std::move(*opened));
        fillRegister(tdb_->db());
        // Set before the log path and the page copy so that program-folder lookups during the test
        // resolve into the temporary folder.
        programfolder::setOverride(folder_.path());
        Module1().CestaLog = folder_.path() + QStringLiteral("/velunlog.txt");
        copyPages();
        // DE1 is reset and then opened on the test database's own settings, so its recordsets read
        // the rows fillRegister wrote.
        DE1().reset();
        DE1().open(tdb_->connectionSettings());
        installDesktopDueList();
        // Registered last so the counting version is the one in place when the desktop is built.
        countDescriptionLoads();
    }

    void TearDown() override
    {
        // The desktop was built on the main window, so it is destroyed first.
        desktop_.reset();
        main_.reset();
        // The hooks are emptied because tests install lambdas that capture their locals by
        // reference; a later call would reach destroyed variables.
        frmPlocha::setRebuildDueList({});
        frmPlocha::setDueListReader({});
        frmPlocha::setSupportNotes({});
        // The counting procedure captures this fixture, so it is removed and the standard set
        // registered again before the fixture goes away.
        procedures::unregisterProcedure(QStringLiteral("sqlPopisky_hot_key"));
        procedures::registerAllProcedures();
        // DE1 is reset and closed while the database it uses still exists; tdb_ is released only
        // afterwards.
        DE1().reset();
        DE1().close();
        tdb_.reset();
        programfolder::setOverride(QString());
        appclock::setFixed(std::nullopt);
        resetModule1();
    }

    // The desktop as start-up makes it, after the first activation.
    void makeDesktop(bool emergency = false)
    {
        // Set before either window is constructed, so the mode applies from the first activation
        // onwards.
        Module1().NouzovyRezim = emergency;
        main_ = std::make_unique<frmMain>();
        // A fixed size keeps the layout that the tests measure the same on every run.
        main_->resize(1000, 700);
        desktop_ = std::make_unique<frmPlocha>(main_.get());
        installDesktopCommands(*main_, *desktop_);
        main_->show();
        desktop_->subWindow()->show();
        // Activated only when the desktop is not already active, so exactly one activation happens
        // here.
        if (main_->mdiArea()->activeSubWindow() != desktop_->subWindow())
            main_->mdiArea()->setActiveSubWindow(desktop_->subWindow());
    }

    // Another child window takes the focus, then the desktop again.
    void activateDesktop()
    {
        QMdiArea* mdi = main_->mdiArea();
        // The other window is created once and reused, so repeated calls never add more windows;
        // the MDI area owns it after addSubWindow.
        if (!other_) {
            other_ = new QWidget;
            other_->setWindowTitle(QStringLiteral("jiné okno"));
            mdi->addSubWindow(other_)->show();
        }
        // Setting the already active window again does nothing, so focus goes to the other window
        // first; switching back then always counts as a new activation.
        mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other_->parentWidget()));
        mdi->setActiveSubWindow(desktop_->subWindow());
    }

    // The field's values in the grid's rows, read in blocks or from its recordset.
    static QStringList column(data::DataGrid* grid, const QString& field)
    {
        QStringList values;
        // A grid that reads in blocks is read through its paged model; otherwise its recordset is
        // used, and a missing or closed recordset gives an empty list.
        if (const data::PagedRowsModel* blocks = grid->pagedRows()) {
            for (int r = 0; r < blocks->rowCount(); ++r)
                values << blocks->value(r, field).toString();
            return values;
        }
        auto rs = grid->recordset();
        if (!rs || !rs->isOpen())
            return values;
        const int c = rs->columnIndex(field);
        for (int r = 0; r < rs->RecordCount(); ++r)
            values << rs->valueAt(r, c).toString();
        return values;
    }

    // With the clock fixed at 20.12.2003, the tests expect the due list to show E-1 for 12/03 and
    // 12/04 and E-2 for 1/04.
    static void fillRegister(QSqlDatabase db)
    {
        using namespace registerfixture;
        const qint32 op = addOperator(db, QStringLiteral("Teplárna"));
        const qint32 centre = addCentre(db, op, QStringLiteral("Kotelna"));
        const qint32 v1 = addVessel(db, centre, QStringLiteral("E-1"), QStringLiteral("Vzdušník"), QStringLiteral("V1"));
        const qint32 v2 = addVessel(db, centre, QStringLiteral("E-2"), QStringLiteral("Boiler"), QStringLiteral("V2"));
        addSpace(db, v1, QStringLiteral("plášť"),
                 SpaceDates{QDate(2002, 12, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
        addSpace(db, v2, QStringLiteral("dno"),
                 SpaceDates{nullDate(), nullInt(), QDate(2003, 1, 15), 1, nullDate(), nullInt(), nullDate(), nullInt()});
        QSqlQuery q(db);
        // Prepared once and reused: each pass binds the six placeholders in order and executes the
        // statement.
        q.prepare(QStringLiteral("INSERT INTO obsluhy (id_strediska, prijmeni, jmeno, rc, pristi_skoleni, pristi_lek_prohl) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        // The pristi_skoleni values are 1.3.2004, 1.11.2003 and 1.1.2005 against the fixed
        // 20.12.2003; the tests expect only Dvořák and Novák in the staff list.
        for (const auto& [prijmeni, jmeno, due] :
             {std::tuple{"Novák", "Jan", QDate(2004, 3, 1)}, std::tuple{"Dvořák", "Petr", QDate(2003, 11, 1)},
              std::tuple{"Svoboda", "Karel", QDate(2005, 1, 1)}}) {
            q.addBindValue(centre);
            q.addBindValue(QString::fromUtf8(prijmeni));
            q.addBindValue(QString::fromUtf8(jmeno));
            q.addBindValue(QStringLiteral("800101/1234"));
            q.addBindValue(due);
            // Every staff member gets the same pristi_lek_prohl value, well after the fixed day.
            q.addBindValue(QDate(2006, 1, 1));
            q.exec();
        }
    }

    void copyPages()
    {
        const QString pages = QStringLiteral(REVIZE_TEST_DATA "/../resources/pages");
        // QFile::copy creates no folders, so the preswik folder must exist before its page is
        // copied into it.
        QDir().mkpath(folder_.path() + QStringLiteral("/preswik"));
        QFile::copy(pages + QStringLiteral("/Prevodnik.html"), folder_.path() + QStringLiteral("/Prevodnik.html"));
        QFile::copy(pages + QStringLiteral("/preswik/default.htm"),
                    folder_.path() + QStringLiteral("/preswik/default.htm"));
    }

    // Every run of sqlPopisky_hot_key is counted, with its button.
    void countDescriptionLoads()
    {
        // The procedure records the button passed as its first argument, then runs the same select
        // on popisky, so the pane still shows the stored text.
        procedures::registerProcedure(
            QStringLiteral("sqlPopisky_hot_key"), procedures::Access::ReadOnly,
            [this](procedures::Context& c, const QVariantList& a) -> std::optional<procedures::Result> {
                descriptionLoads_ << procedures::intArg(a, 0);
                return c.select(QStringLiteral("SELECT tlacitko, popis FROM popisky WHERE tlacitko = ?"),
                                {procedures::intArg(a, 0)});
            });
    }

    // Returns an empty string when the log file does not exist yet, so contains checks on it
    // simply fail.
    QString logText() const
    {
        QFile f(Module1().CestaLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first, so it is destroyed after every window and the database that use paths inside
    // it.
    TempFolder folder_;
    std::unique_ptr<TestDatabase> tdb_;
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<frmPlocha> desktop_;
    // Not owned here; the MDI area owns its subwindow, which is destroyed along with the main
    // window.
    QWidget* other_ = nullptr;
    QList<int> descriptionLoads_;
};
