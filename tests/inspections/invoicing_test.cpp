/*
 * Tests the invoicing of inspection reports. It covers the price list lookup that turns a report's
 * kind and largest space volume into a band code and price, the frmRevize_fakturace window that
 * prices a selection in memory, and its "Tisk" command. That command stores a protocol header, its
 * items, the prices on the reports and the raised number counter, so that a failure part-way
 * leaves none of them changed. The InvoicingTest fixture adds one operator's price list and four
 * reports to what InspectionTest builds, and the parameterised suites run each test on both
 * engines. Further tests check the printed findings and handover protocols, reports changed
 * through another connection between opening and storing, selections larger than a statement's
 * bound values, and how refusal messages shorten long lists of names.
 */
#include "InspectionFixture.h"

#include "database/procedures/Registry.h"
#include "inspections/FindingsProtocol.h"
#include "inspections/Pricing.h"
#include "inspections/frmRevize_fakturace.h"
#include "inspections/rptZjistovaci_protokol_report.h"
#include "inspections/rptZjistovaci_protokol_report_predavaci.h"
#include "database/engine/SqliteStatement.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/RuntimeError.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "report/ReportTestKit.h"
#include "support/NumberedNames.h"
#include "support/GridPoints.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Four reports of one operator: a large space priced by percentage (5,200), a small one at
// a fixed 1,500 under "1. Provozní revize", a kind without a price ("není v ceníku") and one
// without spaces. Vessels' evidence numbers run against the report numbers.
class InvoicingTest : public InspectionTest {
protected:
    // Extends the base fixture's operator, centre, vessel and spaces; the early return keeps the
    // statements below from running when the base setup was skipped or failed fatally.
    void SetUp() override
    {
        InspectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Prefix "ZP" and counter "00017" make the first issued protocol number ZP00017, and a
        // stored protocol is expected to raise the counter to 00018; the company's IČO, postcode
        // and town are what the printed protocols are checked for.
        execute(QStringLiteral("UPDATE firma SET c_zjist_prot_pre1 = 'ZP', c_zjist_prot_post1 = '00017', "
                               "nazev = 'Revize Servis s.r.o.', adresa = 'Dlouhá 5', psc = '602 00', mesto = 'Brno', "
                               "ico = '12345678' WHERE id = 1"));
        // The centre's responsible person, expected on a stored header as surname then first name.
        execute(QStringLiteral("UPDATE strediska SET prijmeni = 'Novák', jmeno = 'Jan' WHERE id = ?"), {centre_});
        // The base vessel gets EV-3 so that, in evidence-number order, it follows the two vessels
        // added below; RZ-003 and RZ-004 both lie on it, so EV-3 appears twice among the printed
        // items.
        execute(QStringLiteral("UPDATE tns_specifikace SET tns_evidencni_cislo = 'EV-3', tns_vyr_cislo = 'S-3' WHERE id = ?"),
                {vessel_});
        const qint32 vesselA = vesselWith(QStringLiteral("Vzdušník A"), QStringLiteral("EV-1"), QStringLiteral("S-1"));
        // Vessel B has a Null serial, so its stored item carries " -" in the serial column.
        const qint32 vesselB = vesselWith(QStringLiteral("Vzdušník B"), QStringLiteral("EV-2"), QVariant());
        // Fixed amount band: any volume from 0 to 9,999 L costs 1,500, as RZ-002's 5,000 L does.
        priceItem(operator_, "P1", "Provozní revize - malé", 0, 9999, 1500, true, 0);
        // Percentage band from 10,000 to 100,000 L: the expected quotes add 10 % of 1,000, that is
        // 100, per full 10,000 L to the base, so 25,000 L gives 5,000 + 2 × 100 = 5,200 and 19,999
        // L gives 5,100.
        priceItem(operator_, "P2", "Provozní revize - velké", 10000, 100000, 1000, false, 10);
        // An amount row of the same kind above every volume used; its 5,000 is the base that the
        // procedure sqlFakturace_cena_max answers and that the percentage band is added to.
        priceItem(operator_, "P9", "Provozní revize - základ", 100001, 999999, 5000, true, 0);
        // A percentage band of a kind with no amount row, so a volume finds a band but no base and
        // stays unpriced (the NoBase case).
        priceItem(operator_, "T1", "Tlaková zkouška", 0, 999999, 100, false, 10);
        const qint32 other = addOperator(QStringLiteral("Jiný provozovatel"));
        // The same kind under a second operator at 99; no expected price contains it, which shows
        // that lookups stay within the report's operator.
        priceItem(other, "X1", "Provozní revize", 0, 999999, 99, true, 0);
        // The four reports are RZ-001 on 25,000 L (5,200), RZ-002 of kind "1. Provozní revize" on
        // 5,000 L (1,500), RZ-003 of an unpriced kind on the base fixture's first space, and
        // RZ-004 with no covered space; priced together they total 6,700.
        reports_ << addReport(QStringLiteral("RZ-001"), QStringLiteral("Provozní revize"), {spaceWith(vesselA, 25000)})
                 << addReport(QStringLiteral("RZ-002"), QStringLiteral("1. Provozní revize"), {spaceWith(vesselB, 5000)})
                 << addReport(QStringLiteral("RZ-003"), QStringLiteral("Vnitřní revize"), {spaces_[0]})
                 << reportWithoutSpaces(QStringLiteral("RZ-004"));
    }

    // A report that names a space but covers none.
    qint32 reportWithoutSpaces(const QString& number)
    {
        // It sets id_tns but adds no revize_prostory row, so the report has no largest volume, no
        // price and an empty space grid.
        return add(QStringLiteral("revize"), {{QStringLiteral("cislo"), number},
                                              {QStringLiteral("druh"), QStringLiteral("Provozní revize")},
                                              {QStringLiteral("id_tns"), spaces_[1]}});
    }

    // Adds a vessel under the fixture's centre and sets its evidence and serial numbers; a null
    // QVariant leaves the serial Null.
    qint32 vesselWith(const QString& name, const QString& evid, const QVariant& serial)
    {
        const qint32 v = addVessel(centre_, name);
        execute(QStringLiteral("UPDATE tns_specifikace SET tns_evidencni_cislo = ?, tns_vyr_cislo = ? WHERE id = ?"),
                {evid, serial, v});
        return v;
    }

    // Adds a space to the vessel, named after its volume, and stores that volume, which becomes
    // the report's largest volume when it is the only space.
    qint32 spaceWith(qint32 vessel, double volume)
    {
        const qint32 s = addSpace(vessel, QStringLiteral("Prostor %1").arg(volume));
        execute(QStringLiteral("UPDATE tns_prostory SET tns_objem = ? WHERE id = ?"), {volume, s});
        return s;
    }

    // Adds one price list row of an operator: the band [min, max] of volumes, the price, koruny
    // marking a fixed amount, and the percentage used by bands that have no fixed amount.
    void priceItem(qint32 op, const char* kod, const char* ukon, double min, double max, double cena, bool koruny,
                   int procenta)
    {
        add(QStringLiteral("cenik"), {{QStringLiteral("id_provozovatel"), op},
                                      {QStringLiteral("kod"), QString::fromUtf8(kod)},
                                      {QStringLiteral("ukon"), QString::fromUtf8(ukon)},
                                      {QStringLiteral("objem_min"), min},
                                      {QStringLiteral("objem_max"), max},
                                      {QStringLiteral("cena"), cena},
                                      {QStringLiteral("koruny"), koruny ? 1 : 0},
                                      {QStringLiteral("cena_procenta"), procenta}});
    }

