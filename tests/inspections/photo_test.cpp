/*
 * Tests the photo side of the inspections: the size label, the photo dialog storing or refusing a
 * chosen file, deleting a row's photo, the editor's photo grid, and the viewer's scroll bars.
 * PhotoTest writes its pictures into a folder under the fixture's temporary folder. Each dialog
 * test builds frmFoto_editace on a photodocumentation row id, calls Form_Load, picks a file
 * through choose and clicks Command1 to store it. ScriptedDialogs supplies the answers to message
 * boxes and records their texts, so each refusal can be checked word for word. PhotoTest runs once
 * per engine given by bothEngines.
 */
#include "InspectionFixture.h"

#include "inspections/InspectionRecord.h"
#include "inspections/frmFoto_editace.h"
#include "inspections/frmFotodokumentace.h"
#include "inspections/frmRevizeTNS_form_edit.h"
#include "platform/ProgramFolder.h"
#include "platform/Volumes.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/RecordsetModel.h"
#include "support/AddressSpaceCap.h"
#include "support/CraftedPictures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

using Editor = frmRevizeTNS_form_edit;

// The message expected when the chosen file is over the size limit; the first test shows it is
// checked before the content, because velka.jpg is filler bytes and still gets this message rather
// than kNotAPicture.
const QString kTooLarge
    = QStringLiteral("Velikost souboru s fotografií je omezena na max 1 MB. Zmenšete fotografii proveďte operaci znovu.");

// One case of the size label: a byte count and the exact label expected for it.
struct SizeCase {
    qint64 bytes;
    const char* shown;
};

class PhotoSizeTest : public ::testing::TestWithParam<SizeCase> { };

