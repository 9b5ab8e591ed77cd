/*
 * Tests the program's message box and file dialogs, built on Qt. describeStyle splits a classic
 * numeric style into icon, buttons, default button and alignment. MsgBox either returns an answer
 * queued on ScriptedDialogs without showing anything, or shows a real QMessageBox. In the real
 * case a zero-delay timer finds the box as the active modal widget and answers it once its loop
 * runs. Other tests check Czech button texts, that boxes for huge messages stay within 1000 px,
 * and that the default hooks' file dialogs, driven through ScriptedDialogs::answerExec, show Czech
 * kind and date columns. Setting REVIZE_SCREENSHOTS to a folder saves a picture of each box or
 * dialog.
 */
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/MessageText.h"
#include "support/ScriptedDialogs.h"

#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace dialogs;

namespace {

// One expected split of a style number; in the table below only the 524288 flag sets rightAligned.
struct StyleCase {
    const char* name;
    int style;
    QMessageBox::Icon icon;
    QList<Result> buttons;
    Result defaultButton;
    bool rightAligned;
};

class MsgBoxStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MsgBoxStyle, MapsOntoIconAndButtons)
{
    const StyleCase& c = GetParam();
    const StyleParts p = describeStyle(c.style);
    EXPECT_EQ(p.icon, c.icon);
    EXPECT_EQ(p.buttons, c.buttons);
    EXPECT_EQ(p.defaultButton, c.defaultButton);
    EXPECT_EQ(p.rightAligned, c.rightAligned);
}

// Style numbers are sums of a button set, an icon and flags, as this table reads. 36 = 4 (Yes/No)
// + 32 (question), 33 = 1 (OK/Cancel) + 32, and 3 alone is Yes/No/Cancel with no icon. Adding 256
// moves the default to the second button, and 524288 sets right alignment.
INSTANTIATE_TEST_SUITE_P(
    ProgramStyles, MsgBoxStyle,
    ::testing::Values(
        StyleCase{"plain_ok", 0, QMessageBox::NoIcon, {vbOK}, vbOK, false},
        StyleCase{"critical", 16, QMessageBox::Critical, {vbOK}, vbOK, false},
        StyleCase{"question_yes_no", 36, QMessageBox::Question, {vbYes, vbNo}, vbYes, false},
        StyleCase{"exclamation", 48, QMessageBox::Warning, {vbOK}, vbOK, false},
        StyleCase{"information", 64, QMessageBox::Information, {vbOK}, vbOK, false},
        StyleCase{"ok_cancel_question", 33, QMessageBox::Question, {vbOK, vbCancel}, vbOK, false},
        StyleCase{"yes_no_cancel_plain", 3, QMessageBox::NoIcon, {vbYes, vbNo, vbCancel}, vbYes, false},
        StyleCase{"yes_no_second_default", 4 + 32 + 256, QMessageBox::Question, {vbYes, vbNo}, vbNo, false},
        StyleCase{"right_aligned_question", 4 + 32 + 524288, QMessageBox::Question, {vbYes, vbNo}, vbYes, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MsgBoxHook, ScriptedAnswerIsReturnedAndQuestionRecorded)
{
    // With vbNo queued on script, MsgBox returns it without a box. It records the title as passed,
    // leading blank included, and the style summed to 36.
    ScriptedDialogs script;
    script.answer(vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Opravdu smazat?"), 4 + 32, QStringLiteral(" Varování")), vbNo);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().first().title, QStringLiteral(" Varování"));
    EXPECT_EQ(script.asked().first().style, 36);
}

// The real message box, offscreen, answered by a key press: the classic result comes back.
TEST(MsgBoxReal, ButtonMapsToClassicResult)
{
    // MsgBox blocks in the box's modal loop, so this zero-delay timer fires inside that loop, when
    // the box is the active modal widget; clicking No ends the loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        box->button(QMessageBox::No)->click();
    });
    // 4 + 32 + 256 asks a question with No as default, and the clicked No maps back to vbNo.
    EXPECT_EQ(MsgBox(QStringLiteral("Ukončit?"), 4 + 32 + 256, QStringLiteral("Konec")), vbNo);
}

// The buttons of every question are Czech, not "Yes" and "No".
TEST(MsgBoxReal, QuestionButtonsAreCzech)
{
    // Without Qt's Czech catalogue the buttons read in English, so the test stops with a reason
    // instead of failing on text.
    ASSERT_TRUE(czech::installQtTranslations()) << "Qt's Czech translations are not installed";
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
            box->grab().save(QDir(shots).filePath(QStringLiteral("question_box.png")));
        box->button(QMessageBox::Yes)->click();
    });
    // 276 = 4 + 16 + 256: Yes/No, critical icon, No as default; clicking Yes still yields vbYes.
    EXPECT_EQ(MsgBox(QStringLiteral("Opravdu smazat?"), 276, QStringLiteral(" Varování")), vbYes);
    // The ampersands mark the underlined access letters, as Qt stores them in the button text.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Ano"), QStringLiteral("&Ne")}));
}

TEST(MsgBoxReal, EscapeGivesCancel)
{
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // reject() closes the box without clicking a button; on a Yes/No/Cancel box (style 3, no
        // title) that must map to vbCancel.
        box->reject();
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Přepsat?"), 3), vbCancel);
}