    // Everything pricing and storing may touch, as text.
    QString stored()
    {
        // The counter comes first, so checks such as before.startsWith("00017") read the counter's
        // value as it was.
        QString out = valueOf(QStringLiteral("SELECT c_zjist_prot_post1 FROM firma WHERE id = 1")).toString();
        // Both protocol tables are counted, so a header or item row left by a failed or refused
        // "Tisk" changes the text.
        out += QStringLiteral(" headers %1 items %2").arg(count(QStringLiteral("zjistovaci_protokol")))
                   .arg(count(QStringLiteral("zjistovaci_protokol_revize")));
        // For each report in reports_ order it appends its stored price, band code, act and
        // protocol number; two equal texts taken before and after show that nothing was priced or
        // stamped.
        for (qint32 id : reports_)
            out += QStringLiteral(" | %1 %2 %3 %4")
                       .arg(valueOf(QStringLiteral("SELECT fakturacni_cena FROM revize WHERE id = ?"), {id}).toString(),
                            valueOf(QStringLiteral("SELECT cenik_kod FROM revize WHERE id = ?"), {id}).toString(),
                            valueOf(QStringLiteral("SELECT ukon FROM revize WHERE id = ?"), {id}).toString(),
                            valueOf(QStringLiteral("SELECT cislo_zjist_prot FROM revize WHERE id = ?"), {id}).toString());
        return out;
    }

    // The protocol filled into this layout and printed to a PDF named after the layout; its path.
    QString printedProtocol(report::DataReport layout, qint32 protocol)
    {
        // Fills the layout from the stored protocol's id and exports it; naming the PDF after the
        // layout keeps both layouts of one test in separate files.
        inspections::fillProtocol(layout, protocol);
        const QString pdf = folder.file(layout.name() + QStringLiteral(".pdf"));
        layout.exportPdf(pdf);
        return pdf;
    }

    // Widens the qint32 report ids to the qint64 list that openOn takes, in reports_ order.
    QList<qint64> selection() const { return {reports_.begin(), reports_.end()}; }

    // Moves the report grid's bookmark to the row whose id column equals report; if no row
    // matches, the current row stays as it was. The tests read the volume and price fields right
    // after, so moving the bookmark must refresh them.
    void selectRow(frmRevize_fakturace& w, qint32 report)
    {
        const auto rs = w.grdRevize()->recordset();
        for (int row = 0; row < rs->RecordCount(); ++row)
            if (rs->valueAt(row, rs->columnIndex(QStringLiteral("id"))).toInt() == report)
                w.grdRevize()->setBookmark(rs->bookmarkAt(row));
    }

    // Clears the volume field of the current row and types the text key by key through QTest, so
    // the window reprices from typed input rather than from a programmatic setText.
    void typeVolume(frmRevize_fakturace& w, const QString& text)
    {
        w.Text2(3)->clear();
        QTest::keyClicks(w.Text2(3), text);
    }

    // The selected report ids, RZ-001 to RZ-004 after SetUp; tests replace or extend the list, and
    // selection() and stored() follow it.
    QList<qint32> reports_;
};

// --- the price list lookup -----------------------------------------------------------------

struct QuoteCase {
    const char* name;
    const char* kind;
    // The volume in litres to be quoted.
    double volume;
    // The expected price, or nullopt when the lookup must answer no quote at all.
    std::optional<double> price;
    // The expected band code; empty for cases without a quote.
    const char* kod;
};

// Lower and BelowStep both fall in the first full step of P2 (5,100), Step and Fraction in the
// second (5,200), so 25,000.4 L counts only full steps. Fixed and FirstOperational take P1's
// amount, NoBand has no band of its kind, NoBase has a band but no base, and AboveEveryBand
// exceeds P9's top of 999,999 L.
const QuoteCase kQuotes[] = {{"Lower", "Provozní revize", 10000, 5100, "P2"},
                             {"BelowStep", "Provozní revize", 19999, 5100, "P2"},
                             {"Step", "Provozní revize", 20000, 5200, "P2"},
                             {"Fraction", "Provozní revize", 25000.4, 5200, "P2"},
                             {"Fixed", "Provozní revize", 5000, 1500, "P1"},
                             {"FirstOperational", "1. Provozní revize", 5000, 1500, "P1"},
                             {"NoBand", "Vnitřní revize", 5000, std::nullopt, ""},
                             {"NoBase", "Tlaková zkouška", 5000, std::nullopt, ""},
                             {"AboveEveryBand", "Provozní revize", 2000000, std::nullopt, ""},
                             // An empty kind finds no band: matching the beginning of every act, it
                             // takes the first band.
                             {"NoKind", "", 5000, std::nullopt, ""}};

using QuoteTest = InvoicingTest;

// Loads the operator's price lists once and answers each case from them, comparing presence first
// and then the price and code.
TEST_P(QuoteTest, FindsBandAndBase)
{
    const auto lists = inspections::pricing::PriceLists::of({operator_});
    for (const QuoteCase& c : kQuotes) {
        SCOPED_TRACE(c.name);
        const auto q = lists.quote(operator_, QString::fromUtf8(c.kind), c.volume);
        // ASSERT inside the loop ends the test at the first case whose presence differs, so a
        // later case never dereferences an empty quote.
        ASSERT_EQ(q.has_value(), c.price.has_value());
        if (q) {
            EXPECT_DOUBLE_EQ(q->price, *c.price);
            EXPECT_EQ(q->kod, QString::fromUtf8(c.kod));
        }
    }
}

// The lookups as procedures: a Null kind answers nothing, an empty one as any act's beginning.
struct KindCase {
    const char* name;
    QVariant kind;
    QVariant kod;    // sqlFakturace_cena's band for 5,000 L; Null for no row
    QVariant base;   // sqlFakturace_cena_max's amount; Null for no row
};

// A Null kind answers nothing: counting every act as the kind's answers a band where there is none.
TEST_P(QuoteTest, ProceduresAnswerNothingForANullKind)
{
    // A Null QVariant and a null QString must both answer no band and no base. An empty string
    // answers P1 and 5,000, because the procedures take it as the start of every act, while the
    // in-memory quote (the NoKind case above) gives an empty kind nothing.
    const KindCase cases[] = {{"Null", QVariant(), QVariant(), QVariant()},
                              {"NullText", QVariant(QString()), QVariant(), QVariant()},
                              {"Empty", QStringLiteral(""), QStringLiteral("P1"), 5000.0},
                              {"Kind", QStringLiteral("Provozní revize"), QStringLiteral("P1"), 5000.0}};
    // Runs the named procedure on DE1's connection and returns the named column of its first row;
    // it returns a null QVariant when the call gives no result, no rows or no such column.
    const auto first = [](const QString& procedure, const QVariantList& args, const char* column) {
        const std::optional<procedures::Result> r = procedures::call(DE1().connection(), procedure, args);
        const int at = r ? int(r->columns.indexOf(QString::fromLatin1(column))) : -1;
        return r && !r->rows.isEmpty() && at >= 0 ? r->rows.first().value(at) : QVariant();
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The procedure's arguments are volume, operator and kind, in that order.
        const QVariant kod = first(QStringLiteral("sqlFakturace_cena"), {5000, operator_, c.kind}, "kod");
        // Both sides are compared as text, with a Null answer mapped to an empty string like the
        // Null expectation.
        EXPECT_EQ(kod.isNull() ? QString() : kod.toString(), c.kod.toString());
        const QVariant base = first(QStringLiteral("sqlFakturace_cena_max"), {operator_, c.kind}, "cena");
        // Null-ness is compared on its own because both Null and 0 turn into 0.0 below.
        EXPECT_EQ(base.isNull(), c.base.isNull());
        EXPECT_EQ(base.toDouble(), c.base.toDouble());
    }
}

