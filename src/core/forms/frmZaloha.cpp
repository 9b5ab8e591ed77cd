/*
 * A dialog that backs up the database to a folder, or restores it from one. The folder lives in
 * the INI file under SQLServer/BackupDir: Form_Load reads it and Command4_Click writes a newly
 * chosen one, and both action buttons are enabled only once a folder is known. The backup and
 * restore handlers set the progress text, hold closes while the engine works, call the backup
 * engine with the program's connection name, and report the outcome in a message box. fitProgress
 * lets longer progress text push the button row and the form's height down. restored() is emitted
 * whenever the restore changed the data. showBackupWindow runs the dialog modally.
 */
#include "frmZaloha.h"

#include "core/Common.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/Startup.h"
#include "backup/BackupEngine.h"
#include "database/engine/SqlFailure.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PaintedWhileBusy.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStyle>

#include <algorithm>

namespace {

const QString kSqlServer = QStringLiteral("SQLServer");
// The source the form's failures name in the error log.
const QString kFailureSource = QStringLiteral("frmZaloha");
const QString kBackupDir = QStringLiteral("BackupDir");
const QString kCloseHeld = QStringLiteral("Zavření okna proběhne po dokončení.");

// Converts twips to pixels at 15 twips per pixel, truncating; twips(240, 1320, 4575, 255) gives
// (16, 88, 305, 17).
QRect twips(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }

// The design's places, in twips: the progress text, the room it may take between the folder box
// and the buttons, the buttons' row and the form's height.
const QRect kProgressPlace = twips(240, 1320, 4575, 255);
// These give 63, 117, 120 and 156 pixels.
constexpr int kProgressRoomTop = 945 / 15;
constexpr int kProgressRoomBottom = 1755 / 15;
constexpr int kButtonsTop = 1800 / 15;
constexpr int kFormHeight = 2340 / 15;

QString failureReason(const std::exception& e)
{
    // A RuntimeError gives its description; any other exception gives its what() text, decoded as
    // local 8-bit.
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->description();
    return QString::fromLocal8Bit(e.what());
}

// A database that a restore or another program holds says so first; the rest after the
// form's own words. The embedded engine has no SQL server to speak of.
QString backupFailure(const std::exception& e, const backup::Target& target)
{
    const QString failed = dbengine::isEmbeddedServer(target.settings.serverName)
                               ? QStringLiteral("Zálohování se nezdařilo.")
                               : QStringLiteral("Připojení k SQL serveru se nezdařilo, zálohování selhalo.");
    const auto* r = dynamic_cast<const RuntimeError*>(&e);
    // For a database that is in use, the engine's description comes first and the failure line
    // follows.
    if (r && r->number() == dbengine::errors::databaseInUse)
        return r->description() + QLatin1Char('\n') + failed;
    return failed + QLatin1Char('\n') + failureReason(e);
}

// Set again before every INI read or write, so Cti_INI and Zapis_INI always use the program
// folder's INI file.
void setIniPath() { Module1().CestaINI = programfolder::file(QLatin1String(kIniFileName)); }

QString safetyCopyLine(const QString& path) { return QStringLiteral("Původní data jsou uložena v souboru %1").arg(path); }

// The engine's own words for a backup it refused go to the error log; the user reads the program's.
void logEngineWords(const std::exception& e)
{
    // Only a DamagedBackup with engine text is logged, by handing logEscaped a function that
    // throws that text as a RuntimeError.
    const auto* damaged = dynamic_cast<const backup::DamagedBackup*>(&e);
    if (!damaged || damaged->engineText().isEmpty())
        return;
    const RuntimeError engine(damaged->number(), damaged->engineText(), kFailureSource);
    logEscaped(QStringLiteral("frmZaloha.cmdRestore_Click"), [&] { throw engine; });
}

bool isOpen(const QString& connectionName)
{
    // An empty or unregistered name counts as closed; database(name, false) only looks at the
    // connection and never opens it.
    return !connectionName.isEmpty() && QSqlDatabase::contains(connectionName)
           && QSqlDatabase::database(connectionName, false).isOpen();
}

}  // namespace

