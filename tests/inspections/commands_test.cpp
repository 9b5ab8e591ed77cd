/*
 * Exercises the inspections report commands (copy, delete, single print and batch defect print)
 * against each database engine the fixture offers. The fixture fills in the company row so printed
 * headers have a name, address and tax ids, registers the reports, and closes any open preview
 * windows after each test. Its helpers read back list lines, space links, single columns and row
 * counts directly through SQL. Print checks find previews among the top-level widgets and, where
 * the content matters, render the one open preview to PDF and search its text.
 */
#include "InspectionFixture.h"

#include "../report/ReportTestKit.h"
#include "core/Module1.h"
#include "inspections/InspectionRecord.h"
#include "inspections/ReportCommands.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "reports/Tisk_revizni_zpravy.h"
#include "support/RaisedError.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The exact texts the batch print shows; tests compare asked messages against them.
const QString kTooMany = QStringLiteral("Bude zpracováno jen 20 revizních zpráva");
const QString kNoneSelected =
    QStringLiteral("Kliknutím na ukazatel (černá šipka v prvním sloupci tabulky), vyberte alespoň jednu revizi");

class ReportCommandsTest : public InspectionTest {
protected:
    void SetUp() override
    {
        InspectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Report layouts are registered before any print command runs.
        reports::registerReports();
        // Company 1 gets the name, address and ids that the defect report header is expected to
        // print.
        execute(QStringLiteral("UPDATE firma SET nazev = ?, adresa = ?, psc = ?, mesto = ?, ico = ?, dic = ? WHERE id = 1"),
                {QStringLiteral("Revize TNS s.r.o."), QStringLiteral("Nádražní 12"), QStringLiteral("602 00"),
                 QStringLiteral("Brno"), QStringLiteral("12345678"), QStringLiteral("CZ12345678")});
    }

    void TearDown() override
    {
        // Previews left open by a failed assertion are closed before the base teardown removes the
        // data.
        closePreviews();
        InspectionTest::TearDown();
    }