// The volumes are those of the reports asked, not of the ids the selection command last ran for.
TEST_P(QuoteTest, LargestVolumesAreThoseOfTheReportsAsked)
{
    // Leaves the selection command restricted to RZ-001 and run once, so a volume lookup that read
    // the command's last ids would answer RZ-001's 25,000 L.
    DE1().restrictToInspections(QStringLiteral("Revize_hromadna"), {reports_[0]}, true);
    ASSERT_EQ(DE1().run(QStringLiteral("Revize_hromadna"))->RecordCount(), 1);
    // Asks for RZ-002 and RZ-004; RZ-004 covers no space, so only RZ-002 is a key, with its 5,000
    // L.
    const QHash<qint32, double> largest = inspections::pricing::largestSpaceVolumes({reports_[1], reports_[3]});
    EXPECT_EQ(largest.keys(), QList<qint32>{reports_[1]});
    EXPECT_DOUBLE_EQ(largest.value(reports_[1]), 5000);
}

// Runs every QuoteTest on each engine that bothEngines() yields.
INSTANTIATE_TEST_SUITE_P(Engines, QuoteTest, bothEngines(), engineTestName);

// --- the window -------------------------------------------------------------------------------

using InvoicingWindowTest = InvoicingTest;

TEST_P(InvoicingWindowTest, PricesInMemoryAndOpeningStoresNothing)
{
    // Taken before the window exists; the window is destroyed at the end of the inner block, so
    // the last check also covers anything written on close.
    const QString before = stored();
    {
        frmRevize_fakturace w;
        w.openOn(selection());
        // The proposed number is the company's prefix joined to its counter, ZP + 00017.
        EXPECT_EQ(w.Text3(4)->text(), QStringLiteral("ZP00017"));
        EXPECT_DOUBLE_EQ(w.quoteOf(reports_[0])->price, 5200);
        EXPECT_DOUBLE_EQ(w.quoteOf(reports_[1])->price, 1500);
        EXPECT_FALSE(w.quoteOf(reports_[2]).has_value());
        EXPECT_FALSE(w.quoteOf(reports_[3]).has_value());
        // 5,200 for RZ-001 plus 1,500 for RZ-002; the two unpriced reports add nothing.
        EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 6700 Kč"));
        // The first row by report number is current.
        EXPECT_EQ(w.txtNazev()->text(), QStringLiteral("Vzdušník A"));
        // The current row's largest space volume, shown without decimals.
        EXPECT_EQ(w.Text2(3)->text(), QStringLiteral("25000"));
        EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("5200"));
        selectRow(w, reports_[2]);
        // RZ-003's kind is not in the price list, yet its space's 500 L is still shown.
        EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("není v ceníku"));
        EXPECT_EQ(w.Text2(3)->text(), QStringLiteral("500"));
        // RZ-004 covers no space, so the volume, the price and the space grid are all empty.
        selectRow(w, reports_[3]);
        EXPECT_EQ(w.Text2(3)->text(), QString());
        EXPECT_EQ(w.Text2(2)->text(), QString());
        EXPECT_EQ(w.grdTNS_prostory()->recordset()->RecordCount(), 0);
    }
    EXPECT_EQ(stored(), before);
}

TEST_P(InvoicingWindowTest, EditedVolumeRepricesAndSurvivesRowChange)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    // A decimal comma is taken as the separator; 25,000.4 L still counts two full steps, so 5,200.
    typeVolume(w, QStringLiteral("25000,4"));
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("5200"));
    typeVolume(w, QStringLiteral("19999"));
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("5100"));
    // RZ-001 at 5,100 plus RZ-002 at 1,500.
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 6600 Kč"));
    // Moving to another row and back must show the typed 19,999 L of RZ-001, not its stored 25,000
    // L, so the edit is kept per report in memory.
    selectRow(w, reports_[1]);
    EXPECT_EQ(w.Text2(3)->text(), QStringLiteral("5000"));
    selectRow(w, reports_[0]);
    EXPECT_EQ(w.Text2(3)->text(), QStringLiteral("19999"));
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("5100"));
    // A volume outside every band leaves the report unpriced.
    typeVolume(w, QStringLiteral("2000000"));
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("není v ceníku"));
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 1500 Kč"));
}

// A typed volume is priced from the price list as it is at the typing, not as the window read it
// when it opened.
TEST_P(InvoicingWindowTest, TypedVolumeIsPricedFromThePriceListAsItIsNow)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    ASSERT_EQ(w.Text2(2)->text(), QStringLiteral("5200"));
    // Another workstation raises the band's price and the base amount.
    execute(QStringLiteral("UPDATE cenik SET cena = 2000 WHERE kod = 'P2'"));
    execute(QStringLiteral("UPDATE cenik SET cena = 6000 WHERE kod = 'P9'"));
    typeVolume(w, QStringLiteral("25000"));
    // The new base 6,000 plus two steps of 10 % of 2,000 gives 6,400.
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("6400"));
    // 6,400 plus RZ-002's unchanged 1,500 from P1 gives 7,900.
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 7900 Kč"));
}

// A report given twice is priced once; it does not fail the opening on the key of the ids' table.
TEST_P(InvoicingWindowTest, AReportGivenTwiceIsPricedOnce)
{
    // Records every message box and question; none is expected here.
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    // Each id is given twice, and opening must succeed.
    ASSERT_TRUE(w.openOn({reports_[0], reports_[1], reports_[0], reports_[1]}));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    // Two distinct reports are left, and the total 5,200 + 1,500 counts each once.
    EXPECT_EQ(w.grdRevize()->recordset()->RecordCount(), 2);
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 6700 Kč"));
}

TEST_P(InvoicingWindowTest, HeaderClickSortsAndNamesTheColumn)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    // Column 4 is the kind ("Druh"), as the caption shown in the grid's label confirms.
    w.grdRevize_HeadClick(4);
    EXPECT_EQ(w.lblRevize(3)->text(), QStringLiteral("Seznam vybraných revizních zpráv - řazeno podle sloupce Druh"));
    const auto rs = w.grdRevize()->recordset();
    // After the sort, "1. Provozní revize" is first among the kinds.
    EXPECT_EQ(rs->valueAt(0, rs->columnIndex(QStringLiteral("druh"))).toString(), QStringLiteral("1. Provozní revize"));
    // With four rows, column 6 is 2,100 wide; with fifty rows (FiftyItemsRunOverTwoPages) it is
    // 1,870.
    EXPECT_EQ(w.grdRevize()->column(6).width, 2100);
}

// The headings are drawn alike with a row selected or not: drawn in bold, "Číslo revizní zprávy"
// loses part of its "Č".
TEST_P(InvoicingWindowTest, HeadingsAreDrawnAlikeWithAndWithoutASelectedRow)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    w.show();
    QTableView* view = w.grdRevize()->view();
    QHeaderView* headings = view->horizontalHeader();
    int number = 0;
    // Finds the report-number column by caption, so the test holds if the columns move.
    while (number < w.grdRevize()->columnCount() && w.grdRevize()->column(number).caption != QStringLiteral("Číslo revizní zprávy"))
        ++number;
    ASSERT_LT(number, w.grdRevize()->columnCount());
    // Grabs only that column's heading section, as wide as the section and as tall as the header.
    const auto heading = [&] {
        return headings->grab(QRect(headings->sectionViewportPosition(number), 0, headings->sectionSize(number), headings->height()))
            .toImage();
    };
    const QImage plain = heading();
    // Clicks a cell of that column in row 1, which selects the row; the ASSERT makes sure a row
    // really is selected before the images are compared.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, gridpoints::cell(w.grdRevize(), 1, number));
    ASSERT_FALSE(view->selectionModel()->selectedRows().isEmpty());
    // The pixels must match exactly, so any change of font weight in the heading fails the test.
    EXPECT_EQ(heading(), plain);
}

