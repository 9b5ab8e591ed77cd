/*
 * Tests for the support notes window. Each test copies the shipped RTF notes into a temporary
 * folder and makes that folder the program folder through the override. The tests then check
 * several things: headings come out bold and large, the Czech text is decoded, the file is found
 * there and not in the current folder, a missing file is named, the text box follows the window
 * size, and the main program's call keeps to one window.
 */
#include "core/forms/frmPodpora.h"
#include "platform/ProgramFolder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The shipped notes are found from the test data folder that the build defines, one level up in
// the resources.
const QString kShippedNotes = QStringLiteral(REVIZE_TEST_DATA "/../resources/support/Podpora_MSDE.rtf");

class SupportNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes before the override is set, so the form never sees an empty program
        // folder; a failed copy stops the test here.
        ASSERT_TRUE(QFile::copy(kShippedNotes, program_.file(QStringLiteral("Podpora_MSDE.rtf"))));
        programfolder::setOverride(program_.path());
    }
    void TearDown() override
    {
        // The override is cleared and the current folder is reset, because one test moves into a
        // temporary folder that is deleted when the test ends.
        programfolder::setOverride(QString());
        QDir::setCurrent(QDir::tempPath());
    }
    TempFolder program_;
};

// Bold, larger blocks of the shipped notes: their headings.
QStringList headings(const QTextDocument* doc)
{
    QStringList found;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty())
            continue;
        // A block counts as a heading by the format of its first fragment: bold and at least 13
        // points.
        const QTextCharFormat f = b.begin().fragment().charFormat();
        if (f.fontWeight() == QFont::Bold && f.fontPointSize() >= 13)
            found << b.text();
    }
    return found;
}

TEST_F(SupportNotes, ShippedNotesShowHeadingsAndCzechText)
{
    frmPodpora form;
    form.setFileName(QStringLiteral("Podpora_MSDE.rtf"));
    const QTextDocument* doc = form.RichTextBox->document();
    const QStringList h = headings(doc);
    EXPECT_TRUE(h.contains(QStringLiteral("Databázi se nedaří připojit"))) << h.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("Nastavení v souboru Revize.ini")));
    EXPECT_TRUE(h.contains(QStringLiteral("Obnova dat ze zálohy")));
    const QString text = doc->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("ServerName=(local)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Databaze=data/revize.db")));
    EXPECT_TRUE(text.contains(QStringLiteral("Když připojení selže u vestavěné databáze")));
    EXPECT_TRUE(text.contains(QStringLiteral("ve sdílené složce není podporován")));
    EXPECT_TRUE(text.contains(QStringLiteral("Program žádnou kopii nepřepíše ani nesmaže")));
    EXPECT_TRUE(text.contains(QStringLiteral("\u201erevize\u201c")));
    // A leftover backslash-quote would be an RTF hex escape that was shown raw instead of decoded.
    EXPECT_FALSE(text.contains(QLatin1String("\\'")));
    EXPECT_FALSE(text.contains(QLatin1String("Arial")));   // the font table is not text

    // A screenshot is saved only when the variable names a file to save it to.
    if (!qEnvironmentVariableIsEmpty("REVIZE_SCREENSHOT")) {
        form.resize(700, 900);
        form.show();
        form.grab().save(qEnvironmentVariable("REVIZE_SCREENSHOT"));
    }
}

// The notes are opened from the program folder, not from the current folder, which is rarely the
// program folder.
TEST_F(SupportNotes, FileIsFoundInProgramFolderNotCurrentFolder)
{
    TempFolder elsewhere;
    QDir::setCurrent(elsewhere.path());
    frmPodpora form;
    form.setFileName(QStringLiteral("Podpora_MSDE.rtf"));
    EXPECT_TRUE(form.RichTextBox->toPlainText().contains(QStringLiteral("Obnova dat ze zálohy")));
}

TEST_F(SupportNotes, MissingFileSaysSo)
{
    frmPodpora form;
    form.setFileName(QStringLiteral("Pozadavky.rtf"));
    EXPECT_TRUE(form.RichTextBox->toPlainText().contains(QStringLiteral("Pozadavky.rtf")));
}

TEST_F(SupportNotes, BoxFollowsTheWindowSize)
{
    frmPodpora form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Podpora při problémech s MSDE"));
    for (const QSize size : {QSize(400, 300), QSize(800, 650), QSize(300, 200)}) {
        form.resize(size);
        form.show();
        const QSize outer = form.frameGeometry().size();
        // Integer division: 70 / 15 is 4 and 390 / 15 is 26. For a 400 by 300 frame, the box is
        // 396 by 274.
        EXPECT_EQ(form.RichTextBox->width(), outer.width() - 70 / 15);
        EXPECT_EQ(form.RichTextBox->height(), outer.height() - 390 / 15);
    }
}

TEST_F(SupportNotes, MainProgramWindowLoadsNotesByItself)
{
    frmPodpora* form = showSupportWindow(nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fileName(), QStringLiteral("Podpora_MSDE.rtf"));
    EXPECT_TRUE(form->RichTextBox->toPlainText().contains(QStringLiteral("Obnova dat ze zálohy")));
    // A second call returns the same form instead of opening another.
    EXPECT_EQ(showSupportWindow(nullptr), form);   // one instance
    form->close();
}

}  // namespace
