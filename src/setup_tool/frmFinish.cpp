/*
 * Runs the wizard's last step: it shows the chosen folder and type, and on Install it runs the
 * engine's setup program silently with a response file. The response file beside the program is
 * copied into a temporary folder. Its SzDir and SzDataDir keys are then set to the chosen server
 * folder through WriteSetupIss, which writes to Module1().sSetupIssTarget, so runSetup must set
 * that path first. While the setup runs, events keep being processed and the program may start
 * ending, so programEnding() is checked before anything more is shown.
 */
#include "frmFinish.h"

#include "InstallSteps.h"
#include "KalmisetModule.h"
#include "frmInstall.h"
#include "frmMain.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"
#include "platform/MessageText.h"
#include "platform/Process.h"
#include "platform/Twips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace kalmiset {

namespace {

// Each label sits in a fixed twip rectangle with word wrap and top-left alignment, so a long text
// wraps inside its box instead of widening it.
QLabel* label(QWidget* parent, const QString& text, const QRect& place, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

int message(const QString& text, int style, const QString& title = QLatin1String(kTitle))
{
    return dialogs::MsgBox(text, style, title);
}

// The response file beside the program, copied and made writable; the copy is made anyway.
void prepareResponseFile(const QString& source, const QString& target)
{
    // The old target is removed first because QFile::copy does not overwrite an existing file. The
    // copy keeps the source's permissions, so owner read and write are added for the key writes
    // that follow. When the source is missing, the user is told and no copy is made.
    if (QFileInfo(source).isFile()) {
        QFile::remove(target);
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    } else {
        message(QStringLiteral("Soubor SETUP.ISS neexistuje. ( ") + source + QStringLiteral(" )"), dialogs::vbOKOnly);
    }
}

// An empty folder is taken as "/". When findSetupProgram finds nothing, kSetupProgramName is
// joined instead, so a path is always returned.
QString setupProgramPath(const QString& folder)
{
    const QString found = findSetupProgram(folder);
    return QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
        .filePath(found.isEmpty() ? QLatin1String(kSetupProgramName) : found);
}

}  // namespace

void WriteSetupIss(const QString& section, const QString& key, const QString& value)
{
    const QString target = Module1().sSetupIssTarget;
    if (!ini::writeValue(target, section, key, value))
        message(QStringLiteral("Chyba při zápisu do INI souboru SETUP.ISS :") + target, dialogs::vbOKOnly);
}

frmFinish::frmFinish(QWidget* parent) : WizardWindow(QStringLiteral("frmFinish"), parent)
{
    setFixedSize(twips::toPixels(6000), twips::toPixels(4560));
    Label1 = label(this, QStringLiteral("Instalace databázového prostředí MSDE může začít."), twips::rect(240, 240, 5520, 255),
                   true);
    Label2 = label(this, QStringLiteral("Zvolili jste tyto parametry:"), twips::rect(240, 720, 5520, 255));
    Label3 = label(this, QStringLiteral("Typ instalace:"), twips::rect(480, 1080, 2760, 255));
    lblTyp = label(this, QString(), twips::rect(3300, 1080, 2460, 255), true);
    lblTyp->setObjectName(QStringLiteral("lblTyp"));
    Label4 = label(this, QStringLiteral("MSDE se bude instalovat do složky:"), twips::rect(480, 1440, 2760, 255));
    lblSlozka = label(this, QString(), twips::rect(3300, 1440, 2460, 510), true);
    lblSlozka->setObjectName(QStringLiteral("lblSlozka"));
    Label5 = label(this, QStringLiteral("Chcete-li tyto parametry opravit, zvolte tlačítko zpět a znovu proveďte volbu."),
                   twips::rect(240, 2100, 5520, 495));
    Label6 = label(this, QStringLiteral("Instalace MSDE trvá na běžném počítači několik sekund."),
                   twips::rect(240, 2760, 5520, 255));
    Label7 = label(this, QStringLiteral("Po skončení instalace MSDE není třeba restartovat počítač."),
                   twips::rect(240, 3060, 5520, 255));
    cmdExit = new QPushButton(QStringLiteral("< &Zpět"), this);
    cmdExit->setGeometry(twips::rect(120, 3960, 1500, 435));
    cmdInstall = new QPushButton(QStringLiteral("&Instalovat"), this);
    cmdInstall->setGeometry(twips::rect(4380, 3960, 1500, 435));
    for (QPushButton* b : {cmdExit, cmdInstall})
        b->setAutoDefault(false);

    connect(cmdExit, &QPushButton::clicked, this, &frmFinish::cmdExit_Click);
    connect(cmdInstall, &QPushButton::clicked, this, &frmFinish::cmdInstall_Click);
}

void frmFinish::showEvent(QShowEvent* event)
{
    lblSlozka->setText(Module1().sServerDir);
    lblTyp->setText(QStringLiteral("lokální"));
    WizardWindow::showEvent(event);
}

void frmFinish::cmdExit_Click() { moveTo(folderStep()); }

void frmFinish::setButtonsEnabled(bool enabled)
{
    cmdExit->setEnabled(enabled);
    cmdInstall->setEnabled(enabled);
}

// When an installed version is found and the answer is not Yes, the program ends instead of
// returning to the step.
void frmFinish::cmdInstall_Click()
{
    const QString version = installedVersion();
    if (!version.isEmpty()) {
        const int answer = message(QStringLiteral("Na tomto počítači je již nainstalována verze ")
                                       + messagetext::shortenedOutsideText(version)
                                       + QStringLiteral(" databázového prostředí MSDE.") + QLatin1Char('\n')
                                       + QStringLiteral("Chcete přesto pokračovat v instalaci MSDE?"),
                                   dialogs::vbYesNo + dialogs::vbInformation, QStringLiteral("Nalezena instalace SQL"));
        if (answer != dialogs::vbYes) {
            endProgram();
            return;
        }
    }
    // The window stays loaded while the setup runs, whoever closes it meanwhile.
    setAttribute(Qt::WA_DeleteOnClose, false);
    moveTo(progressWindow());
    // The buttons stay disabled during the run, so a second click cannot start the setup again
    // while events are being processed.
    setButtonsEnabled(false);
    const bool installed = runSetup();
    // Deletion on close is restored only after runSetup returns; a close during the run just hides
    // the form.
    setAttribute(Qt::WA_DeleteOnClose, true);
    // When the program began ending during the run, no result is shown and the buttons stay
    // disabled.
    if (programEnding())
        return;
    if (installed) {
        message(QStringLiteral("Instalace datového prostředí MSDE je dokončena."), dialogs::vbInformation, windowTitle());
        endProgram();
        return;
    }
    message(QStringLiteral("Zkontrolujte, zda zdrojový disk obsahuje \"\\MSDE\\msdex86.exe\" a ověřte, zda SQL Server "
                           "není již nainstalován."),
            dialogs::vbCritical, QStringLiteral("Instalace selhala"));
    setButtonsEnabled(true);
}

// Runs the setup program with its response file in a private folder; true when it reported success.
bool frmFinish::runSetup()
{
    Module1State& m = Module1();
    // mkdir creates only the last level of the path; its result, including false for a folder that
    // already exists, is ignored.
    QDir().mkdir(m.sServerDir);   // one level; the setup program decides about a missing parent
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    // sAppPath is joined by plain concatenation, so it has to end with a separator.
    m.sSetupIssSource = m.sAppPath + QLatin1String(kSetupIssName);
    // The target lies in work, a QTemporaryDir that is removed when runSetup returns, so the
    // edited response file exists only for this run.
    m.sSetupIssTarget = QDir(work.path()).filePath(QLatin1String(kSetupIssName));
    prepareResponseFile(m.sSetupIssSource, m.sSetupIssTarget);
    WriteSetupIss(QLatin1String(kSetupSection), QStringLiteral("SzDir"), m.sServerDir);
    WriteSetupIss(QLatin1String(kSetupSection), QStringLiteral("SzDataDir"), m.sServerDir);

    // A QPointer is used because the progress window can be closed and deleted while
    // runKeepingEvents processes events; stopAnimation is called only if the window still exists.
    QPointer<frmInstall> progress = progressWindow();
    progress->startAnimation();
    const process::Outcome outcome = process::runKeepingEvents(
        setupProgramPath(m.sInstallSource),
        {QStringLiteral("-s"), QStringLiteral("-a"), QStringLiteral("-f1"), m.sSetupIssTarget, QStringLiteral("-SMS")},
        setupTimeLimit());
    if (progress)
        progress->stopAnimation();
    // The timeout message is not shown when the program is already ending.
    if (outcome.timedOut && !programEnding())
        message(QStringLiteral("There is no response from the command line statement.  Process Terminated"),
                dialogs::vbCritical);
    // Success needs all three: the process started, it did not time out, and it exited with 0. For
    // example, a timed-out run that reports exit code 0 still counts as failed.
    return outcome.started && !outcome.timedOut && outcome.exitCode == 0;
}

}  // namespace kalmiset