TEST_P(InvoicingWindowTest, SixOrMoreSpacesScrollTheSpaceGrid)
{
    // Kept so that the same window can be opened again on a report without spaces.
    const qint32 withoutSpaces = reports_[3];
    QList<qint32> seven = spaces_;
    // Adds spaces on the base vessel until seven exist, counting those the base fixture made.
    while (seven.size() < 7)
        seven << addSpace(vessel_, QStringLiteral("Prostor %1").arg(seven.size() + 1));
    reports_ = {addReport(QStringLiteral("RZ-007"), QStringLiteral("Provozní revize"), seven)};
    frmRevize_fakturace w;
    w.openOn(selection());
    // With six or more spaces the frame around the space grid is shown.
    EXPECT_TRUE(w.Frame4()->isVisibleTo(&w));
    EXPECT_EQ(w.grdTNS_prostory()->ScrollBars(), data::DataGrid::ScrollVertical);
    // The vertical scroll bar takes room, so the first column is 2,170 wide instead of 2,400.
    EXPECT_EQ(w.grdTNS_prostory()->column(0).width, 2170);
    reports_ = {withoutSpaces};
    // Opening the same window again on RZ-004 must restore the grid with no scroll bar and the
    // wider column.
    w.openOn(selection());
    EXPECT_EQ(w.grdTNS_prostory()->ScrollBars(), data::DataGrid::ScrollNone);
    EXPECT_EQ(w.grdTNS_prostory()->column(0).width, 2400);
}

// --- "Tisk" -----------------------------------------------------------------------------------

TEST_P(InvoicingWindowTest, PrintStoresHeaderItemsPricesAndRaisesTheCounter)
{
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Text3(0)->setText(QStringLiteral("14.3.2026"));
    // Sixty characters are typed into the order field; the header keeps the first fifty.
    w.Text3(1)->setText(QString(60, QLatin1Char('o')));
    w.Text3(2)->setText(QStringLiteral("PP-77"));
    w.Text3(3)->setText(QStringLiteral("K-1"));
    // Command1_Click(0) is the "Tisk" button: it stores the protocol and prints it.
    w.Command1_Click(0);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    // storedProtocol() stays 0 unless a header was stored, and refusal tests check that value.
    ASSERT_NE(w.storedProtocol(), 0);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_zjist_prot_post1 FROM firma WHERE id = 1")).toString(), QStringLiteral("00018"));
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 1);
    const qint32 id = w.storedProtocol();
    const auto header = [&](const char* column) {
        return valueOf(QStringLiteral("SELECT %1 FROM zjistovaci_protokol WHERE id = ?").arg(QLatin1String(column)), {id});
    };
    EXPECT_EQ(header("cislo").toString(), QStringLiteral("ZP00017"));
    // The date typed as day.month.year is stored as a date.
    EXPECT_EQ(header("datum_vystaveni").toDate(), QDate(2026, 3, 14));
    EXPECT_EQ(header("objednavka").toString(), QString(50, QLatin1Char('o')));
    EXPECT_DOUBLE_EQ(header("cena_celkem").toDouble(), 6700);
    // The operator's name comes from the reports' operator, not from the company row.
    EXPECT_EQ(header("provozovatel").toString(), QStringLiteral("Teplárna Brno"));
    EXPECT_EQ(header("osoba_zodp").toString(), QStringLiteral("Novák Jan"));
    // All four selected reports become items, including the two without a price.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_zjist_prot = 'ZP00017'")), 4);
    // An unpriced item carries " -" as its band code.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cenik_kod FROM zjistovaci_protokol_revize WHERE cislo_rev_zpravy = 'RZ-003'")).toString(),
              QStringLiteral(" -"));
    // Vessel B's Null serial is stored as " -".
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vyr_cislo_tns FROM zjistovaci_protokol_revize WHERE cislo_rev_zpravy = 'RZ-002'")).toString(),
              QStringLiteral(" -"));
    // After "Tisk" the prices and the number are on the reports; a report without a price carries
    // 0, " -".
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("SELECT fakturacni_cena FROM revize WHERE id = ?"), {reports_[0]}).toDouble(), 5200);
    // RZ-004 has no price, so its act on the report is " -", and its price is stored as 0.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT ukon FROM revize WHERE id = ?"), {reports_[3]}).toString(), QStringLiteral(" -"));
    // Every selected report is stamped with the protocol's number, priced or not.
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("cislo_zjist_prot = 'ZP00017'")), 4);
}

TEST_P(InvoicingWindowTest, TypedNumberThatExistsIsRefused)
{
    // A header with that number exists already; the window is then given the same number as if
    // typed.
    add(QStringLiteral("zjistovaci_protokol"), {{QStringLiteral("cislo"), QStringLiteral("ZP-OLD")}});
    const QString before = stored();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Text3(4)->setText(QStringLiteral("ZP-OLD"));
    w.Command1_Click(0);
    // A typed number is refused with one message, not replaced, and stored() shows nothing
    // written.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Protokol s tímto číslem již existuje.")});
    EXPECT_EQ(w.storedProtocol(), 0);
    EXPECT_EQ(stored(), before);
}

TEST_P(InvoicingWindowTest, IssuedNumberThatExistsIsSkippedAndShown)
{
    // Takes the number the window will propose, so the counter's own number is already used.
    add(QStringLiteral("zjistovaci_protokol"), {{QStringLiteral("cislo"), QStringLiteral("ZP00017")}});
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Command1_Click(0);
    ASSERT_NE(w.storedProtocol(), 0);
    // The next free number, ZP00018, replaces the proposal in the window, and the counter moves
    // past it to 00019.
    EXPECT_EQ(w.Text3(4)->text(), QStringLiteral("ZP00018"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM zjistovaci_protokol WHERE id = ?"), {w.storedProtocol()}).toString(),
              QStringLiteral("ZP00018"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_zjist_prot_post1 FROM firma WHERE id = 1")).toString(), QStringLiteral("00019"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The single message must name the number that the protocol actually got.
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("ZP00018")));
}

TEST_P(InvoicingWindowTest, FailureInTheMiddleLeavesNothingStored)
{
    const QString before = stored();
    frmRevize_fakturace w;
    w.openOn(selection());
    // The items cannot be written: the prices, the header and the counter are written before them.
    QSqlQuery drop(db());
    // Dropped through the test's connection after opening, so pricing succeeds and storing fails
    // only at the items.
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE zjistovaci_protokol_revize")));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    w.Command1_Click(0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message starts with a fixed sentence and a line break; the error text after it is not
    // checked.
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Protokol se nepodařilo uložit, nic nebylo změněno.\n")));
    EXPECT_EQ(w.storedProtocol(), 0);
    // The counter is read back as before: the counter, the header and the report stamps written
    // before the items are undone together.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_zjist_prot_post1 FROM firma WHERE id = 1")).toString(), QStringLiteral("00017"));
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("cislo_zjist_prot IS NOT NULL")), 0);
    // Shows that stored() was taken with the counter at 00017, the value just checked.
    EXPECT_TRUE(before.startsWith(QStringLiteral("00017")));
}

// A failed fill of the items is reported under the item table, not under
// spZjistovaci_protokol_revize_insert, which storing does not run.
TEST_P(InvoicingWindowTest, AFailedItemFillIsReportedUnderTheItemTable)
{
    // Creates a temp table named protocol_items on DE1's connection before storing, so storing
    // fails at the table of that name.
    QSqlQuery shadow(DE1().connection());
    ASSERT_TRUE(shadow.exec(QStringLiteral("CREATE TEMP TABLE protocol_items (id INTEGER)"))) << shadow.lastError().text().toStdString();
    // A draft built by hand with one item and its number marked as typed, passed straight to
    // storeProtocol without the window.
    inspections::ProtocolDraft draft;
    draft.number = QStringLiteral("ZP-9");
    draft.numberTyped = true;
    inspections::ProtocolItem item;
    item.report = reports_[0];
    item.cislo = QStringLiteral("RZ-001");
    draft.items << item;
    try {
        inspections::storeProtocol(draft);
        ADD_FAILURE() << "stored";
    } catch (const RuntimeError& e) {
        // The error's source must name the table, and its description is printed if the check
        // fails.
        EXPECT_EQ(e.source(), QStringLiteral("protocol_items")) << e.description().toStdString();
    }
    // The failure leaves no header behind.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
}