    static QList<report::ReportPreview*> previews()
    {
        QList<report::ReportPreview*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w))
                out << p;
        return out;
    }

    static void closePreviews()
    {
        // Guarded pointers, so a preview already destroyed by deleting another is skipped rather
        // than deleted twice.
        QList<QPointer<report::ReportPreview>> open;
        for (report::ReportPreview* p : previews())
            open << p;
        qDeleteAll(open);
    }

    void addLines(qint32 report, const QString& table, const QString& column, const QStringList& texts)
    {
        // Line numbers cislo run from 1 in the given order; for example, two texts get cislo 1 and
        // 2.
        for (int i = 0; i < texts.size(); ++i)
            add(table, {{QStringLiteral("id_revize"), report}, {QStringLiteral("cislo"), i + 1}, {column, texts.at(i)}});
    }

    // A photo row with its file in the photo folder.
    qint32 addPhoto(qint32 report)
    {
        // The row is inserted first because photoFile derives the file path from the photo's id.
        const qint32 photo = add(QStringLiteral("revize_fotodokumentace"),
                                 {{QStringLiteral("id_revize"), report}, {QStringLiteral("popis"), QStringLiteral("Víko")}});
        // mkpath also succeeds when the folder already exists, so a second photo for the same
        // report passes.
        EXPECT_TRUE(QDir().mkpath(inspections::photoFolder()));
        QFile file(inspections::photoFile(photo));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        return photo;
    }

    // A report covering two spaces with all three lists, a photo, flags and pricing.
    qint32 fullReport(const QString& number)
    {
        // Two spaces, so a copy must carry two links; both flags and all pricing columns are set
        // so the copy test can see them reset.
        const qint32 id = addReport(number, QStringLiteral("Provozní revize"), {spaces_.at(0), spaces_.at(1)});
        addLines(id, QStringLiteral("revize_stav"), QStringLiteral("stav"), {QStringLiteral("Koroze víka"), QStringLiteral("Netěsní ventil")});
        addLines(id, QStringLiteral("revize_doporuceni"), QStringLiteral("doporuceni"), {QStringLiteral("Vyměnit těsnění")});
        addLines(id, QStringLiteral("revize_vyjadreni"), QStringLiteral("vyjadreni"), {QStringLiteral("Schopna provozu")});
        execute(QStringLiteral("UPDATE revize SET fakturovano = 1, vytistena = 1, fakturacni_cena = 1500, cenik_kod = 'K1', "
                               "ukon = 'Provozní revize do 1000 l', cislo_zjist_prot = 'ZP00007', "
                               "kontrola_manometru = ? WHERE id = ?"),
                {QDate(2025, 5, 20), id});
        addPhoto(id);
        return id;
    }

    // The lines of a list as "cislo:text", in their order.
    QStringList linesOf(qint32 report, const QString& table, const QString& column)
    {
        QSqlQuery q(db());
        // Ordering by cislo and then id keeps equal line numbers in insert order.
        q.prepare(QStringLiteral("SELECT cislo, %1 FROM %2 WHERE id_revize = ? ORDER BY cislo, id").arg(column, table));
        q.addBindValue(report);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }

    QList<qint32> linksOf(qint32 report)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT id_tns FROM revize_prostory WHERE id_revize = ? ORDER BY id"));
        q.addBindValue(report);
        q.exec();
        QList<qint32> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }

    // One column of report row id, read as a QVariant so a null value stays detectable.
    QVariant column(qint32 report, const QString& name)
    {
        return valueOf(QStringLiteral("SELECT %1 FROM revize WHERE id = ?").arg(name), {report});
    }

    int rowsOf(qint32 report)
    {
        int n = 0;
        // Counts the report row by id and dependent rows by id_revize across the six tables; for
        // example, a fullReport gives 1 + 2 + 2 + 1 + 1 + 1 = 8.
        for (const char* table : {"revize", "revize_prostory", "revize_stav", "revize_doporuceni", "revize_vyjadreni",
                                  "revize_fotodokumentace"})
            n += count(QLatin1String(table), QLatin1String(table) == QLatin1String("revize") ? QStringLiteral("id = ?")
                                                                                              : QStringLiteral("id_revize = ?"),
                       {report});
        return n;
    }

    QString pdfOfPreview()
    {
        const QList<report::ReportPreview*> shown = previews();
        // Exactly one preview must be open; otherwise the returned empty path makes the caller's
        // ASSERT stop the test.
        if (shown.size() != 1) {
            ADD_FAILURE() << "previews open: " << shown.size();
            return {};
        }
        const QString path = folder.file(QStringLiteral("preview.pdf"));
        // The shown preview's pages are written to a PDF so their laid-out text can be searched.
        report::writePdf(shown.first()->pages(), path);
        return path;
    }
};

// --- copy ---------------------------------------------------------------------------------

