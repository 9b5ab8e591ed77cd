/*
 * Tests the archive window's text export by clicking its export button with scripted dialog
 * answers, and tests the two helpers behind it, archive::cleanedText and archive::exportPath. Each
 * TextExport test runs once per database engine through the ArchiveWindow fixture. The
 * ScriptedDialogs object hands out the chosen file name and then any later answer, in order, and
 * records what was asked and shown. Written files are compared byte for byte with a golden file,
 * or read back by Python's csv reader in code page 1250, so separators, quotes and line breaks are
 * judged as a standard reader sees them.
 */
#include "ArchiveWindowFixture.h"

#include "archive/ArchiveExport.h"
#include "database/engine/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <sqlite3.h>

namespace {

// An absent or unreadable file yields the bytes "<missing>", so a comparison fails with a visible
// value rather than matching an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The records of a ";" file as Python's csv module reads it from code page 1250.
QList<QStringList> csvRecords(const QString& path)
{
    // Runs the interpreter named by the REVIZE_PYTHON3 definition, with the file path as its only
    // argument. The script prints all records as one JSON array of string arrays.
    QProcess python;
    python.start(QStringLiteral(REVIZE_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,json\n"
                                 "with open(sys.argv[1], encoding='cp1250', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
                  path});
    // Waits at most 30 s. Empty output fails the expectation below and shows what the script wrote
    // to stderr.
    python.waitForFinished(30000);
    QList<QStringList> out;
    const QByteArray json = python.readAllStandardOutput();
    EXPECT_FALSE(json.isEmpty()) << python.readAllStandardError().toStdString();
    // Output that is not a JSON array gives an empty list, which the callers' size assertions then
    // reject.
    QJsonDocument doc = QJsonDocument::fromJson(json);
    for (const QJsonValue& record : doc.array()) {
        QStringList fields;
        for (const QJsonValue& f : record.toArray())
            fields << f.toString();
        out << fields;
    }
    return out;
}

class TextExport : public ArchiveWindow {
protected:
    // Path of the file called name inside the test's temporary folder.
    QString target(const char* name) const { return folder.file(QString::fromLatin1(name)); }
};

TEST_P(TextExport, WritesTheHeaderAndTheSelectedRowsInCodePage1250)
{
    execute(QStringLiteral("DELETE FROM revize_archiv"));
    // A null value and an empty string sit beside the name, so the golden file fixes how each of
    // them is written.
    const qint32 row = addArchiveRow({{QStringLiteral("lblNazevTNS"), QStringLiteral("Vzdušník Ω")},
                                      {QStringLiteral("lblTNSMaxZkusPretlak"), QVariant()},
                                      {QStringLiteral("lblDatumKontrolyTM"), QString()}});
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, {row});
    ScriptedDialogs dialogs;
    // The answer has no extension, yet export.txt is what gets checked, so the export must add
    // ".txt".
    dialogs.answer(target("export"));
    w->cmdExportExcel()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // When REVIZE_SHOTS names a folder, the written file is copied there for inspection. This does
    // not affect the outcome.
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    if (!shots.isEmpty())
        QFile::copy(target("export.txt"), shots + QStringLiteral("/export.txt"));
    const QByteArray golden = bytesOf(QStringLiteral(REVIZE_TEST_DATA "/archive/golden/text_export.txt"));
    EXPECT_EQ(bytesOf(target("export.txt")), golden);
    // After the export, the current row is the exported row.
    EXPECT_EQ(currentId(w), row);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(TextExport, ASeparatorOrLineBreaksInAValueStayInsideOneRecord)
{
    execute(QStringLiteral("DELETE FROM revize_archiv"));
    // The name holds a separator and quotes, the accessories and the condition hold CR LF pairs,
    // and the note holds a lone LF and a lone CR.
    const qint32 row = addArchiveRow({{QStringLiteral("lblNazevTNS"), QStringLiteral("Kotel; \"starý\"")},
                   {QStringLiteral("lblPrislusenstvi"), QStringLiteral("\r\nŽebřík, ocelový\r\nPlošina, hliníková")},
                   {QStringLiteral("lblZjistenyStav"), QStringLiteral("\r\n 1) a;b\r\n 2) c")},
                   {QStringLiteral("lblPoznamka"), QStringLiteral("x\ny\rz")}});
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, {row});
    ScriptedDialogs dialogs;
    dialogs.answer(target("export.txt"));
    w->cmdExportExcel()->click();
    const QList<QStringList> records = csvRecords(target("export.txt"));
    // Only the header and one data record: a line break left unquoted would split the record and
    // raise this count.
    ASSERT_EQ(records.size(), 2);
    // The header has 58 captions but ends with ";", so the reader sees a 59th, empty field. Data
    // records have 58 fields.
    ASSERT_EQ(records[0].size(), 59);   // the header ends with ";"
    EXPECT_EQ(records[0][58], QString());
    ASSERT_EQ(records[1].size(), 58);
    EXPECT_EQ(records[1][3], QStringLiteral("Kotel; \"starý\""));
    // The accessories keep their CR LF pairs intact, so this field is quoted rather than cleaned.
    EXPECT_EQ(records[1][49], QStringLiteral("\r\nŽebřík, ocelový\r\nPlošina, hliníková"));
    // The condition is cleaned: "\r\n 1) a;b\r\n 2) c" turns each CR into a blank and drops each
    // LF, giving " " + " 1) a;b" + " " + " 2) c".
    EXPECT_EQ(records[1][47], QStringLiteral("  1) a;b  2) c"));
    // "x\ny\rz": the LF goes and the CR becomes a blank, giving "xy z".
    EXPECT_EQ(records[1][51], QStringLiteral("xy z"));
    EXPECT_EQ(records[1][57], QStringLiteral("TNSUmisteni ř"));
}