struct RefusalCase {
    const char* name;
    const char* date;
    // Whether chkZP is checked before "Tisk".
    bool zp;
    int invoiced;       // reports stamped with a protocol number before
    QList<int> answers; // to the questions asked, in order
    QStringList messages;
};

// The invoiced case stamps a report and so comes last.
const RefusalCase kRefusals[] = {
    {"InvalidDate", "31.2.2026", false, 0, {dialogs::vbOK},
     {QStringLiteral("V poli \"Datum vystavení zjišťovacího protokolu\" není datum: 31.2.2026\n"
                     "Zadejte datum ve tvaru den.měsíc.rok, například 5.3.2004.")}},
    {"EmptyHeaderNo", "", true, 0, {dialogs::vbNo},
     {QStringLiteral("Některé položky v hlavičce nejsou vyplněné, chcete pokračovat ?")}},
    {"InvoicedNo", "", false, 1, {dialogs::vbNo},
     {QStringLiteral("Některé vybrané zprávy již byly fakturovány. Pokračovat?")}}};

using PrintRefusalTest = InvoicingTest;

// All cases run in one test on one database, so RZ-001's stamp from the invoiced case would also
// affect any case after it.
TEST_P(PrintRefusalTest, AsksOrRefusesAndStoresNothing)
{
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        if (c.invoiced)
            execute(QStringLiteral("UPDATE revize SET cislo_zjist_prot = 'ZP00003' WHERE id = ?"), {reports_[0]});
        // Taken after the stamp, so the comparison covers only what "Tisk" itself would write.
        const QString before = stored();
        ScriptedDialogs dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        frmRevize_fakturace w;
        w.openOn(selection());
        w.Text3(0)->setText(QString::fromUtf8(c.date));
        w.chkZP()->setChecked(c.zp);
        w.Command1_Click(0);
        // The messages must be exactly those listed, in order, and none more.
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(w.storedProtocol(), 0);
        EXPECT_EQ(stored(), before);
    }
}

// Runs the refusal cases on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, PrintRefusalTest, bothEngines(), engineTestName);

TEST_P(InvoicingWindowTest, ReportsOfSeveralOperatorsAreRefused)
{
    // A second operator with its own centre, vessel and space, so RZ-005 belongs to it.
    const qint32 other = addOperator(QStringLiteral("Pivovar Sever"));
    const qint32 centre = addCentre(other, QStringLiteral("Varna"));
    const qint32 space = addSpace(addVessel(centre, QStringLiteral("Kotel")), QStringLiteral("Prostor K"));
    reports_ << addReport(QStringLiteral("RZ-005"), QStringLiteral("Provozní revize"), {space});
    const QString before = stored();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Command1_Click(0);
    // The refusal names both operators, and stored() shows that nothing was written.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Vybrané zprávy patří více provozovatelům: Teplárna Brno, Pivovar Sever")});
    EXPECT_EQ(stored(), before);
}

TEST_P(InvoicingWindowTest, EmptyDateIsStoredAsNull)
{
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    // The date field is left empty, and storing must still succeed without asking.
    w.Command1_Click(0);
    ASSERT_NE(w.storedProtocol(), 0);
    // An empty date is stored as Null, not as some default date.
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT datum_vystaveni FROM zjistovaci_protokol WHERE id = ?"), {w.storedProtocol()})
                    .isNull());
}

// --- the printed protocols ---------------------------------------------------------------------

TEST_P(InvoicingWindowTest, PreviewReadsOurProtocolByIdOrderedByEvidenceNumber)
{
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Command1_Click(0);
    const qint32 ours = w.storedProtocol();
    ASSERT_NE(ours, 0);
    // Another workstation stores its protocol afterwards.
    const qint32 theirs = add(QStringLiteral("zjistovaci_protokol"), {{QStringLiteral("cislo"), QStringLiteral("ZP00018")},
                                                                      {QStringLiteral("cena_celkem"), 77.0}});
    add(QStringLiteral("zjistovaci_protokol_revize"), {{QStringLiteral("cislo_zjist_prot"), QStringLiteral("ZP00018")},
                                                       {QStringLiteral("evid_cislo_tns"), QStringLiteral("EV-0")}});
    ASSERT_GT(theirs, ours);

    // protocolData reads by id: one header row, and as child(0) its items.
    const auto data = inspections::protocolData(ours);
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->value(0, QStringLiteral("cislo")).toString(), QStringLiteral("ZP00017"));
    EXPECT_EQ(data->value(0, QStringLiteral("psc_mesto")).toString(), QStringLiteral("602 00 Brno"));
    const report::ReportData* items = data->child(0);
    ASSERT_NE(items, nullptr);
    QStringList evid;
    for (int row = 0; row < items->rowCount(); ++row)
        evid << items->value(row, QStringLiteral("evid_cislo_tns")).toString();
    // The items are ordered by evidence number: EV-1 (RZ-001), EV-2 (RZ-002), then EV-3 twice for
    // RZ-003 and RZ-004 on the base vessel.
    EXPECT_EQ(evid, (QStringList{QStringLiteral("EV-1"), QStringLiteral("EV-2"), QStringLiteral("EV-3"), QStringLiteral("EV-3")}));

    const QString text = reporttest::pdfLayoutText(printedProtocol(inspections::rptZjistovaci_protokol_report(), ours));
    EXPECT_TRUE(text.contains(QStringLiteral("ZJIŠŤOVACÍ PROTOKOL"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("IČO: 12345678")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cena celkem bez DPH [Kč]: 6700"))) << text.toStdString();
    // The other protocol's item must not appear on the printed page.
    EXPECT_FALSE(text.contains(QStringLiteral("EV-0")));
    EXPECT_LT(text.indexOf(QStringLiteral("EV-1")), text.indexOf(QStringLiteral("EV-2")));
    EXPECT_LT(text.indexOf(QStringLiteral("EV-2")), text.indexOf(QStringLiteral("EV-3")));
    // One printed item line: band code, act, evidence number, vessel, serial, report number and
    // price.
    EXPECT_TRUE(text.contains(QStringLiteral("P2 Provozní revize - velké EV-1 Vzdušník A S-1 RZ-001 5200")))
        << text.toStdString();

    // The handover layout shows no prices and no protocol number.
    const QString text2
        = reporttest::pdfLayoutText(printedProtocol(inspections::rptZjistovaci_protokol_report_predavaci(), ours));
    EXPECT_TRUE(text2.contains(QStringLiteral("PŘEDÁVACÍ PROTOKOL"))) << text2.toStdString();
    EXPECT_FALSE(text2.contains(QStringLiteral("5200")));
    EXPECT_FALSE(text2.contains(QStringLiteral("ZP00017")));
    EXPECT_TRUE(text2.contains(QStringLiteral("Revizní zprávy dle výše uvedeného seznamu převzal:")));
}

// Another workstation changes the company after each read of the protocols: the findings
// protocol joined the IČO of one moment with the address of another, and the handover
// protocol, read again, was of a third.
TEST_P(InvoicingWindowTest, BothProtocolsAreOfOneMoment)
{
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    w.Command1_Click(0);
    const qint32 ours = w.storedProtocol();
    ASSERT_NE(ours, 0);
    // Closes the previews that "Tisk" opened, so the previews checked below are only those of
    // showProtocols.
    closeReportPreviews();
    QSqlDatabase other = database().openAnotherConnection();
    int commands = 0;
    int changes = 0;
    // After the first read, before every other.
    DE1().setCommandHook([&](const QString&) {
        if (++commands > 1)
            executeOn(other, QStringLiteral("UPDATE firma SET ico = ?, mesto = ? WHERE id = 1"),
                      {QStringLiteral("8765432%1").arg(++changes), QStringLiteral("Praha %1").arg(changes)});
    });
    // Returns the previews of both layouts for the protocol; the hook is removed at once, before
    // anything else reads.
    const QList<report::ReportPreview*> shown = inspections::showProtocols(ours, true, true);
    DE1().setCommandHook({});
    ASSERT_EQ(shown.size(), 2);
    // Each preview's pages are written to a PDF named after the preview's window title and checked
    // for the company as it was at the first read.
    for (report::ReportPreview* preview : shown) {
        const QString pdf = folder.file(preview->windowTitle() + QStringLiteral(".pdf"));
        report::writePdf(preview->pages(), pdf);
        const QString text = reporttest::pdfLayoutText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("IČO: 12345678"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("602 00 Brno"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Praha"))) << text.toStdString();
        preview->close();
    }
    // Without at least one write between the reads, the checks above would pass without testing
    // anything.
    EXPECT_GE(changes, 1) << "the other workstation wrote between the reads";
}

TEST_P(InvoicingWindowTest, FiftyItemsRunOverTwoPages)
{
    QList<qint32> many;
    // Fifty reports on the base fixture's third space, RZ-100 to RZ-149.
    for (int i = 0; i < 50; ++i)
        many << addReport(QStringLiteral("RZ-%1").arg(100 + i), QStringLiteral("Provozní revize"), {spaces_[2]});
    reports_ = many;
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    EXPECT_EQ(w.grdRevize()->column(6).width, 1870);
    w.Command1_Click(0);
    ASSERT_NE(w.storedProtocol(), 0);
    // Both layouts are printed from the same stored protocol.
    for (auto make : {&inspections::rptZjistovaci_protokol_report, &inspections::rptZjistovaci_protokol_report_predavaci}) {
        const QString pdf = printedProtocol(make(), w.storedProtocol());
        EXPECT_EQ(reporttest::pdfPageCount(pdf), 2) << pdf.toStdString();
        // The page footer closes every page.
        EXPECT_TRUE(reporttest::pdfLayoutText(pdf, 1).contains(QStringLiteral("Dodavatel:")));
        EXPECT_TRUE(reporttest::pdfLayoutText(pdf, 2).contains(QStringLiteral("Dodavatel:")));
    }
}

// A report of no kind is not in the price list, not priced from whichever band comes first.
TEST_P(InvoicingWindowTest, ReportWithoutKindIsNotInThePriceList)
{
    // A report whose kind is an empty string, on a space given through revize_prostory below.
    const qint32 noKind = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("RZ-005")},
                                                          {QStringLiteral("druh"), QLatin1String("")},
                                                          {QStringLiteral("id_tns"), spaces_[2]}});
    // Links the report to the space, so its largest volume of 500 L is known.
    add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), noKind}, {QStringLiteral("id_tns"), spaces_[2]}});
    reports_ = {noKind};
    frmRevize_fakturace w;
    w.openOn(selection());
    EXPECT_FALSE(w.quoteOf(noKind).has_value());
    EXPECT_EQ(w.Text2(3)->text(), QStringLiteral("500"));
    EXPECT_EQ(w.Text2(2)->text(), QStringLiteral("není v ceníku"));
    // The only report is unpriced, so the total is 0.
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 0 Kč"));
}