frmZaloha::frmZaloha(Variant variant, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZaloha"));
    setWindowTitle(QStringLiteral("Zálohování"));
    // Fixed at 331 by 156 pixels; fitProgress may grow the height later.
    setFixedSize(4965 / 15, kFormHeight);

    Label1 = new QLabel(variant == Variant::SetupTool ? QStringLiteral("Cesta k archivním datům:")
                                                      : QStringLiteral("Cesta k archivním datům (nesmí obsahovat mezery):"),
                        this);
    // Our font is wider than the design's: the label may take a second line above the box.
    Label1->setGeometry(twips(120, 120, 4575, 480));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtArchiv = new QLineEdit(this);
    txtArchiv->setObjectName(QStringLiteral("txtArchiv"));
    txtArchiv->setGeometry(twips(120, 600, 3135, 285));
    Command4 = new QPushButton(this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command4->setGeometry(twips(3360, 600, 400, 300));
    lblZprava = new QLabel(this);
    lblZprava->setWordWrap(true);
    cmdRestore = new QPushButton(QStringLiteral("&Obnova dat"), this);
    cmdRestore->setGeometry(twips(120, 1800, 1335, 375));
    cmdBackup = new QPushButton(QStringLiteral("&Zálohování"), this);
    cmdBackup->setGeometry(twips(1800, 1800, 1335, 375));
    Command3 = new QPushButton(QStringLiteral("&Storno"), this);
    Command3->setGeometry(twips(3480, 1800, 1335, 375));
    // Places the empty progress label and the button row at their design rows.
    fitProgress();
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    Command3->setObjectName(QStringLiteral("Command3"));
    // No button takes Enter as the default; Enter goes to pressFocusedButtonOnEnter instead.
    for (QPushButton* b : {Command4, cmdRestore, cmdBackup, Command3})
        b->setAutoDefault(false);
    dialogs::pressFocusedButtonOnEnter(this);

    connect(Command4, &QPushButton::clicked, this, &frmZaloha::Command4_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmZaloha::cmdBackup_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmZaloha::cmdRestore_Click);
    connect(Command3, &QPushButton::clicked, this, &frmZaloha::Command3_Click);

    Form_Load();
}

void frmZaloha::Form_Load()
{
    setIniPath();
    QString dir = Cti_INI(kSqlServer, kBackupDir, QString());
    // Drops any NUL characters left in the read value before it is tested for emptiness.
    dir.remove(QChar(0));
    // With no saved folder, both backup and restore stay disabled.
    const bool known = !dir.isEmpty();
    txtArchiv->setText(known ? dir : QString());
    cmdBackup->setEnabled(known);
    cmdRestore->setEnabled(known);
}

void frmZaloha::Command4_Click()
{
    QString chosen = Vyber_slozku(this);
    if (chosen.isEmpty())
        return;
    // Strips a trailing slash unless the path is just "/", so "/data/" becomes "/data".
    if (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    txtArchiv->setText(chosen);
    cmdBackup->setEnabled(true);
    cmdRestore->setEnabled(true);
    setIniPath();
    // The choice is saved at once, before any backup or restore runs.
    Zapis_INI(kSqlServer, kBackupDir, txtArchiv->text());
}

// The actions use the trimmed text, while the INI file keeps the box's text as typed.
QString frmZaloha::folder() const { return txtArchiv->text().trimmed(); }

void frmZaloha::setProgress(const QString& text)
{
    progress_ = text;
    // While a close is held, the held-close note goes under any non-empty progress text.
    lblZprava->setText(closeHeld_ && !text.isEmpty() ? text + QLatin1Char('\n') + kCloseHeld : text);
    fitProgress();
    // repaint draws at once, before the long engine call that follows.
    lblZprava->repaint();
}

void frmZaloha::fitProgress()
{
    // The height is at least the design's 17 pixels, else whatever the wrapped text needs at 305
    // pixels wide.
    const int height = std::max(kProgressPlace.height(), lblZprava->heightForWidth(kProgressPlace.width()));
    // The label's bottom sits at 117 and its top stays between 63 and 88. At height 17, 100 clamps
    // to 88; at 40 the top is 77; at 70, 47 clamps to 63.
    const int top = std::clamp(kProgressRoomBottom - height, kProgressRoomTop, kProgressPlace.top());
    lblZprava->setGeometry(kProgressPlace.left(), top, kProgressPlace.width(), height);
    // Overflow past 117 moves the buttons and form down. A height of 70 at top 63 ends at 133, so
    // below is 16, the buttons sit at 136 and the form is 172.
    const int below = std::max(0, top + height - kProgressRoomBottom);
    for (QPushButton* button : {cmdRestore, cmdBackup, Command3})
        button->move(button->x(), kButtonsTop + below);
    // The modal window keeps its fixed size; the menu's child window fills its frame.
    if (minimumHeight() == maximumHeight())
        setFixedHeight(kFormHeight + below);
    else
        setMinimumHeight(kFormHeight + below);
}

HeldCloses frmZaloha::closesHeldDuringAction()
{
    // Each action starts with no held close; the callback given to HeldCloses marks one and
    // redraws the current progress with the note.
    closeHeld_ = false;
    return HeldCloses([this] {
        closeHeld_ = true;
        setProgress(progress_);
    });
}

void frmZaloha::cmdBackup_Click()
{
    setIniPath();
    HeldCloses closes = closesHeldDuringAction();
    setProgress(QStringLiteral("Probíhá zálohování, čekejte, prosím..."));
    backup::Target target = startup::backupTarget();
    target.ownConnectionName = ownConnection_;
    try {
        {
            // The inner scope ends the wait cursor and busy painting before any message box
            // appears.
            WaitCursor wait;
            PaintedWhileBusy painted(closes);
            backup::backupDatabase(target, folder());
        }
        setProgress(QString());
        dialogs::MsgBox(QStringLiteral("Zálohování proběhlo úspěšně."), dialogs::vbInformation, QStringLiteral("Zálohování"));
    } catch (const std::exception& e) {
        setProgress(QString());
        dialogs::MsgBox(backupFailure(e, target), dialogs::vbOKOnly);
    }
}

void frmZaloha::cmdRestore_Click()
{
    setIniPath();
    const int answer = dialogs::MsgBox(QStringLiteral("Opravdu si přejete provést kompletní obnovu dat ze zálohy?"),
                                       dialogs::vbOKCancel | dialogs::vbQuestion, QStringLiteral("Obnova dat"));
    if (answer != dialogs::vbOK)
        return;
    HeldCloses closes = closesHeldDuringAction();
    setProgress(QStringLiteral("Probíhá obnova dat, čekejte, prosím..."));
    // The connection state is taken before the restore so it can be compared afterwards.
    const bool connected = isOpen(ownConnection_);
    QString safetyCopy;
    try {
        backup::Target target = startup::backupTarget();
        target.ownConnectionName = ownConnection_;
        // Progress shows the engine's wait texts, and falls back to the default line when a text
        // is empty.
        target.tellWait = [this](const QString& wait) {
            setProgress(wait.isEmpty() ? QStringLiteral("Probíhá obnova dat, čekejte, prosím...") : wait);
        };
        {
            WaitCursor wait;
            PaintedWhileBusy painted(closes);
            safetyCopy = backup::restoreDatabase(target, folder());
        }
        setProgress(QString());
    } catch (const backup::FailedAfterReplacement& e) {
        setProgress(QString());
        dialogs::MsgBox(QStringLiteral("Data byla nahrazena zálohou, ale obnova se nedokončila.") + QLatin1Char('\n')
                            + e.description() + QLatin1Char('\n') + safetyCopyLine(e.safetyCopy()),
                        dialogs::vbExclamation, QStringLiteral("Obnova dat"));
        emit restored();
        return;
    } catch (const std::exception& e) {
        setProgress(QString());
        logEngineWords(e);
        // The safety copy line is added only when the exception carries a copy.
        QString failed = QStringLiteral("Obnova dat se nezdařila, data zůstala beze změny.") + QLatin1Char('\n') + failureReason(e);
        if (const auto* kept = dynamic_cast<const backup::FailedWithSafetyCopy*>(&e))
            failed += QLatin1Char('\n') + safetyCopyLine(kept->safetyCopy());
        dialogs::MsgBox(failed, dialogs::vbExclamation, QStringLiteral("Obnova dat"));
        return;
    }
    QString done = QStringLiteral("Obnova dat proběhla úspěšně.") + QLatin1Char('\n') + safetyCopyLine(safetyCopy);
    // The program's connection was let go for the restore and did not open again.
    if (connected && !isOpen(ownConnection_))
        done += QLatin1Char('\n') + QStringLiteral("Program je nutné spustit znovu.");
    dialogs::MsgBox(done, dialogs::vbInformation, QStringLiteral("Obnova dat"));
    emit restored();
}

// Storno closes the dialog as rejected.
void frmZaloha::Command3_Click() { reject(); }

void showBackupWindow(QWidget* owner, frmZaloha::Variant variant, const QString& ownConnectionName)
{
    // The dialog lives on the stack only for the modal run.
    frmZaloha form(variant, owner);
    form.setOwnConnectionName(ownConnectionName);
    dialogs::execModal(&form);
}
