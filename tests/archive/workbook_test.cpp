/*
 * Exports rows of the revision archive into an .xlsx workbook through the archive window's
 * Command1 button. It checks the result by reading the file back with openpyxl in a Python child
 * process and through the program's own reader archive::readOwnWorkbook. Each export gives
 * ScriptedDialogs a queue of answers: first the path for the file dialog, then the buttons for any
 * message boxes, so the count and order of the questions is part of what is checked. The window
 * tests run once per database engine. The crafted-workbook cases use SQLite only, call
 * archive::writeWorkbookExport directly and alter one zip entry with Python before the reader sees
 * it.
 */
#include "ArchiveWindowFixture.h"

#include "archive/ArchiveRows.h"
#include "archive/ArchiveWorkbook.h"
#include "platform/RuntimeError.h"
#include "platform/report/ReportData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>

namespace {

// The question shown when the chosen workbook already exists, with %1 filled by the file name; a
// test compares the second text a click asks against it.
const QString kAppend = QStringLiteral("Sešit %1 již existuje. Chcete do něj připsat vybrané řádky?");

// Reads a whole file for byte-for-byte before/after comparisons; an unreadable or absent file
// gives the "<missing>" marker, so it never compares equal to an empty file that exists.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the interpreter named by REVIZE_PYTHON3 with the script passed through -c, so the extra
// args arrive as sys.argv[1:]. It waits at most 60 s; a nonzero exit code is reported as a test
// failure with the script's stderr, but whatever was printed is still returned.
QByteArray runPython(const QString& script, const QStringList& args)
{
    QProcess python;
    python.start(QStringLiteral(REVIZE_PYTHON3), QStringList{QStringLiteral("-c"), script} + args);
    python.waitForFinished(60000);
    const QByteArray err = python.readAllStandardError();
    EXPECT_EQ(python.exitCode(), 0) << err.toStdString();
    return python.readAllStandardOutput();
}

// The workbook as openpyxl reads it: its sheet names and the cells of "Revize", each a
// {"s": text}, {"n": number}, {"d": "yyyy-mm-dd"} or null.
QJsonObject readBack(const QString& path)
{
    // Dates are tested before numbers because openpyxl hands back date cells as datetime objects;
    // any value that is neither None, a date nor a number is kept as text. The sheet list is
    // printed even when there is no Revize sheet, and such a workbook reads back with no rows.
    const QString script = QStringLiteral(
        "import openpyxl,sys,json,datetime\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "rows = []\n"
        "if 'Revize' in wb.sheetnames:\n"
        "    for row in wb['Revize'].iter_rows(values_only=True):\n"
        "        cells = []\n"
        "        for v in row:\n"
        "            if v is None: cells.append(None)\n"
        "            elif isinstance(v, datetime.datetime): cells.append({'d': v.strftime('%Y-%m-%d')})\n"
        "            elif isinstance(v, (int, float)): cells.append({'n': v})\n"
        "            else: cells.append({'s': v})\n"
        "        rows.append(cells)\n"
        "print(json.dumps({'sheets': wb.sheetnames, 'rows': rows}))\n");
    // Output that is not valid JSON yields an empty object, so every cell lookup below comes back
    // undefined and the comparisons fail instead of crashing.
    return QJsonDocument::fromJson(runPython(script, {path})).object();
}

// Row 0 is the header row and row 1 the first exported row. A row or column past the end gives an
// undefined QJsonValue, whose isNull() is false, so a null check passes only for a cell that
// openpyxl really reported as empty.
QJsonValue cell(const QJsonObject& book, int row, int column)
{
    return book[QStringLiteral("rows")].toArray()[row].toArray()[column];
}

// The expected forms of a cell, matching the tags readBack's script writes for text, numbers and
// dates.
QJsonValue text(const QString& s) { return QJsonObject{{QStringLiteral("s"), s}}; }
QJsonValue number(double n) { return QJsonObject{{QStringLiteral("n"), n}}; }
QJsonValue date(const char* iso) { return QJsonObject{{QStringLiteral("d"), QString::fromLatin1(iso)}}; }

// Parameterized over the database engine (see the instantiation at the end); folder is the
// fixture's temporary folder, where the workbooks land.
class WorkbookExport : public ArchiveWindow {
protected:
    QString target(const char* name) const { return folder.file(QString::fromUtf8(name)); }