// A report without a pressure space is an item at 0 of its own operator: named as an empty
// operator, it refuses every protocol with "Vybrané zprávy patří více provozovatelům: , Teplárna
// Brno".
TEST_P(InvoicingWindowTest, ReportWithoutSpaceIsAnItemAtZero)
{
    // The provisional row of a crashed editor has no number at all; both come before the others.
    reports_ << add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("RZ-000")},
                                               {QStringLiteral("druh"), QStringLiteral("Provozní revize")}})
             << add(QStringLiteral("revize"), {{QStringLiteral("dne"), QDate(2026, 3, 15)}});
    // RZ-000 has a number and a kind but no space; the second report has only a date, and so no
    // number, kind or space.
    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    w.openOn(selection());
    const auto rs = w.grdRevize()->recordset();
    // Sorted first, the rows without a space have a Null operator name.
    EXPECT_TRUE(rs->valueAt(0, rs->columnIndex(QStringLiteral("provozovatel_nazev"))).isNull()) << "the header skips it";
    w.Text3(0)->setText(QStringLiteral("14.3.2026"));
    w.Text3(1)->setText(QStringLiteral("OBJ-1"));
    w.Text3(2)->setText(QStringLiteral("PP-77"));
    w.Text3(3)->setText(QStringLiteral("K-1"));
    // All header fields are filled and chkZP is checked, so no question about empty header fields
    // is asked.
    w.chkZP()->setChecked(true);
    w.Command1_Click(0);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    const qint32 id = w.storedProtocol();
    ASSERT_NE(id, 0);
    // The header's operator comes from the reports that have one; the rows without a space do not
    // add an empty operator.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT provozovatel FROM zjistovaci_protokol WHERE id = ?"), {id}).toString(),
              QStringLiteral("Teplárna Brno"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT osoba_zodp FROM zjistovaci_protokol WHERE id = ?"), {id}).toString(),
              QStringLiteral("Novák Jan"));
    // Four reports plus the two without a space make six items.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_zjist_prot = 'ZP00017'")), 6);
    // RZ-000 is stored at 0, with " -" for the act and the vessel name.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"),
                    QStringLiteral("cislo_rev_zpravy = 'RZ-000' AND cena = 0 AND ukon = ' -' AND nazev_tns = ' -'")),
              1);
    // The report without a number is stored as " -" at 0.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_rev_zpravy = ' -' AND cena = 0")), 1);

    const QString pdf = printedProtocol(inspections::rptZjistovaci_protokol_report(), id);
    const QString text = reporttest::pdfLayoutText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Provozovatel: Teplárna Brno"))) << text.toStdString();
    // On the page, RZ-000's empty columns print as dashes before its number and its price of 0.
    EXPECT_TRUE(text.contains(QStringLiteral("- - - - RZ-000 0"))) << text.toStdString();
    // The two items at 0 leave the total at 6,700.
    EXPECT_TRUE(text.contains(QStringLiteral("Cena celkem bez DPH [Kč]: 6700"))) << text.toStdString();
    // Only when REVIZE_SCREENSHOTS names a folder, the first page is also rendered to a PNG at 80
    // dpi there with pdftoppm.
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        reporttest::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("1"), pdf, shots + QStringLiteral("/zp_without_space")});
}

// A report that another workstation invoiced meanwhile refuses the protocol and is priced again, so
// that it never lands in two protocols.
TEST_P(InvoicingWindowTest, ReportsInvoicedMeanwhileRefuseTheProtocolAndAreRepriced)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    // Typed before the reports are read again; the check at the end shows that the read keeps it.
    w.Text3(1)->setText(QStringLiteral("OBJ-1"));
    // The other workstation's "Tisk", through its own connection, after this window read the reports.
    execute(QStringLiteral("UPDATE revize SET fakturacni_cena = 5200, cenik_kod = 'P2', cislo_zjist_prot = 'ZP00017' "
                           "WHERE id = ?"),
            {reports_[0]});
    execute(QStringLiteral("UPDATE revize SET fakturacni_cena = 0, cislo_zjist_prot = 'ZP00017' WHERE id = ?"), {reports_[3]});
    execute(QStringLiteral("UPDATE firma SET c_zjist_prot_post1 = '00018' WHERE id = 1"));
    // Taken after the other writes, so it covers only what this window's "Tisk" could add.
    const QString before = stored();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    w.Command1_Click(0);
    // The refusal names exactly the reports stamped meanwhile, in report-number order.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zprávy RZ-001, RZ-004 mezitím fakturoval jiný uživatel.")});
    EXPECT_EQ(w.storedProtocol(), 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
    // The window has read the reports again: the grid shows their protocol, the header what was typed.
    const auto rs = w.grdRevize()->recordset();
    // Row 0 is RZ-001 and now shows the other protocol's number.
    EXPECT_EQ(rs->valueAt(0, rs->columnIndex(QStringLiteral("cislo_zjist_prot"))).toString(), QStringLiteral("ZP00017"));
    EXPECT_EQ(w.Text3(1)->text(), QStringLiteral("OBJ-1"));
    // Invoiced reports are priced again, so the total is unchanged at 6,700.
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 6700 Kč"));
    // Now the user is asked as for any invoiced report; the answer Yes stores.
    ScriptedDialogs again;
    // Yes to the question about invoiced reports, then OK to the notice about the number.
    again.answer(dialogs::vbYes);
    again.answer(dialogs::vbOK);
    w.Command1_Click(0);
    // The counter moved to 00018 meanwhile, so the proposed ZP00017 is reported as taken and the
    // protocol gets ZP00018.
    EXPECT_EQ(again.messages(), (QStringList{QStringLiteral("Některé vybrané zprávy již byly fakturovány. Pokračovat?"),
                                             QStringLiteral("Navržené číslo protokolu mezitím použil jiný uživatel, "
                                                            "protokol dostal číslo ZP00018.")}));
    EXPECT_NE(w.storedProtocol(), 0);
}