// A value as stored and the text cleanedText must return for it.
struct CleaningCase {
    const char* stored;
    const char* cleaned;
};

TEST(TextCleaning, CarriageReturnsBecomeBlanksAndLineFeedsGo)
{
    // Traced: "\n\r" keeps only the CR's blank; "\r\nx" becomes " x"; empty stays empty; "a;b" is
    // left alone, so cleaning does not quote or strip separators.
    const CleaningCase cases[] = {
        {"a\r\nb", "a b"}, {"a\nb", "ab"}, {"a\rb", "a b"}, {"\r\nx", " x"}, {"\n\r", " "}, {"", ""}, {"a;b", "a;b"},
    };
    for (const CleaningCase& k : cases)
        EXPECT_EQ(archive::cleanedText(QString::fromLatin1(k.stored)), QString::fromLatin1(k.cleaned)) << k.stored;
}

struct NameCase {
    const char* chosen;
    const char* path;
};

TEST(ExportName, TheExtensionIsAddedUnlessTheNameEndsExactlyInIt)
{
    // The extension is added unless the name already ends in it with the same case: "data.TXT"
    // becomes "data.TXT.txt". ".txt" alone counts as ending in it, and an empty name stays empty.
    const NameCase cases[] = {{"data", "data.txt"},         {"data.txt", "data.txt"}, {"data.TXT", "data.TXT.txt"},
                              {"data.csv", "data.csv.txt"}, {".txt", ".txt"},         {"", ""}};
    for (const NameCase& k : cases)
        EXPECT_EQ(archive::exportPath(QString::fromLatin1(k.chosen), QStringLiteral(".txt")), QString::fromLatin1(k.path))
            << k.chosen;
    // ".xls" is not a match for ".xlsx", because only the whole extension counts.
    EXPECT_EQ(archive::exportPath(QStringLiteral("sešit.xls"), QStringLiteral(".xlsx")), QStringLiteral("sešit.xls.xlsx"));
}

TEST_P(TextExport, NothingSelectedGivesTheHeaderOnly)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    w->grdSeznam()->view()->clearSelection();
    ScriptedDialogs dialogs;
    // The name has a non-ASCII character and no extension; the file read back below is
    // prázdný.txt.
    dialogs.answer(target("prázdný"));
    w->cmdExportExcel()->click();
    const QByteArray text = bytesOf(target("prázdný.txt"));
    // Exactly one CR LF: the header line is ended and no data line follows it.
    EXPECT_EQ(text.count("\r\n"), 1);
    // Compared as raw bytes, so the first caption must be written in the single-byte code page,
    // not UTF-8.
    EXPECT_TRUE(text.startsWith(QByteArray("\xc8\xedslo revize;Druh revize;")));
}