    // Exports the rows of these ids (all rows when empty) into the named workbook.
    QStringList exportRows(const QList<qint32>& ids, const char* name, QList<int> answers = {})
    {
        // Reuses a window that an earlier export in the same test left open, so successive exports
        // share one window; a new one is opened only on the first call.
        frmTiskRevizniZpravyzArchivu* w = frmTiskRevizniZpravyzArchivu::instance();
        if (!w)
            w = openWindow();
        select(w, ids);
        ScriptedDialogs dialogs;
        // The file dialog asks first; a name given without an extension, such as "sešit", is saved
        // as sešit.xlsx, as the checks that read target("sešit.xlsx") show.
        dialogs.answer(target(name));
        // Further answers go to message boxes in the order they appear, e.g. vbNo or vbYes for the
        // append question.
        for (int a : answers)
            dialogs.answer(a);
        w->Command1()->click();
        // Every queued answer must be used up; one left over means that a question the caller
        // expected was never asked.
        EXPECT_EQ(dialogs.remaining(), 0);
        // Returns the texts of everything asked, the file dialog first, so callers can count the
        // questions and check the second one.
        QStringList asked;
        for (const auto& a : dialogs.asked())
            asked << a.text;
        return asked;
    }
};

TEST_P(WorkbookExport, WritesTableRevizeWithItsColumnsAndTypedCells)
{
    // A first line of 254 characters followed by CR LF: column 48, the first piece of
    // lblDoporuceni, is expected to hold those 254 characters and a space, and the second line
    // starts column 65.
    const QString longFirstLine = QString(254, QLatin1Char('x'));
    const qint32 row = addArchiveRow({{QStringLiteral("lblTNSObjem"), QStringLiteral("500")},
                                      {QStringLiteral("lblMMTridaPresnosti"), QStringLiteral("1,6")},
                                      {QStringLiteral("lblMMPrumPouzdra"), QStringLiteral(" 100")},
                                      {QStringLiteral("lblRevizeDne"), QStringLiteral("5.3.2026")},
                                      {QStringLiteral("lblDatumKontrolyMM"), QStringLiteral("1.3.2026")},
                                      {QStringLiteral("lblDatumKontrolyTM"), QString()},
                                      {QStringLiteral("lblDatumKontrolyPV"), QVariant()},
                                      {QStringLiteral("lblTNSRokVyr"), QStringLiteral("1998")},
                                      {QStringLiteral("BezpVystroj"), QStringLiteral("0000000")},
                                      {QStringLiteral("lblPrislusenstvi"), QStringLiteral("\r\nŽebřík, ocelový")},
                                      {QStringLiteral("lblZjistenyStav"), QString(300, QLatin1Char('z'))},
                                      {QStringLiteral("lblDoporuceni"), longFirstLine + QStringLiteral("\r\ndruhý řádek")},
                                      {QStringLiteral("lblVyjadreni"), QString(3000, QLatin1Char('v'))},
                                      {QStringLiteral("lblPoznamka"), QVariant()}});
    // Only the file dialog is asked: no cell of this row is left empty for being too long or out
    // of range, so no message follows.
    EXPECT_EQ(exportRows({row}, "sešit").size(), 1);   // the file dialog only
    const QJsonObject book = readBack(target("sešit.xlsx"));
    // Exactly one sheet, named Revize, and two rows: the header and the one selected archive row.
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Revize")});
    ASSERT_EQ(book[QStringLiteral("rows")].toArray().size(), 2);
    const QStringList columns = archive::workbookColumns();
    // The header row must hold all 72 column names in workbookColumns order; the two names spelled
    // out below pin texts that must stay exactly as they are.
    ASSERT_EQ(columns.size(), 72);
    for (int c = 0; c < 72; ++c)
        EXPECT_EQ(cell(book, 0, c), text(columns[c])) << c;
    EXPECT_EQ(columns[4], QStringLiteral("Výrobní_čílso_TNS"));
    EXPECT_EQ(columns[55], QStringLiteral("Hladinoměr_Datumkontroly"));
    // Column 0 holds the row's number as the fixture's addArchiveRow stores it.
    EXPECT_EQ(cell(book, 1, 0), text(QStringLiteral("R-17")));
    // "5.3.2026" is day.month.year, so it becomes the date 2026-03-05, written both in column 2
    // and again in column 36.
    EXPECT_EQ(cell(book, 1, 2), date("2026-03-05"));
    EXPECT_EQ(cell(book, 1, 36), date("2026-03-05"));
    // The year of manufacture stays text, while lblTNSObjem "500", lblMMTridaPresnosti "1,6" with
    // a decimal comma and lblMMPrumPouzdra " 100" with a leading space all become numbers.
    EXPECT_EQ(cell(book, 1, 5), text(QStringLiteral("1998")));
    EXPECT_EQ(cell(book, 1, 6), number(500));
    EXPECT_EQ(cell(book, 1, 13), number(1.6));
    EXPECT_EQ(cell(book, 1, 15), number(100));
    // Line breaks kept; the file format writes a CR as "_x000D_", which openpyxl leaves as it is.
    EXPECT_EQ(cell(book, 1, 49), text(QStringLiteral("_x000D_\nŽebřík, ocelový")));
    // The program's own reader undoes the _x000D_ escape and gives back the original CR LF; its
    // rows leave out the header, so value(0) is the exported row.
    const auto own = archive::readOwnWorkbook(target("sešit.xlsx"));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->value(0).value(49).toString(), QStringLiteral("\r\nŽebřík, ocelový"));
    // lblDatumKontrolyMM becomes a date in column 52, while an empty string (TM, column 53) and a
    // null value (PV, column 54) both leave the cell empty.
    EXPECT_EQ(cell(book, 1, 52), date("2026-03-01"));
    EXPECT_TRUE(cell(book, 1, 53).isNull());
    EXPECT_TRUE(cell(book, 1, 54).isNull());
    // Seven zeros stay text, so the leading zeros survive.
    EXPECT_EQ(cell(book, 1, 56), text(QStringLiteral("0000000")));
    // The 300-character lblZjistenyStav is split: its first 255 characters go into column 47 and
    // the remaining 45 into column 58 (255 + 45 = 300), and the pieces in columns 59 to 64 stay
    // empty.
    EXPECT_EQ(cell(book, 1, 47), text(QString(255, QLatin1Char('z'))));
    EXPECT_EQ(cell(book, 1, 58), text(QString(45, QLatin1Char('z'))));
    for (int c = 59; c <= 64; ++c)
        EXPECT_TRUE(cell(book, 1, c).isNull()) << c;
    // The second line of lblDoporuceni begins its own piece in column 65 instead of continuing the
    // first piece.
    EXPECT_EQ(cell(book, 1, 48), text(longFirstLine + QLatin1Char(' ')));
    EXPECT_EQ(cell(book, 1, 65), text(QStringLiteral("druhý řádek")));
    // The 3000-character lblVyjadreni goes whole into column 50, unlike the split texts, and a
    // null lblPoznamka leaves column 51 empty.
    EXPECT_EQ(cell(book, 1, 50), text(QString(3000, QLatin1Char('v'))));
    EXPECT_TRUE(cell(book, 1, 51).isNull());
    // The export must log no error.
    EXPECT_EQ(errorLog(), QString());
    // When REVIZE_SHOTS names a folder, the written workbook is copied there for inspection;
    // nothing about the copy is checked.
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    if (!shots.isEmpty())
        QFile::copy(target("sešit.xlsx"), shots + QStringLiteral("/workbook.xlsx"));
}