// A report deleted at another workstation refuses the protocol with a word, instead of being passed
// over.
TEST_P(InvoicingWindowTest, ReportsDeletedMeanwhileRefuseTheProtocolAndLeaveTheSelection)
{
    frmRevize_fakturace w;
    w.openOn(selection());
    ASSERT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 6700 Kč"));
    // The other workstation deletes two of them through its own connection.
    for (qint32 gone : {reports_[1], reports_[3]})
        execute(QStringLiteral("DELETE FROM revize WHERE id = ?"), {gone});
    const QString before = stored();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    w.Command1_Click(0);
    // The refusal names only the deleted reports, in report-number order.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zprávy RZ-002, RZ-004 mezitím smazal jiný uživatel.")});
    EXPECT_EQ(w.storedProtocol(), 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
    // The window has read the selection again: what is left, priced.
    const auto rs = w.grdRevize()->recordset();
    // RZ-001 and RZ-003 remain, so the total is RZ-001's 5,200 alone.
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->valueAt(1, rs->columnIndex(QStringLiteral("cislo"))).toString(), QStringLiteral("RZ-003"));
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 5200 Kč"));
    ScriptedDialogs again;
    // The second "Tisk" asks nothing and stores the two remaining reports.
    w.Command1_Click(0);
    EXPECT_TRUE(again.messages().isEmpty()) << again.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.storedProtocol(), 0);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_zjist_prot = 'ZP00017'")), 2);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_rev_zpravy IN ('RZ-002', 'RZ-004')")), 0);
}

// --- many reports ----------------------------------------------------------------------------

// The joined rows of a query, one "a b c" per row.
QStringList rowTexts(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << q.value(c).toString();
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

// More reports than a connection takes bound values are priced and stored in full: with one bound
// value per id the window opens empty without a word and "Tisk" stores nothing.
TEST_P(InvoicingWindowTest, MoreReportsThanBoundValuesArePricedAndStoredInFull)
{
    const qint32 small = spaceWith(vesselWith(QStringLiteral("Vzdušník M"), QStringLiteral("EV-M"), QStringLiteral("S-M")), 5000);
    const qint32 large = spaceWith(vesselWith(QStringLiteral("Vzdušník V"), QStringLiteral("EV-V"), QStringLiteral("S-V")), 25000);
    QList<qint64> chosen;
    QStringList items, priced;
    // Every third report of thirty lies on the 25,000 L space: 10 × 5,200 + 20 × 1,500 = 82,000.
    for (int i = 1; i <= 30; ++i) {
        const bool big = i % 3 == 0;
        // Numbers RZ-101 to RZ-130, zero-padded to two digits so that text order is numeric order.
        const QString number = QStringLiteral("RZ-1%1").arg(i, 2, 10, QLatin1Char('0'));
        chosen << addReport(number, QStringLiteral("Provozní revize"), {big ? large : small});
        const QString price = big ? QStringLiteral("P2 5200") : QStringLiteral("P1 1500");
        // The expected item row: report number, band code, price, evidence number and serial.
        items << number + QLatin1Char(' ') + price + (big ? QStringLiteral(" EV-V S-V") : QStringLiteral(" EV-M S-M"));
        // The expected report row after storing: number, band code, price and the protocol number.
        priced << number + QLatin1Char(' ') + price + QStringLiteral(" ZP00017");
    }
    // Fewer than the thirty ids, more than the nine values of the protocol's header.
    sqlite3* handle = dbengine::sqliteHandle(DE1().connection());
    // sqlite3_limit sets the limit to 12 and returns the earlier one, which is put back after
    // "Tisk".
    const int limit = handle ? sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, 12) : 0;

    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    ASSERT_TRUE(w.openOn(chosen));
    const auto selected = w.grdRevize()->recordset();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->RecordCount(), 30);
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: 82000 Kč"));
    w.Command1_Click(0);
    // Restored before the ASSERT below, which could return early and leave the connection at 12.
    if (handle)
        sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, limit);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.storedProtocol(), 0);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("SELECT cena_celkem FROM zjistovaci_protokol WHERE id = ?"), {w.storedProtocol()}).toDouble(),
                     82000);
    // Both lists are ordered by report number, as items and priced were built.
    EXPECT_EQ(rowTexts(db(), QStringLiteral("SELECT cislo_rev_zpravy, cenik_kod, cena, evid_cislo_tns, vyr_cislo_tns "
                                            "FROM zjistovaci_protokol_revize WHERE cislo_zjist_prot = 'ZP00017' "
                                            "ORDER BY cislo_rev_zpravy")),
              items);
    EXPECT_EQ(rowTexts(db(), QStringLiteral("SELECT cislo, cenik_kod, fakturacni_cena, cislo_zjist_prot FROM revize "
                                            "WHERE cislo LIKE 'RZ-1%' ORDER BY cislo")),
              priced);
}

// More than a thousand reports are priced and stored in full, past a fill of the ids that stops at
// 999.
TEST_P(InvoicingWindowTest, MoreThanAThousandReportsArePricedAndStoredInFull)
{
    const qint32 small = spaceWith(vesselWith(QStringLiteral("Vzdušník M"), QStringLiteral("EV-M"), QStringLiteral("S-M")), 5000);
    const qint32 large = spaceWith(vesselWith(QStringLiteral("Vzdušník V"), QStringLiteral("EV-V"), QStringLiteral("S-V")), 25000);
    // 1,201 reports, of which every third is large: 400 × 5,200 + 801 × 1,500 = 3,281,500.
    constexpr int kMany = 1201;
    QList<qint64> chosen;
    double expected = 0;
    // The inserts run in one transaction.
    ASSERT_TRUE(db().transaction());
    for (int i = 1; i <= kMany; ++i) {
        const bool big = i % 3 == 0;
        chosen << addReport(QStringLiteral("RZ-%1").arg(10000 + i), QStringLiteral("Provozní revize"), {big ? large : small});
        expected += big ? 5200 : 1500;
    }
    ASSERT_TRUE(db().commit());

    ScriptedDialogs dialogs;
    frmRevize_fakturace w;
    ASSERT_TRUE(w.openOn(chosen));
    EXPECT_EQ(w.grdRevize()->recordset()->RecordCount(), kMany);
    // Counts the reports for which the window has no quote; every one must be priced.
    const auto unpriced = std::count_if(chosen.cbegin(), chosen.cend(), [&](qint64 id) { return !w.quoteOf(qint32(id)); });
    EXPECT_EQ(unpriced, 0);
    // The total is shown as a whole number of crowns.
    EXPECT_EQ(w.Label2(0)->text(), QStringLiteral("Cena za všechny revize: %1 Kč").arg(qint64(expected)));
    w.Command1_Click(0);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.storedProtocol(), 0);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize"), QStringLiteral("cislo_zjist_prot = 'ZP00017'")), kMany);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("SELECT SUM(fakturacni_cena) FROM revize WHERE cislo_zjist_prot = 'ZP00017'")).toDouble(),
                     expected);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("SELECT SUM(cena) FROM zjistovaci_protokol_revize WHERE cislo_zjist_prot = 'ZP00017'")).toDouble(),
                     expected);
}