TEST_P(TextExport, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    QFile old(target("export.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stary obsah\r\n");
    old.close();
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    {
        ScriptedDialogs dialogs;
        dialogs.answer(target("export.txt"));
        // The second answer, No, goes to the question about replacing the file.
        dialogs.answer(dialogs::vbNo);
        w->cmdExportExcel()->click();
        // Two prompts: the file dialog, then the replace question.
        ASSERT_EQ(dialogs.asked().size(), 2);
        // The question names the file without its folder.
        EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("Soubor export.txt již existuje. Chcete jej nahradit?"));
        EXPECT_EQ(dialogs.asked()[1].style, dialogs::vbYesNo + dialogs::vbQuestion);
        // Answering No leaves the old content untouched.
        EXPECT_EQ(bytesOf(target("export.txt")), QByteArray("stary obsah\r\n"));
    }
    ScriptedDialogs dialogs;
    // This time the name has no extension. The replace question is still asked, so the existence
    // check uses the name after ".txt" is added.
    dialogs.answer(target("export"));
    dialogs.answer(dialogs::vbYes);
    w->cmdExportExcel()->click();
    EXPECT_TRUE(bytesOf(target("export.txt")).startsWith("\xc8\xedslo revize;"));
    EXPECT_FALSE(bytesOf(target("export.txt")).contains("stary obsah"));
}

TEST_P(TextExport, ACancelledDialogWritesNothing)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    ScriptedDialogs dialogs;
    // An empty answer stands for a cancelled file dialog.
    dialogs.answer(QString());
    w->cmdExportExcel()->click();
    // Nothing beyond the file dialog is asked or shown after a cancel.
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
}

TEST_P(TextExport, RowsFollowTheGridsOrderAndAGoneRowIsSkippedAndCounted)
{
    // The default descending print-date sort shows b, a, c.
    frmTiskRevizniZpravyzArchivu* w = openWindow();   // b, a, c
    select(w, {b, a, c});
    // a is deleted after it was selected, so the grid still marks it but the table no longer holds
    // it.
    execute(QStringLiteral("DELETE FROM revize_archiv WHERE id = ?"), {a});
    ScriptedDialogs dialogs;
    dialogs.answer(target("export.txt"));
    // OK answers the message that reports the skipped row.
    dialogs.answer(dialogs::vbOK);
    w->cmdExportExcel()->click();
    const QList<QStringList> records = csvRecords(target("export.txt"));
    // Header plus b and c, with a left out.
    ASSERT_EQ(records.size(), 3);
    // The first field shows b then c, in the grid's order rather than the order of ids.
    EXPECT_EQ(records[1][0], QStringLiteral("10"));
    EXPECT_EQ(records[2][0], QStringLiteral("2"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("nebyly vyexportovány: 1.")));
    // The current row ends on the last row written, c.
    EXPECT_EQ(currentId(w), c);
    // The selection is kept as it was, still including the deleted a.
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, a, c}));
}

TEST_P(TextExport, AFileThatCannotBeWrittenIsToldAndLogged)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    ScriptedDialogs dialogs;
    // The folder "chybí" does not exist, so the file cannot be created.
    dialogs.answer(target("chybí/export.txt"));
    dialogs.answer(dialogs::vbOK);
    w->cmdExportExcel()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Export se nezdařil: ")));
    // The error log names the handler in which the failure arose.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmTiskRevizniZpravyzArchivu.cmdExportExcel_Click()")));
    EXPECT_FALSE(QFile::exists(target("chybí/export.txt")));
}

// More marked rows than a connection takes bound values are all written: with each row a bound
// value of its batch, the export fails past the connection's limit.
TEST_P(TextExport, MoreMarkedRowsThanBoundValuesAreAllWritten)
{
    execute(QStringLiteral("DELETE FROM revize_archiv"));
    QList<qint32> rows;
    for (int i = 0; i < 30; ++i)
        rows << addArchiveRow({{QStringLiteral("lblNazevTNS"), QStringLiteral("Vzdušník %1").arg(i)}});
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, rows);
    sqlite3* handle = dbengine::sqliteHandle(DE1().connection());
    // On SQLite only, lowers the connection's bound-value limit to 12 and keeps the previous
    // limit, which sqlite3_limit returns. Thirty selected rows exceed it, so the rows must be
    // fetched in batches. On the other engine handle is null and nothing changes.
    const int limit = handle ? sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, 12) : 0;
    ScriptedDialogs dialogs;
    dialogs.answer(target("export.txt"));
    w->cmdExportExcel()->click();
    // Restored before any assertion can end the test, so later tests get the normal limit.
    if (handle)
        sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, limit);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    const QList<QStringList> records = csvRecords(target("export.txt"));
    // 31 = the header plus 30 data records.
    ASSERT_EQ(records.size(), 31);
    QStringList names;
    // Collects the fields that hold one of the seeded names from every data record. 30 hits means
    // each row was written.
    for (const QStringList& record : records.mid(1))
        names << record.filter(QStringLiteral("Vzdušník "));
    EXPECT_EQ(names.size(), 30);
}

// Runs every TextExport test once per engine from bothEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, TextExport, bothEngines(), engineTestName);

}  // namespace