TEST(WorkbookPieces, EightPiecesKeepTheFirst2040Characters)
{
    // The stored text cycles from a to z 5000 times, more than all eight pieces hold: column 48
    // and columns 65 to 71 take 255 characters each, 8 × 255 = 2040, and the rest is dropped.
    QString stored;
    for (int i = 0; i < 5000; ++i)
        stored += QChar(QLatin1Char('a' + i % 26));
    // Only three columns exist in this table; workbookCells reads them by name and leaves every
    // other cell empty.
    const QStringList columns{QStringLiteral("lblDoporuceni"), QStringLiteral("lblMMPrumPouzdra"), QStringLiteral("lblTNSObjem")};
    // Row 0 holds usable values. Row 1 holds an empty string, a number below the range and a text
    // that is no number. Row 2 holds a null text, a value exactly half-way between two whole
    // numbers, and "inf".
    const QList<QVariantList> values{{stored, QStringLiteral("32767,4"), QStringLiteral("1 0 0")},
                                     {QString(), QStringLiteral("-32768,6"), QStringLiteral("abc")},
                                     {QVariant(), QStringLiteral("2,5"), QStringLiteral("inf")}};
    const archive::ArchiveRows rows(std::make_shared<report::TableData>(columns, values));
    // emptied is passed by reference and accumulates across calls, counting the cells left empty
    // because their value could not be held.
    int emptied = 0;
    const QVariantList first = archive::workbookCells(rows, 0, emptied);
    QString joined = first[48].toString();
    for (int c = 65; c <= 71; ++c)
        joined += first[c].toString();
    EXPECT_EQ(joined, stored.left(2040));
    // "32767,4" rounds to 32767, and "1 0 0" reads as 100 once its spaces are dropped.
    EXPECT_EQ(first[15], QVariant(32767.0));
    EXPECT_EQ(first[6], QVariant(100.0));
    const QVariantList second = archive::workbookCells(rows, 1, emptied);
    // An empty stored string stays an empty string, while a null (third row) gives an invalid
    // QVariant, that is an empty cell.
    EXPECT_EQ(second[48], QVariant(QString()));
    EXPECT_FALSE(second[15].isValid());
    EXPECT_FALSE(second[6].isValid());
    // After the first two rows emptied stands at 1.
    EXPECT_EQ(emptied, 1);
    const QVariantList third = archive::workbookCells(rows, 2, emptied);
    EXPECT_FALSE(third[48].isValid());
    EXPECT_EQ(third[15], QVariant(2.0));   // halves to even
    // "inf" is not taken as a number.
    EXPECT_FALSE(third[6].isValid());
}