struct LongMessageCase {
    const char* name;
    QString prompt;
};
void PrintTo(const LongMessageCase& c, std::ostream* os) { *os << c.name; }

QStringList longReportNumbers(int count)
{
    QStringList numbers;
    // RZ- and a six-digit number from 100000 take nine characters, so with 99,991 nines each
    // number is exactly 100,000 characters, all one blank-free run.
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("RZ-%1").arg(100000 + i) + QString(100'000 - 9, u'9');
    return numbers;
}

// Prompts pass through shortenedOutsideText and firstFewAndMore as a caller's would, so the box is
// measured for their shortened output, not the raw input.
const LongMessageCase kLongMessages[] = {
    {"server_refusing_ten_million_digits",
     QStringLiteral("Obnova dat se nezdařila, data zůstala beze změny.\nZáloha /zalohy/revize.dat je poškozená: tabulka revize: ")
         + messagetext::shortenedOutsideText(QStringLiteral("ERROR:  value \"%1\" is out of range for type integer\n"
                                                            "CONTEXT:  COPY revize, line 1, column provedl: \"%1\"")
                                                 .arg(QString(10'000'000, u'9')))},
    {"seven_long_report_numbers", QStringLiteral("Zprávy %1 mezitím fakturoval jiný uživatel.")
                                      .arg(messagetext::firstFewAndMore(longReportNumbers(7)))},
};

class LongMessage : public ::testing::TestWithParam<LongMessageCase> {};

// A box for ten million digits, or for seven report numbers of 100,000 characters, fits a screen
// of 1000 px. The box asks for what it needs; a screen of this platform would clip it.
TEST_P(LongMessage, StaysOnAScreenOf1000Pixels)
{
    QSize shown;
    const QString name = QString::fromLatin1(GetParam().name);
    QTimer::singleShot(0, [&shown, &name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // sizeHint is what the box asks for and size what it got; expandedTo keeps the larger of
        // each, so neither can slip under the 1000 px checks.
        shown = box->sizeHint().expandedTo(box->size());
        if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
            box->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
        box->accept();
    });
    // Only the sizes recorded in the timer matter here, so MsgBox's result is ignored.
    MsgBox(GetParam().prompt, vbExclamation, QStringLiteral("Obnova dat"));
    EXPECT_GT(shown.width(), 0);
    EXPECT_LE(shown.width(), 1000);
    EXPECT_LE(shown.height(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Messages, LongMessage, ::testing::ValuesIn(kLongMessages),
                         [](const ::testing::TestParamInfo<LongMessageCase>& info) { return std::string(info.param.name); });

struct FileDialogCase {
    const char* name;
    FileDialogKind kind;
};

class FileDialogLanguage : public ::testing::TestWithParam<FileDialogCase> {};

// The file dialogs name the kind and the date in Czech, not "Folder" and the machine's date form
// ("14 Dec").
TEST_P(FileDialogLanguage, KindAndDateColumnsAreCzech)
{
    ASSERT_TRUE(czech::installQtTranslations()) << "Qt's Czech translations are not installed";
    // The folder holds only the subfolder Zalohy, so it is the row expected first, dated with its
    // own modification time.
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Zalohy")));
    const QDateTime modified = QFileInfo(folder.file(QStringLiteral("Zalohy"))).lastModified();
    ScriptedDialogs script;
    QStringList shown;
    // The handler receives the real dialog in place of running it, reads its listing and returns
    // Rejected, so the hook returns an empty path with nothing chosen.
    script.answerExec([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        // Only Qt's own dialog has the treeView child and the translated columns read below.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // Detail view and show() make the tree and its file model list the folder; the first four
        // columns are name, size, kind and date.
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        auto* files = dialog->findChild<QFileSystemModel*>();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        EXPECT_TRUE(files && view);
        if (!files || !view)
            return int(QDialog::Rejected);
        // The model lists the folder in the background, parent folders first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 20000));
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            for (int column = 0; column < 4; ++column)
                shown << view->model()->index(row, column, root).data().toString();
        if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("file_dialog_%1.png").arg(QString::fromLatin1(GetParam().name))));
        return int(QDialog::Rejected);
    });
    const FileRequest request{nullptr, QStringLiteral("Vyberte soubor"), folder.path(), QStringLiteral("Zálohy (*.dat)")};
    // defaultHooks gives the real dialog functions; the case's kind picks which of the three runs.
    const Hooks real = defaultHooks();
    const QString chosen = GetParam().kind == FileDialogKind::Open   ? real.openFile(request)
                           : GetParam().kind == FileDialogKind::Save ? real.saveFile(request)
                                                                     : real.folder(request);
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_GE(shown.size(), 4);
    // A folder has no size, hence the empty second field; comparing std::strings lets gtest print
    // a mismatch as readable text.
    EXPECT_EQ(shown.mid(0, 4).join(QLatin1Char('|')).toStdString(),
              (QStringLiteral("Zalohy||Složka|") + czech::formatDateTime(modified)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileDialogLanguage,
                         ::testing::Values(FileDialogCase{"open", FileDialogKind::Open},
                                           FileDialogCase{"save", FileDialogKind::Save},
                                           FileDialogCase{"folder", FileDialogKind::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