// The label counts thousands, not 1024s, and rounds halves to even: 1500 gives 2, 2500 gives 2,
// 500 gives 0, while 999 gives 1.
TEST_P(PhotoSizeTest, SizeLabelInThousandsHalvesToEven)
{
    EXPECT_EQ(inspections::photoSizeText(GetParam().bytes), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PhotoSizeTest,
    ::testing::Values(SizeCase {1500, "Velikost 2 KB"}, SizeCase {2500, "Velikost 2 KB"},
        SizeCase {999, "Velikost 1 KB"}, SizeCase {500, "Velikost 0 KB"}, SizeCase {1000000, "Velikost 1000 KB"}));

class PhotoTest : public InspectionTest {
protected:
    // A file of this many bytes in the pictures folder; its path.
    QString picture(const QString& name, qint64 bytes, char fill = 'a')
    {
        // The folder is made on every call, so whichever helper runs first creates it.
        QDir().mkpath(pictures());
        QFile f(QDir(pictures()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Filler bytes only, so the file has a size but is no picture; zero bytes gives an empty
        // file.
        f.write(QByteArray(bytes, fill));
        return f.fileName();
    }
    QString pictures() const { return folder.path() + QStringLiteral("/obrazky"); }

    // A JPEG picture in the pictures folder, padded after its end to exactly this many bytes; its path.
    QString jpeg(const QString& name, qint64 bytes, Qt::GlobalColor colour = Qt::darkGreen)
    {
        const QString path = QDir(pictures()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(pictures()));
        // A 16 by 12 picture encodes smaller than any size asked for here, which the check below
        // relies on.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "JPG"));
        QFile f(path);
        // Opened for appending, so size() is the encoded length and the zero padding lands after
        // the picture's end, where the stored files are still accepted as pictures.
        EXPECT_TRUE(f.open(QIODevice::Append));
        EXPECT_LE(f.size(), bytes);
        f.write(QByteArray(bytes - f.size(), '\0'));
        return path;
    }

    // An unreadable or missing file yields an empty array, so the comparisons below also work when
    // no photo exists.
    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Adds a caption row for the report and returns the id that photoFile and the dialog take.
    qint32 photoRow(qint32 report)
    {
        return add(QStringLiteral("revize_fotodokumentace"),
            {{QStringLiteral("id_revize"), report}, {QStringLiteral("popis"), QStringLiteral("Štítek")}});
    }

    // The dialog on the pictures folder with name chosen in the file list.
    static void choose(frmFoto_editace& d, const QString& folderPath, const QString& name)
    {
        // A failed ASSERT in this helper returns from choose only, so the calling test carries on
        // with whatever was selected.
        d.setDirPath(folderPath);
        const QList<QListWidgetItem*> found = d.File1()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        d.File1()->setCurrentItem(found.first());
        // The click handler is called directly because the selection was made in code; the size
        // label the tests read is checked only after it.
        d.File1_Click();
    }
};

// Three files around the limit, 1000001, exactly 1000000 and 1500 bytes, show that the limit
// includes 1000000 and that a later store replaces the earlier photo.
TEST_P(PhotoTest, StoringKeepsTheLimitAndReplacesTheRowsPhoto)
{
    const qint32 report = addReport(QStringLiteral("5/2003"), QStringLiteral("Provozní revize"), spaces_);
    const qint32 row = photoRow(report);
    picture(QStringLiteral("velka.jpg"), 1000001);
    jpeg(QStringLiteral("presne.jpg"), 1000000);
    jpeg(QStringLiteral("mala.jpg"), 1500);
    // The photo folder does not exist until the first stored photo creates it.
    EXPECT_FALSE(QDir(inspections::photoFolder()).exists());

    struct Step {
        const char* file;
        bool stored;
        qint64 photoSize;   // of the row's photo afterwards; -1: none
        const char* label;
    };
    // The steps run in order against one row: the refusal leaves no photo (-1), the next step
    // stores 1000000 bytes, and the last replaces them with 1500. 1000001 bytes is labelled 1000
    // KB like 1000000.
    const Step steps[] = {{"velka.jpg", false, -1, "Velikost 1000 KB"}, {"presne.jpg", true, 1000000, "Velikost 1000 KB"},
        {"mala.jpg", true, 1500, "Velikost 2 KB"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file);
        ScriptedDialogs dialogs;
        // Only the refused step shows a message box, so only it gets a scripted answer.
        if (!step.stored)
            dialogs.answer(1);
        frmFoto_editace d(row);
        d.Form_Load();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Fotodokumentace"));
        // Each new dialog starts at the program folder, whatever folder the previous step browsed.
        EXPECT_EQ(d.dirPath(), QDir::cleanPath(programfolder::path())) << "starts at the program folder";
        EXPECT_EQ(d.Drive1()->currentText(), volumes::holding(volumes::browsable(), programfolder::path()));
        choose(d, pictures(), QString::fromLatin1(step.file));
        EXPECT_EQ(d.Label1()->text(), QString::fromLatin1(step.label));
        d.Command1()->click();
        EXPECT_EQ(dialogs.messages(), step.stored ? QStringList() : QStringList {kTooLarge});
        EXPECT_EQ(d.result(), step.stored ? QDialog::Accepted : QDialog::Rejected);
        const QFileInfo photo(inspections::photoFile(row));
        // -1 marks that the row has no photo file.
        EXPECT_EQ(photo.exists() ? photo.size() : -1, step.photoSize);
    }
    // A refusal is told to the user, not written to the error log.
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

const QString kNotAPicture
    = QStringLiteral("Vybraný soubor není fotografie, kterou lze uložit. Původní fotografie zůstala beze změny.");
const QString kNotStored = QStringLiteral("Fotografii se nepodařilo uložit, původní fotografie zůstala beze změny.");

// A camera photo: small as a file, but decoded whole over Qt's 128 MB allocation limit.
QString cameraPhoto(const QString& path)
{
    // 6000 × 6000 pixels at 4 bytes is 144,000,000 bytes, above 128 MB (134,217,728 bytes); a
    // one-colour fill at quality 50 keeps the file itself small. An empty path reports a failed
    // save.
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image.save(path, "JPG", 50) ? path : QString();
}

// One choice in the dialog and its expected outcome.
struct ChosenCase {
    const char* name;
    const char* file;      // chosen in the dialog's file list; "<own>": the row's own photo
    const char* message;   // nullptr: stored without a word
    bool replaces;         // the row's photo is the chosen file afterwards
};

// Only a picture replaces the photo: the row's own file keeps it, a vanished file is told and
// leaves it, and an empty or garbage *.jpg or a link to /dev/zero is refused as no picture.
const ChosenCase kChosen[] = {{"own_file", "<own>", nullptr, false},
                              {"empty", "prazdna.jpg", "not a picture", false},
                              {"garbage", "smeti.jpg", "not a picture", false},
                              {"link_to_dev_zero", "nula.jpg", "not a picture", false},
                              {"vanished", "zmizela.jpg", "not stored", false},
                              {"camera_photo", "fotoaparat.jpg", nullptr, true},
                              {"picture", "nova.jpg", nullptr, true}};

TEST_P(PhotoTest, OnlyAPictureReplacesThePhotoAndEveryRefusalIsTold)
{
    const qint32 report = addReport(QStringLiteral("RZ1"), QStringLiteral("Provozní revize"), spaces_);
    picture(QStringLiteral("prazdna.jpg"), 0);
    picture(QStringLiteral("smeti.jpg"), 5000, 'x');
    // Reading this link never ends, so the dialog has to refuse it without reading the whole file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(pictures()).filePath(QStringLiteral("nula.jpg"))));
    ASSERT_FALSE(cameraPhoto(QDir(pictures()).filePath(QStringLiteral("fotoaparat.jpg"))).isEmpty());
    // Under the limit, so this file gets past the size check to the decoding.
    ASSERT_LE(QFileInfo(QDir(pictures()).filePath(QStringLiteral("fotoaparat.jpg"))).size(), inspections::kPhotoLimit);
    // Qt's reader fails on it, so storing it shows the dialog does not depend on decoding the
    // photo whole.
    ASSERT_TRUE(QImageReader(QDir(pictures()).filePath(QStringLiteral("fotoaparat.jpg"))).read().isNull())
        << "the photo must be over Qt's allocation limit when decoded whole";
    jpeg(QStringLiteral("nova.jpg"), 3000, Qt::red);
    for (const ChosenCase& c : kChosen) {
        SCOPED_TRACE(c.name);
        // A fresh row per case, each starting with its own stored 2000-byte photo, so the cases
        // share no photo.
        const qint32 row = photoRow(report);
        ASSERT_EQ(inspections::storePhoto(row, jpeg(QStringLiteral("stara.jpg"), 2000)), inspections::PhotoStore::Stored);
        const QByteArray old = contentOf(inspections::photoFile(row));
        const bool own = QByteArray(c.file) == "<own>";
        const QString chosen = own ? inspections::photoFile(row) : QDir(pictures()).filePath(QString::fromUtf8(c.file));
        // The vanished file exists while the list is filled and is removed only after it is
        // selected, so the dialog meets a listed name whose file is gone.
        if (QByteArray(c.name) == "vanished")
            jpeg(QString::fromUtf8(c.file), 2500);
        // Taken before the click and before any removal; cases that keep the old photo compare
        // with old instead.
        const QByteArray wanted = c.replaces ? contentOf(chosen) : QByteArray();
        ScriptedDialogs dialogs;
        if (c.message)
            dialogs.answer(dialogs::vbOK);
        frmFoto_editace d(row);
        d.Form_Load();
        // The row's own file is browsed in the photo folder itself, so storing it means copying a
        // file onto itself.
        d.setDirPath(own ? inspections::photoFolder() : pictures());
        // A device is not listed; the dialog must refuse it all the same.
        if (d.File1()->findItems(QFileInfo(chosen).fileName(), Qt::MatchExactly).isEmpty())
            d.File1()->addItem(QFileInfo(chosen).fileName());
        d.File1()->setCurrentItem(d.File1()->findItems(QFileInfo(chosen).fileName(), Qt::MatchExactly).first());
        if (QByteArray(c.name) == "vanished") {
            ASSERT_TRUE(QFile::remove(chosen));
        }
        d.Command1()->click();
        // Maps each case's message key to the exact text expected.
        const QString message = !c.message ? QString()
                                : QByteArray(c.message) == "not a picture" ? kNotAPicture
                                                                            : kNotStored;
        EXPECT_EQ(dialogs.messages(), c.message ? QStringList{message} : QStringList());
        EXPECT_EQ(d.result(), c.message ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_TRUE(contentOf(inspections::photoFile(row)) == (c.replaces ? wanted : old));
        // No scratch file is left beside the photo.
        const QDir photos(inspections::photoFolder());
        // Every file in the photo folder, hidden ones included, must be a *.jpg, so any scratch
        // file written while storing is gone after every outcome, refusals included.
        EXPECT_EQ(photos.entryList(QDir::Files | QDir::Hidden), photos.entryList({QStringLiteral("*.jpg")}, QDir::Files));
    }
}

// A damaged file's name and the function that makes its bytes.
struct DamagedCase {
    const char* file;
    QByteArray (*content)();
};

// Damaged pictures are refused unread: decoded, a flipped length bit costs 8 s and 550 MB, and a
// cut JPEG replaces a good photo.
const DamagedCase kDamaged[] = {{"delka.jpg", [] { return craftedpictures::pngWithFlippedLengthBit(30); }},
                                {"useknuta.jpg", craftedpictures::truncatedJpeg}};

TEST_P(PhotoTest, DamagedPicturesAreRefusedUnreadAndThePhotoStays)
{
    const qint32 report = addReport(QStringLiteral("RZ1"), QStringLiteral("Provozní revize"), spaces_);
    const qint32 row = photoRow(report);
    ASSERT_EQ(inspections::storePhoto(row, jpeg(QStringLiteral("stara.jpg"), 2000)), inspections::PhotoStore::Stored);
    const QByteArray old = contentOf(inspections::photoFile(row));
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.file);
        QFile f(QDir(pictures()).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content());
        f.close();
        ScriptedDialogs dialogs;
        dialogs.answer(dialogs::vbOK);
        frmFoto_editace d(row);
        d.Form_Load();
        {
            // The choice and the store run under AddressSpaceCap with 128 << 20, that is
            // 134,217,728 bytes; the cap ends with this scope, before the checks below.
            AddressSpaceCap cap(qint64(128) << 20);
            choose(d, pictures(), QString::fromLatin1(c.file));
            EXPECT_TRUE(d.Picture1()->pixmap().isNull()) << "no preview";
            d.Command1()->click();
        }
        // Both damaged files, the truncated JPEG too, get the not-a-picture message and leave the
        // old photo as it was.
        EXPECT_EQ(dialogs.messages(), QStringList{kNotAPicture});
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(contentOf(inspections::photoFile(row)) == old);
    }
}

TEST_P(PhotoTest, SmazatRemovesTheFileAndKeepsTheRowAReadOnlyPhotoStays)
{
    const qint32 report = addReport(QStringLiteral("RZ1"), QStringLiteral("Provozní revize"), spaces_);
    const qint32 row = photoRow(report);
    ASSERT_EQ(inspections::storePhoto(row, jpeg(QStringLiteral("a.jpg"), 1000)), inspections::PhotoStore::Stored);
    // The read-only photo must survive Command2: the dialog stays open and the failure goes to the
    // error log.
    QFile::setPermissions(inspections::photoFile(row), QFileDevice::ReadOwner);
    {
        ScriptedDialogs dialogs;
        frmFoto_editace d(row);
        d.Form_Load();
        d.Command2()->click();
        EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays";
        EXPECT_TRUE(QFile::exists(inspections::photoFile(row)));
        EXPECT_FALSE(errorLog().isEmpty()) << "the failure is logged";
    }
    // With write permission back, Command2 deletes the file and closes the dialog, but the row
    // itself remains.
    QFile::setPermissions(inspections::photoFile(row), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ScriptedDialogs dialogs;
    frmFoto_editace d(row);
    d.Form_Load();
    d.Command2()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(inspections::photoFile(row)));
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace")), 1);
}

TEST_P(PhotoTest, EditorAddsAPhotoRowStoresItsPictureAndDeletingTheRowDeletesTheFile)
{
    const QString source = jpeg(QStringLiteral("kotel.jpg"), 2000);
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    // The caption typed into the new line makes the row of this report.
    data::DataGrid* grid = e.grdFotodokumentace();
    // In an empty grid, row 0 is the new-row line; a caption set there adds a row for this report.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("Kotel"), Qt::EditRole));
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace"), QStringLiteral("id_revize = ? AND popis = ?"),
                  {e.reportId(), QStringLiteral("Kotel")}),
        1);
    // The table holds only this row, so the query returns its id.
    const qint32 row = valueOf(QStringLiteral("SELECT id FROM revize_fotodokumentace")).toInt();
    // Answers the photo dialog the editor opens on Return by choosing kotel.jpg and storing it.
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = qobject_cast<frmFoto_editace*>(d);
        EXPECT_NE(dialog, nullptr);
        choose(*dialog, pictures(), QStringLiteral("kotel.jpg"));
        dialog->Command1()->click();
        return d->result();
    });
    grid->view()->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid->view(), Qt::Key_Return);
    // No answer left means the dialog really opened.
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(QFileInfo(inspections::photoFile(row)).size(), 2000);

    QTest::keyClick(grid->view(), Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace")), 0);
    EXPECT_FALSE(QFile::exists(inspections::photoFile(row)));
    // Deleting the row removes the stored copy, never the source picture.
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Runs every PhotoTest once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, PhotoTest, bothEngines(), engineTestName);

