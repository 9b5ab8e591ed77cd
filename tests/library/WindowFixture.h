/*
 * Extends the database fixture with a shown main window that has the knowledge base commands
 * registered. SetUp continues only if the base setup succeeded. It moves the program folder and
 * QSettings into the temporary folder before frmMain is created, so the window reads and writes
 * its settings there. TearDown closes report previews and import windows, which are top-level
 * windows not owned by main, then destroys main, flushes deferred deletes and restores the
 * overrides before the base teardown runs.
 */
#pragma once
#include "LibraryFixture.h"

#include "core/mainwindow/frmMain.h"
#include "library/LibraryCommands.h"
#include "platform/ProgramFolder.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QSettings>
#include <memory>

// The main window with the knowledge base's commands registered, a program folder of its own
// and scripted dialogs.
class LibraryWindowTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        programfolder::setOverride(folder.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
        main = std::make_unique<frmMain>();
        registerLibrary(*main);
        main->show();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<report::ReportPreview*>(w) || w->objectName() == QLatin1String("frmImportTestu"))
                w->close();
        }
        main.reset();
        // Widgets closed with deleteLater are destroyed here, while the database is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs.reset();
        programfolder::setOverride(QString());
        LibraryTest::TearDown();
    }

    std::unique_ptr<frmMain> main;
    std::unique_ptr<ScriptedDialogs> dialogs;
};
