/*
 * Starts the Revize main program. Formatting, translations, the font and catalogue logging are set
 * up first; the startup checks may end it with code 1. Then the main window gets its core windows,
 * the due list, the desktop and each module's commands, and the desktop is shown inside it.
 */
#include "archive/ArchiveCommands.h"
#include "core/CoreWindows.h"
#include "core/Startup.h"
#include "core/forms/frmPodpora.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/DesktopCommands.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "inspections/InspectionCommands.h"
#include "library/LibraryCommands.h"
#include "masterdata/MasterdataCommands.h"
#include "planning/DesktopDueList.h"
#include "planning/PlanningCommands.h"
#include "vessels/VesselCommands.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DesignFont.h"
#include "reports/Tisk_revizni_zpravy.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Revize"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    czech::applyRegionalSettings();
    czech::installQtTranslations();
    designfont::apply();
    catalogue::installCatalogueLogSink();
    // MustEnd ends the program before any window is built.
    if (startup::initialize(startup::catalogueServices()) == startup::Outcome::MustEnd)
        return 1;

    frmMain main;
    registerCoreWindows(main);
    installDesktopDueList();
    frmPlocha::setSupportNotes([&main] { showSupportWindow(main.mdiArea()); });
    // The desktop is built before the register calls because each one binds commands to the
    // desktop's buttons as well as to the main menu.
    auto* desktop = new frmPlocha(&main);
    installDesktopCommands(main, *desktop);
    registerMasterdata(main, desktop);
    reports::registerReports();
    registerArchive(main, desktop);
    registerPlanning(main, desktop);
    registerLibrary(main, desktop);
    registerVessels(main, desktop);
    registerInspections(main, desktop);
    // The main window is shown before the desktop, which is then opened as one of its children.
    main.show();
    main.showChild(desktop, false);
    return app.exec();
}
