/*
 * A modal dialog that picks a JPEG file as the photo of one photo row, or removes that row's
 * photo. The user moves through a drive combo, a folder list and a file list. setDirPath keeps the
 * folder list, the file list and dirPath_ in step. Clicking a file decodes it into chosen_ for the
 * preview and the size label. Storing passes the chosen path and chosen_ to
 * inspections::storePhoto and closes only on Stored or Unchanged. Form_Load must run after
 * construction to fill the drives, open the program folder and show the photo already stored.
 */
#include "frmFoto_editace.h"

#include "InspectionRecord.h"
#include "frmFotodokumentace.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/Volumes.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace {

// The entry put at the top of the folder list of any non-root folder; double-clicking it moves to
// the parent folder.
const QString kParent = QStringLiteral("..");
const QString kSource = QStringLiteral("frmFoto_editace");
// Error number that Command1_Click throws when no file is selected; its error handler checks it
// and only logs that case, with no message box.
constexpr int kNoFileChosen = 53;

}  // namespace

namespace inspections {

QString photoSizeText(qint64 bytes)
{
    // Counts kilobytes as thousands of bytes and rounds halves to even: 1500 bytes gives 1.5,
    // shown as "Velikost 2 KB"; 2500 bytes gives 2.5, shown as 2; 2501 gives 3.
    return QStringLiteral("Velikost %1 KB").arg(qint64(rounding::halfToEven(double(bytes) / 1000.0)));
}

}  // namespace inspections

