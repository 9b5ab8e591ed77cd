#pragma once
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "core/forms/frmZaloha.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

// Closing a window while the backup window backs up or restores. The close is asked through the
// event loop, as the window system asks it, so it reaches the program while the work keeps the
// windows painted.

enum class Work { Backup, Restore };

struct WorkCase {
    const char* name;
    schema::Engine engine;
    Work work;
};
inline void PrintTo(const WorkCase& c, std::ostream* os) { *os << c.name; }
inline std::string workCaseName(const ::testing::TestParamInfo<WorkCase>& info) { return info.param.name; }

inline auto everyWork()
{
    return ::testing::Values(WorkCase{"backup_sqlite", schema::Engine::SQLite, Work::Backup},
                             WorkCase{"restore_sqlite", schema::Engine::SQLite, Work::Restore},
                             WorkCase{"backup_postgresql", schema::Engine::PostgreSQL, Work::Backup},
                             WorkCase{"restore_postgresql", schema::Engine::PostgreSQL, Work::Restore});
}

inline const QString kCloseHeldNote = QStringLiteral("Zavření okna proběhne po dokončení.");

// The progress text while the work runs, and the message that tells its usual outcome.
inline QString workProgress(Work work)
{
    return work == Work::Backup ? QStringLiteral("Probíhá zálohování, čekejte, prosím...")
                                : QStringLiteral("Probíhá obnova dat, čekejte, prosím...");
}
inline QString workDone(Work work)
{
    return work == Work::Backup ? QStringLiteral("Zálohování proběhlo úspěšně.") : QStringLiteral("Obnova dat proběhla úspěšně.");
}

// A program folder whose Revize.ini names live and a backup folder that holds a backup of live;
// live's own connections are closed, so that a restore finds no other user.
class ProgramOnDatabase {
public:
    explicit ProgramOnDatabase(TestDatabase& live)
    {
        programfolder::setOverride(program_.path());
        const QString ini = program_.file(QStringLiteral("Revize.ini"));
        const auto write = [&ini](const char* section, const char* key, const QString& value) {
            EXPECT_TRUE(ini::writeValue(ini, QLatin1String(section), QLatin1String(key), value));
        };
        if (live.engine() == schema::Engine::SQLite) {
            write("SQLServer", "ServerName", QStringLiteral("(local)"));
            write("Soubory", "Databaze", live.sqliteFile());
        } else {
            write("SQLServer", "ServerName", live.serverName());
            write("SQLServer", "Database", live.databaseName());
            write("SQLServer", "UserName", live.userName());
        }
        write("SQLServer", "BackupDir", backups_.path());
        try {
            backup::backupDatabase(targetOf(live), backups_.path());
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        live.closeConnections();
    }
    ~ProgramOnDatabase() { programfolder::setOverride(QString()); }
    ProgramOnDatabase(const ProgramOnDatabase&) = delete;
    ProgramOnDatabase& operator=(const ProgramOnDatabase&) = delete;

    QString iniFile() const { return program_.file(QStringLiteral("Revize.ini")); }
    QString backupFolder() const { return backups_.path(); }

private:
    TempFolder program_;
    TempFolder backups_;
};

// How a close asked during the work was answered, and how things stood then.
struct CloseAnswer {
    bool delivered = false;
    bool closed = false;
    QString progress;      // the backup window's progress text
    qsizetype asked = 0;   // the dialogs asked by then
};

// How a window's close is asked: by the program (QWidget::close), or by the window system, as
// its close button does, straight to the window's handle.
enum class Asked { ByProgram, ByWindowSystem };

inline bool askClose(QWidget* window, Asked asked)
{
    if (asked == Asked::ByProgram)
        return window->close();
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    return close.isAccepted();
}

// Runs the work on form with a close of window asked in the middle of it, the restore's
// question and the outcome's message answered OK.
inline CloseAnswer runWithCloseAsked(frmZaloha& form, Work work, QWidget* window, ScriptedDialogs& dialogs,
                                     Asked asked = Asked::ByProgram)
{
    CloseAnswer answer;
    const auto askClose = [&answer, &form, &dialogs, window, asked] {
        QMetaObject::invokeMethod(
            window,
            [&answer, &form, &dialogs, window, asked] {
                answer.delivered = true;
                answer.closed = ::askClose(window, asked);
                answer.progress = form.lblZprava->text();
                answer.asked = dialogs.asked().size();
            },
            Qt::QueuedConnection);
    };
    if (work == Work::Restore) {
        dialogs.answer(dialogs::vbOK);
        backup::setBeforeSafetyCopyHook(askClose);
    } else {
        askClose();   // nothing before the backup's first beat runs the event loop
    }
    dialogs.answer(dialogs::vbOK);
    (work == Work::Restore ? form.cmdRestore : form.cmdBackup)->click();
    backup::setBeforeSafetyCopyHook({});
    return answer;
}

// The close came while the work ran and was answered at once, without a question: the window
// stays, and the progress text says that it closes after the work. askedBefore: the dialogs
// asked before the action's button was pressed.
inline void expectHeldDuringWork(const CloseAnswer& answer, Work work, qsizetype askedBefore = 0)
{
    EXPECT_TRUE(answer.delivered);
    EXPECT_FALSE(answer.closed);
    EXPECT_EQ(answer.progress, workProgress(work) + QLatin1Char('\n') + kCloseHeldNote);
    EXPECT_EQ(answer.asked, askedBefore + (work == Work::Restore ? 1 : 0));   // the restore's question
}

// What became of the backup window, shown modally, when its own close was asked during the work.
struct ModalRun {
    CloseAnswer answer;
    bool openAfterWork = false;
    bool openAfterEventLoop = true;
};

// Drives the modal backup window: the work with the window's own close asked in the middle of it,
// then the event loop that the window's exec runs.
inline std::function<int(QDialog*)> closingItselfDuringWork(Work work, ScriptedDialogs& dialogs, ModalRun& run)
{
    return [work, &dialogs, &run](QDialog* dialog) {
        auto* form = static_cast<frmZaloha*>(dialog);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        run.answer = runWithCloseAsked(*form, work, form, dialogs);
        run.openAfterWork = form->isVisible();
        QCoreApplication::sendPostedEvents();
        run.openAfterEventLoop = form->isVisible();
        return form->result();
    };
}