// A failure while the window opens is shown and the window is not, instead of being only logged
// behind a window with nothing priced.
TEST_P(InvoicingWindowTest, AFailedOpeningIsShownAndTheWindowIsNotShown)
{
    QSqlQuery rename(db());
    // Renaming the price list's table makes reading it fail during the opening.
    ASSERT_TRUE(rename.exec(QStringLiteral("ALTER TABLE cenik RENAME TO cenik_jinde")));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    // Goes through openPricing, which opens the window and returns its outcome, instead of
    // constructing the window directly.
    const inspections::PricingOutcome outcome = inspections::openPricing(selection());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Zjišťovací protokol se nepodařilo otevřít.\n")))
        << dialogs.messages().first().toStdString();
    // Exactly one dialog is shown: the failure, not a window followed by a second notice.
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(outcome.protocolId, 0);
    // The busy cursor set for the opening is removed even though the opening failed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The error is still written to the log under the opening's name.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmRevize_fakturace.Form_Load()")));
}

// Runs every InvoicingWindowTest on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, InvoicingWindowTest, bothEngines(), engineTestName);

// --- reports another workstation changed meanwhile, counted

struct MeanwhileCase {
    const char* name;
    // How many reports the other connection deletes or stamps.
    int reports;
    bool deleted;   // else priced into another protocol
    // The expected text of the refusal's description.
    QString refusal;
    qsizetype numberLength = 9;   // "RZ-100000", then nines
};

// The first four of seven report numbers of 100,000 characters, as a message shows them.
QString fourLongNumbersShown()
{
    QStringList shown;
    for (int i = 0; i < 4; ++i)
        shown << QStringLiteral("RZ-%1").arg(100000 + i) + QString(21, u'9') + QStringLiteral("…") + QString(29, u'9');
    return shown.join(QStringLiteral(", "));
}

// A short list is named in full; a thousand reports show five numbers and "a dalších 995". Seven
// long numbers show four shortened numbers and "a dalších 3", so the count shown depends on the
// length as well.
const MeanwhileCase kMeanwhile[] = {
    // A refusal names the first few reports and counts the rest: naming a thousand, its box runs
    // off the screen.
    {"one_invoiced", 1, false, QStringLiteral("Zprávy RZ-100000 mezitím fakturoval jiný uživatel.")},
    {"a_few_deleted", 3, true, QStringLiteral("Zprávy RZ-100000, RZ-100001, RZ-100002 mezitím smazal jiný uživatel.")},
    {"a_thousand_invoiced", 1000, false,
     QStringLiteral("Zprávy RZ-100000, RZ-100001, RZ-100002, RZ-100003, RZ-100004 a dalších 995 mezitím fakturoval jiný "
                    "uživatel.")},
    {"a_thousand_deleted", 1000, true,
     QStringLiteral("Zprávy RZ-100000, RZ-100001, RZ-100002, RZ-100003, RZ-100004 a dalších 995 mezitím smazal jiný "
                    "uživatel.")},
    // Seven numbers of 100,000 characters make neither a message of 700,081 characters nor a box 89,964 px high.
    {"seven_long_numbers_invoiced", 7, false,
     QStringLiteral("Zprávy %1 a dalších 3 mezitím fakturoval jiný uživatel.").arg(fourLongNumbersShown()), 100'000},
};

struct OperatorsCase {
    const char* name;
    QStringList operators;
    QString refusal;
};
// Prints only the case name, so gtest does not print a 100,000-character operator name in its
// output.
void PrintTo(const OperatorsCase& c, std::ostream* os) { *os << c.name; }

// Two operators are named in full; a thousand show the first five and the count of the rest; a
// 100,000-character name is cut to its first 30 and last 29 characters around an ellipsis.
const OperatorsCase kOperators[] = {
    {"two", {QStringLiteral("Teplárna Brno"), QStringLiteral("Pivovar Sever")},
     QStringLiteral("Vybrané zprávy patří více provozovatelům: Teplárna Brno, Pivovar Sever")},
    // Neither every operator is named nor every character of a long name.
    {"a_thousand", numberedNames(QStringLiteral("Provozovatel %1"), 1000),
     QStringLiteral("Vybrané zprávy patří více provozovatelům: Provozovatel 1, Provozovatel 2, Provozovatel 3, "
                    "Provozovatel 4, Provozovatel 5 a dalších 995")},
    {"a_long_name", {QString(100'000, u'T'), QStringLiteral("Pivovar Sever")},
     QStringLiteral("Vybrané zprávy patří více provozovatelům: ") + QString(30, u'T') + QStringLiteral("…")
         + QString(29, u'T') + QStringLiteral(", Pivovar Sever")},
};

// A plain parameterised test with no database, because severalOperatorsRefusal only builds the
// message from a list of names.
class SeveralOperators : public ::testing::TestWithParam<OperatorsCase> {};

TEST_P(SeveralOperators, AreNamedAsFarAsTheMessageHolds)
{
    EXPECT_EQ(inspections::severalOperatorsRefusal(GetParam().operators), GetParam().refusal);
}

// Each instance is named after its case, as PrintTo prints it.
INSTANTIATE_TEST_SUITE_P(Names, SeveralOperators, ::testing::ValuesIn(kOperators),
                         [](const ::testing::TestParamInfo<OperatorsCase>& info) { return std::string(info.param.name); });

using MeanwhileRefusalTest = InvoicingTest;

TEST_P(MeanwhileRefusalTest, NamesTheFirstFewReportsAndHowManyMore)
{
    for (const MeanwhileCase& c : kMeanwhile) {
        SCOPED_TRACE(c.name);
        // The recursive query yields i from 0 to reports - 1, so reports rows numbered RZ-100000
        // upward, each followed by numberLength - 9 nines; the default of 9 adds none, and 100,000
        // adds 99,991.
        execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO revize (cislo, druh) SELECT 'RZ-' || CAST(100000 + i AS TEXT) || ?, "
                               "'Provozní revize' FROM n"),
                {c.reports - 1, QStringLiteral("%1").arg(QString(c.numberLength - 9, u'9'))});
        inspections::ProtocolDraft draft;
        QSqlQuery read(db());
        // The draft's items are read in report-number order, as the window would have listed them.
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT id, cislo FROM revize WHERE cislo LIKE 'RZ-1%' ORDER BY cislo")));
        while (read.next())
            draft.items << inspections::ProtocolItem{read.value(0).toInt(), std::nullopt, read.value(1).toString(),
                                                     {}, {}, {}, {}, {}};
        ASSERT_EQ(draft.items.size(), c.reports);
        // The other workstation, through its own connection, after the window read the reports.
        execute(c.deleted ? QStringLiteral("DELETE FROM revize WHERE cislo LIKE 'RZ-1%'")
                          : QStringLiteral("UPDATE revize SET cislo_zjist_prot = 'ZP00099' WHERE cislo LIKE 'RZ-1%'"));
        try {
            // storeProtocol must throw a RuntimeError whose description is the refusal; storing
            // anything fails the case.
            inspections::storeProtocol(draft);
            ADD_FAILURE() << "stored";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.description(), c.refusal);
        }
        EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
        // Removes the case's reports, so the next case in this loop starts with none.
        execute(QStringLiteral("DELETE FROM revize WHERE cislo LIKE 'RZ-1%'"));
    }
}

// Runs the meanwhile refusal cases on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, MeanwhileRefusalTest, bothEngines(), engineTestName);

}  // namespace