TEST_P(ReportCommandsTest, CopyCarriesSpacesAndListsButNoPhotosUnderTheNextNumber)
{
    const qint32 original = fullReport(QStringLiteral("RZ00042"));
    // The copy is numbered from the series, RZ followed by counter 00099, not from the original's
    // RZ00042.
    const qint64 copy = inspections::copyReport(original);
    // Ids grow with insertion, so a larger id shows a new row was written.
    ASSERT_GT(copy, original);
    EXPECT_EQ(column(copy, QStringLiteral("cislo")).toString(), QStringLiteral("RZ00099"));
    EXPECT_EQ(counter(), QStringLiteral("00100"));   // raised once
    EXPECT_EQ(column(copy, QStringLiteral("dne")).toDate(), QDate(2025, 6, 1));
    EXPECT_EQ(column(copy, QStringLiteral("druh")).toString(), QStringLiteral("Provozní revize"));
    EXPECT_EQ(column(copy, QStringLiteral("id_tns")).toInt(), spaces_.at(0));
    EXPECT_EQ(column(copy, QStringLiteral("kontrola_manometru")).toDate(), QDate(2025, 5, 20));
    // Both flags start again at 0 on the copy, and each pricing column below must be null.
    EXPECT_EQ(column(copy, QStringLiteral("fakturovano")).toInt(), 0);
    EXPECT_EQ(column(copy, QStringLiteral("vytistena")).toInt(), 0);
    for (const char* pricing : {"fakturacni_cena", "cenik_kod", "ukon", "cislo_zjist_prot"})
        EXPECT_TRUE(column(copy, QLatin1String(pricing)).isNull()) << pricing;
    // Links are compared in row order, so the copy must keep the original's space order as well as
    // its two spaces.
    EXPECT_EQ(linksOf(copy), linksOf(original));
    EXPECT_EQ(linksOf(copy).size(), 2);
    EXPECT_EQ(linesOf(copy, QStringLiteral("revize_stav"), QStringLiteral("stav")),
              (QStringList{QStringLiteral("1:Koroze víka"), QStringLiteral("2:Netěsní ventil")}));
    EXPECT_EQ(linesOf(copy, QStringLiteral("revize_doporuceni"), QStringLiteral("doporuceni")),
              QStringList{QStringLiteral("1:Vyměnit těsnění")});
    EXPECT_EQ(linesOf(copy, QStringLiteral("revize_vyjadreni"), QStringLiteral("vyjadreni")),
              QStringList{QStringLiteral("1:Schopna provozu")});
    // The copy gets no photo rows, while the original keeps its one.
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace"), QStringLiteral("id_revize = ?"), {qint32(copy)}), 0);
    // The original keeps everything.
    EXPECT_EQ(column(original, QStringLiteral("vytistena")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace"), QStringLiteral("id_revize = ?"), {original}), 1);
    EXPECT_EQ(linesOf(original, QStringLiteral("revize_stav"), QStringLiteral("stav")).size(), 2);
}

TEST_P(ReportCommandsTest, TheLastCopyIsThisConnectionsCopyNotTheNewestReport)
{
    const qint32 original = fullReport(QStringLiteral("RZ00042"));
    const qint64 copy = inspections::copyReport(original);
    // Another workstation stores a report after the copy.
    const qint32 newer = addReport(QStringLiteral("CIZI-1"), QStringLiteral("Výchozí revize"), {spaces_.at(2)});
    // Only if the foreign report has the larger id can the test tell the newest report apart from
    // this connection's copy.
    ASSERT_GT(newer, copy);
    Zavri_recordset(QStringLiteral("sqlRevize_posledni"));
    // The id returned must be the copy's, even though a larger id now exists.
    const auto last = DE1().run(QStringLiteral("sqlRevize_posledni"));
    ASSERT_FALSE(last->Eof());
    EXPECT_EQ(last->field(QStringLiteral("id")).toLongLong(), copy);
    Zavri_recordset(QStringLiteral("sqlRevize_posledni"));
}

TEST_P(ReportCommandsTest, AFailingListCopyLeavesNoCopyAndTheCounterAsItWas)
{
    const qint32 original = fullReport(QStringLiteral("RZ00042"));
    // Counts are taken before the failure, so any row left behind by the partial copy would show
    // as a difference.
    const int reports = count(QStringLiteral("revize"));
    const int links = count(QStringLiteral("revize_prostory"));
    const int states = count(QStringLiteral("revize_stav"));
    // The notes' copy, after the row, links and states, cannot write.
    QSqlQuery drop(db());
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE revize_doporuceni")));
    EXPECT_ANY_THROW(inspections::copyReport(original));
    EXPECT_EQ(count(QStringLiteral("revize")), reports);
    EXPECT_EQ(count(QStringLiteral("revize_prostory")), links);
    EXPECT_EQ(count(QStringLiteral("revize_stav")), states);
    EXPECT_EQ(counter(), QStringLiteral("00099"));
}

TEST_P(ReportCommandsTest, CopyOfAReportThatIsGoneRaisesAndIssuesNoNumber)
{
    const qint32 original = fullReport(QStringLiteral("RZ00042"));
    const int reports = count(QStringLiteral("revize"));
    // An id 100 past the only report; raisedNumber yields the number the call raised, here 3021,
    // and the row count and counter must be unchanged.
    EXPECT_EQ(raisedNumber([&] { inspections::copyReport(original + 100); }), 3021);
    EXPECT_EQ(count(QStringLiteral("revize")), reports);
    EXPECT_EQ(counter(), QStringLiteral("00099"));
}

// --- delete -------------------------------------------------------------------------------

TEST_P(ReportCommandsTest, DeleteRemovesLinesLinksPhotoRowsAndFilesOfThatReportOnly)
{
    const qint32 doomed = fullReport(QStringLiteral("RZ00042"));
    // A second photo, so deletion must remove two files of one report.
    const qint32 second = addPhoto(doomed);
    const qint32 kept = fullReport(QStringLiteral("RZ00043"));
    const int keptRows = rowsOf(kept);
    QList<QString> doomedFiles;
    QSqlQuery q(db());
    // The file paths are collected before deletion, because the rows they derive from are gone
    // afterwards.
    q.exec(QStringLiteral("SELECT id FROM revize_fotodokumentace WHERE id_revize = %1").arg(doomed));
    while (q.next())
        doomedFiles << inspections::photoFile(q.value(0).toInt());
    ASSERT_EQ(doomedFiles.size(), 2);
    ASSERT_TRUE(doomedFiles.contains(inspections::photoFile(second)));

    inspections::deleteReport(doomed);

    EXPECT_EQ(rowsOf(doomed), 0);
    for (const QString& file : doomedFiles)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(rowsOf(kept), keptRows);
    // The other report's photo row still exists, and so must its file.
    const qint32 keptPhoto = valueOf(QStringLiteral("SELECT id FROM revize_fotodokumentace WHERE id_revize = ?"), {kept}).toInt();
    EXPECT_TRUE(QFile::exists(inspections::photoFile(keptPhoto)));
    // A report deleted meanwhile elsewhere is reported, not passed over.
    EXPECT_EQ(raisedNumber([&] { inspections::deleteReport(doomed); }), 3021);
}

// --- print --------------------------------------------------------------------------------

struct PrintCase {
    // Label passed to SCOPED_TRACE and into the report number.
    const char* name;
    const char* kind;
    // When false, the report's links and id_tns are cleared after insertion.
    bool withSpace;
    // Whether printReport must return true, open one preview and set vytistena.
    bool shown;
};

// The same fixture under its own name, instantiated below for both engines.
class ReportPrintCommand : public ReportCommandsTest {};

TEST_P(ReportPrintCommand, MarksPrintedOnlyWhenThePreviewIsShown)
{
    // Only a known kind with a space opens a preview; an unknown kind or a report without a space
    // instead shows one message, answered OK.
    const PrintCase cases[] = {
        {"known_kind", "Provozní revize", true, true},
        {"unknown_kind", "Prohlídka", true, false},
        {"no_space", "Provozní revize", false, false},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = addReport(QStringLiteral("RZ-%1").arg(QLatin1String(c.name)), QString::fromUtf8(c.kind),
                                    {spaces_.at(0)});
        if (!c.withSpace) {
            // Both the link rows and the row's own id_tns are cleared, so no space can be found
            // through either.
            execute(QStringLiteral("DELETE FROM revize_prostory WHERE id_revize = ?"), {id});
            execute(QStringLiteral("UPDATE revize SET id_tns = NULL WHERE id = ?"), {id});
        }
        ScriptedDialogs dialogs;
        if (!c.shown)
            dialogs.answer(int(dialogs::vbOK));   // why it cannot be printed
        EXPECT_EQ(inspections::printReport(id, QStringLiteral("Teplárna Brno")), c.shown);
        // The operator name passed in is kept in Module1 whether or not a preview is shown.
        EXPECT_EQ(Module1().nazev_provozovatele, QStringLiteral("Teplárna Brno"));
        EXPECT_EQ(previews().size(), c.shown ? 1 : 0);
        EXPECT_EQ(column(id, QStringLiteral("vytistena")).toInt(), c.shown ? 1 : 0);
        // Every queued answer was used, so the message appeared exactly in the cases that expect
        // it.
        EXPECT_EQ(dialogs.remaining(), 0);
        closePreviews();
    }
}

// --- batch defect report ------------------------------------------------------------------

class BatchDefects : public ReportCommandsTest {
protected:
    // n reports "B-01".., each with two state lines naming it.
    QList<qint64> batchReports(int n)
    {
        QList<qint64> ids;
        for (int i = 1; i <= n; ++i) {
            // Numbers are zero-padded to two digits (i = 7 gives B-07), and spaces rotate with i %
            // 3, so report 1 uses the second space and report 3 the first.
            const QString number = QStringLiteral("B-%1").arg(i, 2, 10, QLatin1Char('0'));
            const qint32 id = addReport(number, QStringLiteral("Provozní revize"), {spaces_.at(i % 3)});
            addLines(id, QStringLiteral("revize_stav"), QStringLiteral("stav"),
                     {QStringLiteral("Závada %1/1").arg(number), QStringLiteral("Závada %1/2").arg(number)});
            ids << id;
        }
        return ids;
    }

    QList<qint64> printed()
    {
        QList<qint64> out;
        QSqlQuery q(db());
        // Ids of reports with a nonzero vytistena, ascending, for comparison with a prefix of the
        // batch list.
        q.exec(QStringLiteral("SELECT id FROM revize WHERE vytistena <> 0 ORDER BY id"));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
};

TEST_P(BatchDefects, TheSelectionsSizeDecidesTheMessageAndWhatIsMarked)
{
    struct Case {
        const char* name;
        int selected;
        QStringList messages;
        int marked;
    };
    // Twenty-one reports, so the last case crosses the limit of 20 by one.
    const QList<qint64> all = batchReports(21);
    // With none selected, only the selection message appears and nothing is marked; one and twenty
    // print without a message; twenty-one warns once and marks only 20.
    const Case cases[] = {
        {"none", 0, {kNoneSelected}, 0},
        {"one", 1, {}, 1},
        {"twenty", 20, {}, 20},
        {"twenty_one", 21, {kTooMany}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the same reports, so the flags are reset before each one.
        execute(QStringLiteral("UPDATE revize SET vytistena = 0"));
        ScriptedDialogs dialogs;
        for (int i = 0; i < c.messages.size(); ++i)
            dialogs.answer(int(dialogs::vbOK));
        inspections::printBatchDefects(all.mid(0, c.selected));
        EXPECT_EQ(dialogs.messages(), c.messages);
        // Every asked message uses style 0.
        for (const ScriptedDialogs::Asked& asked : dialogs.asked())
            EXPECT_EQ(asked.style, 0);
        // all.mid(0, marked) means the marked reports are the first ones of the given list, not
        // any 20 of them.
        EXPECT_EQ(printed(), all.mid(0, c.marked));
        EXPECT_EQ(previews().size(), c.marked > 0 ? 1 : 0);
        closePreviews();
    }
}

TEST_P(BatchDefects, AGroupPerReportInTheGivenOrderWithPageNumbers)
{
    QList<qint64> ids = batchReports(21);
    // The grid's order is not the order of the ids.
    std::reverse(ids.begin(), ids.begin() + 10);
    const qint32 withoutLines = addReport(QStringLiteral("B-00"), QStringLiteral("Výchozí revize"), {spaces_.at(0)});
    // The line-less report goes in at index 3, making 22 ids; the first 20 taken then include it
    // and leave out B-20 and B-21.
    ids.insert(3, withoutLines);
    // The IČO is read at the print, not from what the program kept at its start.
    Module1().ico_firmy = QStringLiteral("87654321");
    ScriptedDialogs dialogs;
    dialogs.answer(int(dialogs::vbOK));
    inspections::printBatchDefects(ids);
    EXPECT_EQ(dialogs.messages(), QStringList{kTooMany});

    ASSERT_EQ(previews().size(), 1);
    const report::PageItem* title = previews().first()->pages().pages.value(0).find(QStringLiteral("lblTitul"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->lines.join(QLatin1Char(' ')), QStringLiteral("ZÁVADY Z  REVIZÍ A ZKOUŠEK TLAKOVÝCH NÁDOB STABILNÍCH"));
    const report::PageItem* subtitle = previews().first()->pages().pages.value(0).find(QStringLiteral("lblPodtitul"));
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->lines.join(QLatin1Char(' ')), QStringLiteral("(revize a zkoušky provedeny  dle ČSN 69 0012)"));
    const QString pdf = pdfOfPreview();
    ASSERT_FALSE(pdf.isEmpty());
    // At least two pages, so the first and last pages are checked separately for their Strana x z
    // n footer.
    const int pages = reporttest::pdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    const QString first = reporttest::pdfLayoutText(pdf, 1);
    // The expected title is compared with whitespace runs collapsed to single spaces.
    EXPECT_TRUE(first.contains(QStringLiteral("ZÁVADY Z  REVIZÍ A ZKOUŠEK TLAKOVÝCH NÁDOB STABILNÍCH").simplified()));
    EXPECT_TRUE(first.contains(QStringLiteral("Strana: 1 z %1").arg(pages))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("IČO: 12345678")));
    EXPECT_TRUE(first.contains(QStringLiteral("DIČ: CZ12345678")));
    EXPECT_TRUE(first.contains(QStringLiteral("Nádražní 12, 602 00 Brno")));
    EXPECT_TRUE(first.contains(QStringLiteral("Teplárna Brno")));
    EXPECT_TRUE(first.contains(QStringLiteral("Kotelna Jih")));
    const QString last = reporttest::pdfLayoutText(pdf, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Strana: %1 z %1").arg(pages)));
    EXPECT_TRUE(last.contains(QStringLiteral("Konec seznamu")));

    // Every taken report once, in the order given; each followed by its own lines.
    QString text;
    for (int p = 1; p <= pages; ++p)
        text += reporttest::pdfLayoutText(pdf, p) + QLatin1Char('\n');
    // One header per taken report: 20 in total, the 21st of the 22 ids and beyond left out.
    EXPECT_EQ(text.count(QStringLiteral("Revize č.:")), 20);
    qsizetype at = -1;
    for (qint64 id : ids.mid(0, 20)) {
        const QString number = column(qint32(id), QStringLiteral("cislo")).toString();
        // The trailing space matches the header line and not the defect texts such as Závada
        // B-01/1, where the number is followed by a slash; each search starts after the previous
        // header, so order is enforced.
        const qsizetype header = text.indexOf(number + QLatin1Char(' '), at + 1);
        ASSERT_GT(header, at) << number.toStdString() << " out of order";
        // The report without state lines has no defect texts to look for.
        if (id != withoutLines) {
            // The search starts at the beginning of the text, so it checks only that the line
            // appears after this header, not that it comes before the next one.
            EXPECT_GT(text.indexOf(QStringLiteral("Závada %1/1").arg(number)), header) << number.toStdString();
            EXPECT_GT(text.indexOf(QStringLiteral("Závada %1/2").arg(number)), header) << number.toStdString();
        }
        at = header;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Závada B-21/1")));   // the 21st report stays out
    EXPECT_EQ(printed().size(), 20);
    EXPECT_EQ(column(qint32(ids.at(20)), QStringLiteral("vytistena")).toInt(), 0);
}

// Another workstation changes the company between the read of the reports and that of its IČO:
// the header joined the company's name and address of one moment with the IČO of another.
TEST_P(BatchDefects, TheReportsAndTheCompanyThatHeadsThemAreOfOneMoment)
{
    const QList<qint64> ids = batchReports(2);
    // A second connection writes as another workstation would, outside this test's own connection.
    QSqlDatabase other = database().openAnotherConnection();
    // The hook fires when sqlFirma is issued and changes the IČO and address at that moment; the
    // header must still show the earlier values, while the database ends up holding the new IČO.
    DE1().setCommandHook([&](const QString& command) {
        if (command == QStringLiteral("sqlFirma"))
            executeOn(other, QStringLiteral("UPDATE firma SET ico = ?, adresa = ?"),
                      {QStringLiteral("87654321"), QStringLiteral("Horní 3")});
    });
    ScriptedDialogs dialogs;
    inspections::printBatchDefects(ids);
    // The hook is cleared so no later command in this test changes the company again.
    DE1().setCommandHook({});
    const QString pdf = pdfOfPreview();
    ASSERT_FALSE(pdf.isEmpty());
    const QString first = reporttest::pdfLayoutText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("IČO: 12345678"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Nádražní 12, 602 00 Brno"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("87654321"))) << first.toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT ico FROM firma")).toString(), QStringLiteral("87654321"));
    EXPECT_EQ(printed().size(), 2);
}

TEST_P(BatchDefects, ReportsThatAreAllGoneShowNothingAndMarkNothing)
{
    ScriptedDialogs dialogs;
    // Ids that have no rows: the call raises 3021 before asking any dialog, opening a preview or
    // marking anything.
    EXPECT_EQ(raisedNumber([&] { inspections::printBatchDefects({9001, 9002}); }), 3021);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(printed().isEmpty());
}

// Each suite runs once per engine from bothEngines, with names built by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportCommandsTest, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportPrintCommand, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, BatchDefects, bothEngines(), engineTestName);

}  // namespace