// A picture size and whether each scroll bar should show for it in the viewer.
struct ViewerCase {
    QSize picture;
    bool horizontal, vertical;
};

class ViewerTest : public ::testing::TestWithParam<ViewerCase> {
protected:
    TempFolder folder;
};

TEST_P(ViewerTest, ScrollBarsOnlyWhereThePictureExceedsTheViewport)
{
    const ViewerCase c = GetParam();
    const QString file = folder.path() + QStringLiteral("/1.jpg");
    QImage image(c.picture, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(file, "JPG"));
    frmFotodokumentace viewer(file);
    // Sized before Form_Load, so the viewport the scroll bars are measured against is already
    // known.
    viewer.resize(400, 300);
    viewer.Form_Load();
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Fotodokumentace k revizní zprávě"));
    EXPECT_EQ(viewer.Picture2()->size(), c.picture);
    EXPECT_EQ(viewer.HScroll1()->isVisibleTo(&viewer), c.horizontal);
    EXPECT_EQ(viewer.VScroll1()->isVisibleTo(&viewer), c.vertical);
    const QSize viewport = viewer.Picture1()->size();
    // The horizontal range is the width the picture exceeds the viewport by, or 0 when it fits: a
    // 900-wide picture in a viewport w wide gives 900 − w.
    EXPECT_EQ(viewer.HScroll1()->maximum(), std::max(c.picture.width() - viewport.width(), 0));
    if (c.horizontal) {
        // Scrolling shifts the picture the other way: a value of 50 moves its left edge to −50.
        viewer.HScroll1()->setValue(50);
        EXPECT_EQ(viewer.Picture2()->x(), -50);
    }
    if (c.vertical) {
        viewer.VScroll1()->setValue(40);
        EXPECT_EQ(viewer.Picture2()->y(), -40);
    }
}

// The four cases cover neither, each, and both dimensions beyond the 400 × 300 window.
INSTANTIATE_TEST_SUITE_P(Pictures, ViewerTest,
    ::testing::Values(ViewerCase {{100, 80}, false, false}, ViewerCase {{900, 80}, true, false},
        ViewerCase {{100, 900}, false, true}, ViewerCase {{900, 900}, true, true}));

}  // namespace
