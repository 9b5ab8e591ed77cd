/*
 * Imports the test question bank from one of two sources picked by radio buttons: a download from
 * library::importServer() or a zip file chosen in a file dialog. Command1_Click runs runImport
 * under runHandled. runImport puts the archive in a temporary folder, extracts the question file,
 * imports it into DE1's connection and reports each stage in lblZprava. A static QPointer holds at
 * most one window: open creates it when none exists, WA_DeleteOnClose destroys it on close, and
 * the pointer then reads null. The import limits are static as well, so every window uses the last
 * value passed to setLimits.
 */
#include "frmImportTestu.h"

#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "database/engine/SqliteFile.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const QString kTitle = QStringLiteral("Import");

QPointer<frmImportTestu>& loaded()
{
    static QPointer<frmImportTestu> form;
    return form;
}

// Default-constructed until setLimits is called; download, extraction and import all read it.
library::ImportLimits& limits()
{
    static library::ImportLimits value;
    return value;
}

}  // namespace

frmImportTestu::frmImportTestu(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmImportTestu"));
    setWindowTitle(QStringLiteral("Import testových otázek do databáze"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // The window's size is fixed at 5640 by 3510 twips.
    setFixedSize(twips::toPixels(5640), twips::toPixels(3510));

    auto* frame = new QGroupBox(QStringLiteral("Zdroj: "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect(120, 120, 4335, 1575));
    optInet_ = new QRadioButton(QStringLiteral("&Internet "), frame);
    optInet_->setObjectName(QStringLiteral("optInet"));
    optInet_->setGeometry(twips::rect(360, 360, 855, 255));
    // Internet starts checked, so the browse button starts disabled to match.
    optInet_->setChecked(true);
    optDisketa_ = new QRadioButton(QStringLiteral("&Disketa"), frame);
    optDisketa_->setObjectName(QStringLiteral("optDisketa"));
    optDisketa_->setGeometry(twips::rect(360, 840, 1095, 375));
    // Watched only for double clicks; see eventFilter.
    optDisketa_->installEventFilter(this);
    cmdProchazet_ = new QPushButton(QStringLiteral("&Procházet"), frame);
    cmdProchazet_->setObjectName(QStringLiteral("cmdProchazet"));
    cmdProchazet_->setGeometry(twips::rect(2400, 840, 1095, 375));
    cmdProchazet_->setEnabled(false);
    lblSoubor_ = new QLabel(this);
    lblSoubor_->setObjectName(QStringLiteral("lblSoubor"));
    lblSoubor_->setGeometry(twips::rect(1080, 1920, 3615, 255));
    lblZprava_ = new QLabel(QStringLiteral("   "), this);
    lblZprava_->setObjectName(QStringLiteral("lblZprava"));
    lblZprava_->setGeometry(twips::rect(120, 2400, 4935, 255));
    command1_ = new QPushButton(QStringLiteral("&Import"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twips::rect(3960, 2760, 1215, 495));
    setTabOrder(command1_, optInet_);
    command1_->setFocus();

    connect(optDisketa_, &QRadioButton::clicked, this, &frmImportTestu::optDisketa_Click);
    connect(optInet_, &QRadioButton::clicked, this, &frmImportTestu::optInet_Click);
    connect(cmdProchazet_, &QPushButton::clicked, this, &frmImportTestu::cmdProchazet_Click);
    connect(command1_, &QPushButton::clicked, this, &frmImportTestu::Command1_Click);
}

frmImportTestu::~frmImportTestu() = default;

frmImportTestu* frmImportTestu::instance() { return loaded(); }

frmImportTestu* frmImportTestu::open()
{
    if (!loaded())
        loaded() = new frmImportTestu();
    loaded()->show();
    loaded()->raise();
    loaded()->activateWindow();
    return loaded();
}

void frmImportTestu::setLimits(const library::ImportLimits& value) { limits() = value; }

bool frmImportTestu::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on Disketa opens the file dialog at once; the event still goes on to the base
    // class.
    if (watched == optDisketa_ && event->type() == QEvent::MouseButtonDblClick)
        cmdProchazet_Click();
    return QWidget::eventFilter(watched, event);
}

void frmImportTestu::optDisketa_Click() { cmdProchazet_->setEnabled(true); }

void frmImportTestu::optInet_Click()
{
    // chosenFile_ is kept here, so going back to Disketa without browsing again imports the
    // earlier file even though the label is now empty.
    cmdProchazet_->setEnabled(false);
    lblSoubor_->clear();
}

void frmImportTestu::cmdProchazet_Click()
{
    runHandled(QStringLiteral("frmImportTestu.cmdProchazet_Click()"), [this] {
        dialogs::FileRequest request;
        request.owner = this;
        request.title = QStringLiteral("Otevřít soubor");
        request.startPath = QDir::homePath();
        request.filter = QStringLiteral("*.zip (*.zip);;*.* (*)");
        const QString chosen = dialogs::getOpenFileName(request);
        // A cancelled dialog returns an empty name; the earlier choice stays and is shown again.
        if (!chosen.isEmpty())
            chosenFile_ = chosen;
        lblSoubor_->setText(chosenFile_);
    });
}

void frmImportTestu::Command1_Click()
{
    runHandled(QStringLiteral("frmImportTestu.Command1_Click()"), [this] { runImport(); });
}

void frmImportTestu::showFailure(const QString& reason)
{
    dialogs::MsgBox(QString::fromUtf8(kFailed) + QLatin1Char('\n') + reason, dialogs::vbExclamation, kTitle);
}

void frmImportTestu::runImport()
{
    lblZprava_->clear();
    // A private folder for the archive and its member, removed with everything in it.
    QTemporaryDir work;
    // Thrown before any work starts, so runHandled in Command1_Click handles it.
    if (!work.isValid())
        throw RuntimeError(75, work.errorString(), QStringLiteral("frmImportTestu.Command1_Click()"));
    const QString archive = work.filePath(QLatin1String(library::kArchiveName));
    // The first failure says why: a failed download leaves no archive to extract.
    QString reason;
    // Keeps only the first failure; when a download times out and the extraction then fails on the
    // missing archive, the message gives the time-out.
    const auto keepReason = [&reason](const ErrObject& err) {
        if (reason.isEmpty())
            reason = err.Description;
    };
    if (optInet_->isChecked()) {
        lblZprava_->setText(QStringLiteral("Probíhá download testových otázek z WWW...."));
        const QUrl url = library::downloadUrl(library::importServer());
        // A failed download does not return here: the extraction below still runs, fails, and
        // leaves imported false.
        runHandled(QStringLiteral("frmImportTestu.WWWDownload(ByRef strURL As String, ByRef strCil As String)"),
                   [&] { library::download(url, archive, limits()); }, keepReason);
    } else {
        // A name made only of spaces counts as no file.
        if (chosenFile_.trimmed().isEmpty()) {
            dialogs::MsgBox(QStringLiteral("Nebyl vybrán žádný soubor, import nemůže pokračovat."),
                            dialogs::vbExclamation, kTitle);
            return;
        }
        // A pipe or device (or a link to one) is never copied: its reading might never end.
        if (dbengine::isNonRegularFile(chosenFile_)) {
            showFailure(QStringLiteral("Soubor %1 není běžný soubor.").arg(chosenFile_));
            return;
        }
        lblZprava_->setText(QStringLiteral("Probíhá kopírování testových otázek...."));
        // QFile::copy does not overwrite an existing file; the temporary folder is new, so the
        // target does not exist yet.
        if (!QFile::copy(chosenFile_, archive))
            throw RuntimeError(53, QStringLiteral("Soubor %1 nelze zkopírovat.").arg(chosenFile_),
                               QStringLiteral("frmImportTestu.Command1_Click()"));
    }
    lblZprava_->setText(QStringLiteral("Probíhá dekomprimace souboru testových otázek...."));
    bool imported = false;
    runHandled(QStringLiteral("frmImportTestu.Import()"), [&] {
        const QString member = library::extractQuestions(archive, work.path(), limits());
        lblZprava_->setText(QStringLiteral("Probíhá import testových otázek...."));
        library::importQuestionBank(DE1().connection(), member, limits());
        // Set only once the import has returned, so a failure in either extraction or import shows
        // the failure message.
        imported = true;
    }, keepReason);
    if (!imported) {
        showFailure(reason);
        return;
    }
    lblZprava_->setText(QString::fromUtf8(kDone));
}