TEST_P(WorkbookExport, ValuesTheCellsCannotHoldAreLeftEmptyAndCounted)
{
    // 40000 is out of range for lblMMPrumPouzdra and 40000 characters are more than the cell
    // takes, so both cells stay empty and the message counts 2.
    const qint32 row = addArchiveRow({{QStringLiteral("lblMMPrumPouzdra"), QStringLiteral("40000")},
                                      {QStringLiteral("lblPrislusenstvi"), QString(40000, QLatin1Char('p'))}});
    ScriptedDialogs dialogs;
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, {row});
    dialogs.answer(target("sešit.xlsx"));
    // The one message box, which reports the emptied cells, is answered with OK.
    dialogs.answer(dialogs::vbOK);
    w->Command1()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("zůstaly prázdné: 2."))) << dialogs.messages()[0].toStdString();
    const QJsonObject book = readBack(target("sešit.xlsx"));
    EXPECT_TRUE(cell(book, 1, 15).isNull());
    EXPECT_TRUE(cell(book, 1, 49).isNull());
    // The row is still written: other cells, such as column 1, keep their values.
    EXPECT_EQ(cell(book, 1, 1), text(QStringLiteral("Výchozí revize")));
}

TEST_P(WorkbookExport, ASecondExportAppendsWhenTheUserSaysSo)
{
    // a, b and c are archive rows the fixture provides; the first export creates the workbook with
    // a alone.
    exportRows({a}, "sešit.xlsx");
    const QByteArray once = bytesOf(target("sešit.xlsx"));
    // With vbNo to the append question, two things were asked (the file dialog and the question)
    // and the file keeps its exact bytes.
    const QStringList refused = exportRows({b}, "sešit.xlsx", {dialogs::vbNo});
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[1], kAppend.arg(QStringLiteral("sešit.xlsx")));
    EXPECT_EQ(bytesOf(target("sešit.xlsx")), once);
    // The name without an extension reaches the same file; vbYes appends b and c after a, giving
    // the header plus three rows.
    exportRows({b, c}, "sešit", {dialogs::vbYes});
    const QJsonObject book = readBack(target("sešit.xlsx"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 4);
    // Column 0 of the three rows, in the order a, b, c.
    EXPECT_EQ(cell(book, 1, 0), text(QStringLiteral("9")));
    EXPECT_EQ(cell(book, 2, 0), text(QStringLiteral("10")));
    EXPECT_EQ(cell(book, 3, 0), text(QStringLiteral("2")));
    EXPECT_EQ(cell(book, 1, 2), date("2026-03-05"));   // still a date when written again
    EXPECT_EQ(cell(book, 1, 6), number(500));
    // Afterwards the window's current row is c, the last one exported.
    EXPECT_EQ(currentId(frmTiskRevizniZpravyzArchivu::instance()), c);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(WorkbookExport, TheWorkbookGetsTheRightsOfANewFileOrOfTheOneItReplaces)
{
    // An empty file the test creates shows the permissions a new file gets in this folder, and a
    // newly written workbook must match them.
    QFile plain(target("obyčejný.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    exportRows({a}, "sešit.xlsx");
    EXPECT_EQ(QFileInfo(target("sešit.xlsx")).permissions(), QFileInfo(target("obyčejný.txt")).permissions());
    // Read and write for owner, user and group plus read for others; after an append, the replaced
    // workbook must carry these same bits.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(target("sešit.xlsx"), shared));
    exportRows({b}, "sešit.xlsx", {dialogs::vbYes});
    EXPECT_EQ(QFileInfo(target("sešit.xlsx")).permissions(), shared);
    // The header plus a and b.
    EXPECT_EQ(readBack(target("sešit.xlsx"))[QStringLiteral("rows")].toArray().size(), 3);
}

TEST_P(WorkbookExport, AWorkbookNotOursOrChangedSinceIsRefusedAndLeftAlone)
{
    exportRows({a}, "náš.xlsx");
    // From náš.xlsx the script writes three variants: one with an extra sheet named Jiný, one
    // merely loaded and saved again by openpyxl, and a fresh workbook with a Revize sheet and one
    // cell. náš.xlsx itself is only read.
    runPython(QStringLiteral("import openpyxl,sys\n"
                             "wb = openpyxl.load_workbook(sys.argv[1]); wb.create_sheet('Jiný'); wb.save(sys.argv[2])\n"
                             "wb = openpyxl.load_workbook(sys.argv[1]); wb.save(sys.argv[3])\n"
                             "wb = openpyxl.Workbook(); wb.active.title = 'Revize'; wb.active['A1'] = 'x'; wb.save(sys.argv[4])\n"),
              {target("náš.xlsx"), target("s listem.xlsx"), target("uložený.xlsx"), target("cizí.xlsx")});
    // A file with an .xlsx name that is not a zip archive at all.
    QFile text(target("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("není sešit");
    text.close();
    for (const char* name : {"s listem.xlsx", "uložený.xlsx", "cizí.xlsx", "text.xlsx"}) {
        const QByteArray before = bytesOf(target(name));
        ScriptedDialogs dialogs;
        // For each file, the answers are the path, yes to the append question, and OK to the
        // refusal that follows.
        dialogs.answer(target(name));
        dialogs.answer(dialogs::vbYes);
        dialogs.answer(dialogs::vbOK);
        // The window opened by the first export is still open, so instance() finds it.
        frmTiskRevizniZpravyzArchivu::instance()->Command1()->click();
        // Two messages, the append question and the refusal, and the file's bytes must stay
        // untouched.
        ASSERT_EQ(dialogs.messages().size(), 2) << name;
        EXPECT_TRUE(dialogs.messages()[1].contains(QStringLiteral("nelze do něj připsat"))) << name;
        EXPECT_EQ(bytesOf(target(name)), before) << name;
    }
    // The original, only read by the script, is still recognised as the program's own workbook.
    EXPECT_TRUE(archive::readOwnWorkbook(target("náš.xlsx")).has_value());
}

TEST_P(WorkbookExport, AFailedWriteLeavesTheOldWorkbookWhole)
{
    exportRows({a}, "sešit.xlsx");
    const QByteArray before = bytesOf(target("sešit.xlsx"));
    // With write rights taken away the replacement must fail; the answers are the path, yes to
    // appending, and OK to the error message.
    QFile::setPermissions(target("sešit.xlsx"), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    ScriptedDialogs dialogs;
    dialogs.answer(target("sešit.xlsx"));
    dialogs.answer(dialogs::vbYes);
    dialogs.answer(dialogs::vbOK);
    frmTiskRevizniZpravyzArchivu::instance()->Command1()->click();
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[1].startsWith(QStringLiteral("Export se nezdařil: ")));
    EXPECT_EQ(bytesOf(target("sešit.xlsx")), before);
    // The failure is recorded in the error log under the click handler's name.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmTiskRevizniZpravyzArchivu.Command1_Click()")));
    // No hidden scratch file named .revize-* may be left in the folder after the failed write.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral(".revize-*")}, QDir::Hidden | QDir::Files).size(), 0);
}

TEST_P(WorkbookExport, NothingSelectedGivesTheHeaderOnlyAndACancelWritesNothing)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    {
        ScriptedDialogs dialogs;
        // An empty path stands for Cancel in the file dialog, and no .xlsx may appear. The braces
        // end this ScriptedDialogs before the next one is made.
        dialogs.answer(QString());
        w->Command1()->click();
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    }
    // With no row selected the export still writes a workbook, holding the header row only.
    w->grdSeznam()->view()->clearSelection();
    ScriptedDialogs dialogs;
    dialogs.answer(target("prázdný"));
    w->Command1()->click();
    const QJsonObject book = readBack(target("prázdný.xlsx"));
    EXPECT_EQ(book[QStringLiteral("rows")].toArray().size(), 1);
}

// A text that reads like the file format's escapes is appended to, and read back, as typed.
TEST_P(WorkbookExport, TextsLikeEscapesRoundTripAndTheWorkbookTakesMoreRows)
{
    // Texts built like the _xHHHH_ escapes the file format uses must come back exactly as typed.
    const QString lookalike = QStringLiteral("_x0041_ _x000D_ _x005F_ _x00_ __x0042__");
    // Puts the text into lblNazevTNS, column 3, of row a.
    execute(QStringLiteral("UPDATE revize_archiv SET lblNazevTNS = ? WHERE id = ?"), {lookalike, a});
    exportRows({a}, "sešit.xlsx");
    const auto first = archive::readOwnWorkbook(target("sešit.xlsx"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->value(0).value(3).toString(), lookalike);
    // Appending to a workbook that holds such a text must not be refused as a workbook that is not
    // the program's own.
    const QStringList asked = exportRows({b}, "sešit.xlsx", {dialogs::vbYes});
    EXPECT_FALSE(asked.join(QLatin1Char('\n')).contains(QStringLiteral("nelze do něj připsat"))) << asked.join(QLatin1Char('\n')).toStdString();
    const auto both = archive::readOwnWorkbook(target("sešit.xlsx"));
    ASSERT_TRUE(both.has_value());
    // Both rows are there, and the first still holds the text unchanged after the rewrite.
    ASSERT_EQ(both->size(), 2);
    EXPECT_EQ(both->value(0).value(3).toString(), lookalike);
}

// An append through a link writes the linked workbook instead of replacing the link with a new
// file.
TEST_P(WorkbookExport, AppendingThroughALinkWritesTheLinkedWorkbook)
{
    exportRows({a}, "cíl.xlsx");
    // odkaz.xlsx is a symbolic link to cíl.xlsx.
    ASSERT_TRUE(QFile::link(target("cíl.xlsx"), target("odkaz.xlsx")));
    exportRows({b}, "odkaz.xlsx", {dialogs::vbYes});
    // The link stays a link, and cíl.xlsx receives the appended row: 2 rows without the header.
    EXPECT_TRUE(QFileInfo(target("odkaz.xlsx")).isSymLink());
    const auto rows = archive::readOwnWorkbook(target("cíl.xlsx"));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2);

    // A link to nikde.xlsx, which does not exist; no append question can come, so the second text
    // asked is the error message, answered with OK.
    ASSERT_TRUE(QFile::link(target("nikde.xlsx"), target("prázdný odkaz.xlsx")));
    const QStringList asked = exportRows({a}, "prázdný odkaz.xlsx", {dialogs::vbOK});
    EXPECT_EQ(asked.value(1), QStringLiteral("Export se nezdařil: Sešit prázdný odkaz.xlsx je odkaz na soubor, "
                                             "který neexistuje. Zvolte jiný název."));
    EXPECT_TRUE(QFileInfo(target("prázdný odkaz.xlsx")).isSymLink());
    // The export neither replaces the dangling link nor creates the file it points at.
    EXPECT_FALSE(QFileInfo::exists(target("nikde.xlsx")));
}

// Each WorkbookExport test runs once per engine from bothEngines(), named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, WorkbookExport, bothEngines(), engineTestName);

// ---- a crafted workbook under our entry names ----

struct CraftCase {
    const char* name;
    const char* entry;   // the entry changed: "sheet" or "custom"
    const char* from;    // a regular expression, its first match replaced
    const char* to;
    bool ours;           // still a workbook of our own
};

// Only the workbook file is under test, so one engine, SQLite, is enough.
class CraftedWorkbooks : public ArchiveBase, public ::testing::WithParamInterface<CraftCase> {
protected:
    schema::Engine engine() const override { return schema::Engine::SQLite; }
};

// Crafted workbooks are refused before any row is padded: trusting row numbers and the marker's
// count, the reader pads rows up to them until memory runs out.
TEST_P(CraftedWorkbooks, AreRefusedBeforeAnyRowIsPadded)
{
    const CraftCase& c = GetParam();
    const qint32 id = addArchiveRow();
    const QString own = folder.file(QStringLiteral("náš.xlsx"));
    const QString crafted = folder.file(QStringLiteral("upravený.xlsx"));
    // The workbook is written directly, with no window, holding the one row id.
    archive::writeWorkbookExport(own, {id});
    // The script copies every zip entry and rewrites only the chosen one, replacing the first
    // match of from with to. Its assert makes the script fail when the pattern is absent, so a
    // case whose pattern no longer matches fails instead of testing an unchanged file.
    runPython(QStringLiteral("import zipfile,sys,re\n"
                             "src, dst, entry, old, new = sys.argv[1:6]\n"
                             "name = {'sheet': 'xl/worksheets/sheet1.xml', 'custom': 'docProps/custom.xml'}[entry]\n"
                             "with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as b:\n"
                             "    for info in a.infolist():\n"
                             "        data = a.read(info.filename)\n"
                             "        if info.filename == name:\n"
                             "            text = data.decode()\n"
                             "            assert re.search(old, text), old\n"
                             "            data = re.sub(old, new, text, count=1).encode()\n"
                             "        b.writestr(info.filename, data)\n"),
              {own, crafted, QString::fromLatin1(c.entry), QString::fromLatin1(c.from), QString::fromLatin1(c.to)});
    // The reader must recognise only the unchanged control case as the program's own workbook.
    EXPECT_EQ(archive::readOwnWorkbook(crafted).has_value(), c.ours);
    if (c.ours)
        return;
    const QByteArray before = bytesOf(crafted);
    QString refusal;
    // Writing to a crafted file must throw a RuntimeError whose text refuses the file, and must
    // leave its bytes as they were.
    try {
        archive::writeWorkbookExport(crafted, {id});
    } catch (const RuntimeError& e) {
        refusal = e.description();
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("nevytvořil tento export"))) << refusal.toStdString();
    EXPECT_EQ(bytesOf(crafted), before);
}

// The exported file holds row 1 (the header) and row 2 (the one exported row). Most sheet cases
// move row 2's number far away, give the header row 0, or make a reference unreadable. The custom
// cases change the count the marker states, which the pattern >1: finds as 1 for this one row, and
// "unchanged" replaces a pattern with itself as a control.
const CraftCase kCraftCases[] = {
    {"unchanged", "sheet", "<row ", "<row ", true},
    {"row_three_million", "sheet", R"(<row r="2")", R"(<row r="3000000")", false},
    {"row_at_the_32_bit_limit", "sheet", R"(<row r="2")", R"(<row r="2147483647")", false},
    {"row_past_the_64_bit_limit", "sheet", R"(<row r="2")", R"(<row r="99999999999999999999")", false},
    {"row_after_the_stated_rows", "sheet", R"(<row r="2")", R"(<row r="3")", false},
    {"row_zero", "sheet", R"(<row r="1")", R"(<row r="0")", false},
    {"row_not_a_number", "sheet", R"(<row r="2")", R"(<row r="2x")", false},
    {"column_of_many_letters", "sheet", R"(<c r="A2")", R"(<c r="AAAAAAAAAAAAAAA2")", false},
    {"count_of_two_billion", "custom", R"(>1:)", R"(>2000000000:)", false},
    {"count_past_the_sheet", "custom", R"(>1:)", R"(>1048576:)", false},
    {"count_negative", "custom", R"(>1:)", R"(>-1:)", false},
};

// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(Cases, CraftedWorkbooks, ::testing::ValuesIn(kCraftCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