frmFoto_editace::frmFoto_editace(qint32 photoRow, QWidget* parent) : QDialog(parent), photoRow_(photoRow)
{
    setObjectName(QStringLiteral("frmFoto_editace"));
    setWindowTitle(QStringLiteral("Fotodokumentace"));
    // The twip sizes are turned into pixels, and the dialog cannot be resized.
    setFixedSize(twips::toPixels(9240), twips::toPixels(5400));
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("Drive1"));
    drives_->setGeometry(twips::rect({120, 120, 3600, 315}));
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("Dir1"));
    folders_->setGeometry(twips::rect({120, 540, 3600, 2160}));
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("File1"));
    files_->setGeometry(twips::rect({120, 2820, 3600, 1980}));
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("Label1"));
    size_->setGeometry(twips::rect({3900, 4200, 2400, 285}));
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("Picture1"));
    preview_->setGeometry(twips::rect({3900, 120, 5160, 3960}));
    preview_->setFrameShape(QFrame::Box);
    preview_->setAlignment(Qt::AlignCenter);
    // A QLabel has no double-click signal, so eventFilter catches the double-click and opens the
    // full-size viewer.
    preview_->installEventFilter(this);
    store_ = new QPushButton(QStringLiteral("Uložit"), this);
    store_->setObjectName(QStringLiteral("Command1"));
    store_->setGeometry(twips::rect({6300, 4800, 1320, 375}));
    remove_ = new QPushButton(QStringLiteral("Smazat"), this);
    remove_->setObjectName(QStringLiteral("Command2"));
    remove_->setGeometry(twips::rect({7740, 4800, 1320, 375}));
    // With auto-default off, Enter pressed in the lists does not press a button that had the focus
    // earlier.
    for (QPushButton* b : {store_, remove_})
        b->setAutoDefault(false);
    // activated is emitted only for a choice made by the user, so the setCurrentText call in
    // Form_Load does not move the folder list away from the program folder.
    connect(drives_, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(folders_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The ".." entry takes the parent of the cleaned path, e.g. "/data/photos/2" becomes
        // "/data/photos"; any other entry is joined onto the current folder.
        setDirPath(item->text() == kParent ? QFileInfo(dirPath_).path() : QDir(dirPath_).filePath(item->text()));
    });
    connect(files_, &QListWidget::itemClicked, this, [this] { File1_Click(); });
    connect(store_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(remove_, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmFoto_editace::Form_Load()
{
    runHandled(QStringLiteral("frmFoto_editace.Form_Load()"), [this] {
        const QStringList drives = volumes::browsable();
        drives_->addItems(drives);
        // The combo shows the volume that holds the program folder, and the folder list opens at
        // the program folder itself.
        drives_->setCurrentText(volumes::holding(drives, programfolder::path()));
        setDirPath(programfolder::path());
        const QString stored = inspections::photoFile(photoRow_);
        // A row whose stored file is missing shows an empty preview rather than raising an error.
        showPreview(QFile::exists(stored) ? stored : QString());
    });
}

void frmFoto_editace::Drive1_Change()
{
    // A drive entry's text is used as a path, so the folder list opens at that volume's root.
    logEscaped(QStringLiteral("frmFoto_editace.Drive1_Change()"), [this] { setDirPath(drives_->currentText()); });
}

void frmFoto_editace::setDirPath(const QString& path)
{
    // The path is cleaned first, so the root test and the parent step work on the same normalised
    // form.
    dirPath_ = QDir::cleanPath(path);
    folders_->clear();
    const QDir dir(dirPath_);
    // A root folder has no parent, so it gets no ".." entry.
    if (!dir.isRoot())
        folders_->addItem(kParent);
    // Only subfolders are listed, sorted by name without regard to case; "." and ".." from the
    // file system are left out.
    folders_->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    // Every folder change refills the file list, so the file list never shows another folder's
    // files.
    Dir1_Change();
}

void frmFoto_editace::Dir1_Change()
{
    files_->clear();
    // QDir::CaseSensitive is not set, so the pattern also matches upper-case ".JPG" names.
    files_->addItems(QDir(dirPath_).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmFoto_editace::File1_Click()
{
    runHandled(QStringLiteral("frmFoto_editace.File1_Click()"), [this] {
        const QString file = QDir(dirPath_).filePath(files_->currentItem() ? files_->currentItem()->text() : QString());
        // A file that cannot be found has size 0, so the label reads "Velikost 0 KB".
        size_->setText(inspections::photoSizeText(QFileInfo(file).size()));
        chosen_ = {};   // a file that cannot be read leaves no earlier file's picture behind
        // The file is decoded to the preview's inner size; chosen_ is later given to storePhoto
        // along with the path.
        chosen_ = inspections::checkPhoto(file, preview_->contentsRect().size());
        preview_->setPixmap(QPixmap::fromImage(chosen_.picture));
    });
}

// A refused file is told and the dialog stays, the old photo kept; otherwise it replaces the row's photo.
void frmFoto_editace::Command1_Click()
{
    runHandled(
        QStringLiteral("frmFoto_editace.Command1_Click()"),
        [this] {
            // Pressing "Uložit" with no file selected goes to the error handler below, which logs
            // the error and shows nothing.
            if (!files_->currentItem())
                throw RuntimeError(kNoFileChosen, QStringLiteral("No file chosen"), kSource);
            const QString source = QDir(dirPath_).filePath(files_->currentItem()->text());
            // Only Stored and Unchanged close the dialog with accept(); TooLarge and NotAPicture
            // show a message and leave the dialog open so another file can be picked.
            switch (inspections::storePhoto(photoRow_, source, chosen_)) {
            case inspections::PhotoStore::TooLarge:
                dialogs::MsgBox(QStringLiteral("Velikost souboru s fotografií je omezena na max 1 MB. Zmenšete "
                                               "fotografii proveďte operaci znovu."),
                                dialogs::vbOKOnly);
                return;
            case inspections::PhotoStore::NotAPicture:
                dialogs::MsgBox(QStringLiteral("Vybraný soubor není fotografie, kterou lze uložit. Původní fotografie "
                                               "zůstala beze změny."),
                                dialogs::vbExclamation);
                return;
            case inspections::PhotoStore::Stored:
            case inspections::PhotoStore::Unchanged: accept(); return;
            }
        },
        [this](const ErrObject& err) {
            // No file chosen is only logged.
            if (err.Number != kNoFileChosen)
                dialogs::MsgBox(QStringLiteral("Fotografii se nepodařilo uložit, původní fotografie zůstala beze změny."),
                                dialogs::vbExclamation);
        });
}

// No confirmation; a file that cannot be removed is logged and the dialog stays.
void frmFoto_editace::Command2_Click()
{
    runHandled(QStringLiteral("frmFoto_editace.Command2_Click()"), [this] {
        // When removePhoto throws, runHandled catches it and accept() is skipped, so the dialog
        // stays open.
        inspections::removePhoto(photoRow_);
        accept();
    });
}

void frmFoto_editace::Picture1_DblClick()
{
    // The viewer shows the photo stored for the row, not the file last clicked in the list.
    frmFotodokumentace viewer(inspections::photoFile(photoRow_), this);
    viewer.Form_Load();
    dialogs::execModal(&viewer);
}

void frmFoto_editace::showPreview(const QString& file)
{
    // An empty path clears the preview; otherwise the file is decoded to fit the preview's inner
    // size.
    preview_->setPixmap(file.isEmpty() ? QPixmap()
                                       : QPixmap::fromImage(inspections::photoPicture(file, preview_->contentsRect().size())));
}

bool frmFoto_editace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == preview_ && event->type() == QEvent::MouseButtonDblClick) {
        logEscaped(QStringLiteral("frmFoto_editace.Picture1_DblClick()"), [this] { Picture1_DblClick(); });
        // Returning true consumes the double-click, so the label never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
