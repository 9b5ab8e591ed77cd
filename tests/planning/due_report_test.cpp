/*
 * Tests the due-list report built by rptRevizeNeprovedene. A parameterised suite checks how
 * fillDueListHeader turns an optional computation and a name map into the date caption and the
 * operator's and centre's four label lines. Two printout tests then fill the header, attach
 * generated rows with setData, and either export a PDF into a temporary folder or inspect the
 * laid-out pages directly.
 */
#include "planning/DueListReport.h"
#include "report/ReportTestKit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Keys starting with p feed the operator's labels and keys starting with s feed the centre's, as
// the expected captions in kHeaders show.
const QVariantMap kNames{{"pnazev", "Teplárna"}, {"padresa", "Tovární 5"}, {"ppsc", "602 00"}, {"pmesto", "Brno"},
                         {"snazev", "Kotelna"},  {"sadresa", "Dvorní 1"},  {"spsc", "612 00"}, {"smesto", "Líšeň"}};

struct HeaderCase {
    const char* name;
    std::optional<planning::DueListComputation> computation;
    QStringList expected;   // date, operator's four lines, centre's four lines
};

// A zero in either number of the computation keeps the catch-all text with blank lines for that
// side. The date prints as day.month.year without leading zeros, so QDate(2004, 3, 5) gives
// "5.3.2004".
const HeaderCase kHeaders[] = {
    {"NoComputation", std::nullopt,
     {" ", "všichni provozovatelé", " ", " ", " ", "všechna střediska", " ", " ", " "}},
    {"Neither", planning::DueListComputation{QDate(2004, 1, 19), 0, 0},
     {"19.1.2004", "všichni provozovatelé", " ", " ", " ", "všechna střediska", " ", " ", " "}},
    {"OperatorOnly", planning::DueListComputation{QDate(2004, 3, 5), 5, 0},
     {"5.3.2004", "Teplárna", "Tovární 5", "602 00", "Brno", "všechna střediska", " ", " ", " "}},
    {"CentreOnly", planning::DueListComputation{QDate(2004, 12, 31), 0, 7},
     {"31.12.2004", "všichni provozovatelé", " ", " ", " ", "Kotelna", "Dvorní 1", "612 00", "Líšeň"}},
    {"Both", planning::DueListComputation{QDate(2004, 2, 29), 5, 7},
     {"29.2.2004", "Teplárna", "Tovární 5", "602 00", "Brno", "Kotelna", "Dvorní 1", "612 00", "Líšeň"}},
};

class DueListHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(DueListHeader, DescribesTheStoredChoices)
{
    DataReport r = planning::rptRevizeNeprovedene();
    planning::fillDueListHeader(r, GetParam().computation, kNames);
    // The date label lives in ReportHeader while the eight name labels live in PageHeader; the
    // collection order must match the expected list.
    QStringList texts{r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblDatum")).caption};
    for (const char* name : {"lbl_p_nazev", "lbl_p_adresa", "lbl_p_psc", "lbl_p_mesto", "lbl_s_nazev", "lbl_s_adresa",
                             "lbl_s_psc", "lbl_s_mesto"})
        texts << r.control(QStringLiteral("PageHeader"), QString::fromLatin1(name)).caption;
    EXPECT_EQ(texts, GetParam().expected);
}

// Each case's name becomes the test name, so the names must stay unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, DueListHeader, testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows in the work table's shape: Mesic, evidence number, name of the vessel and of the space.
std::shared_ptr<TableData> dueRows(int count)
{
    QList<QVariantList> rows;
    // The month cycles with i % 12 + 1, so row 1 gives "2/04" and row 12 gives "1/04". The fourth
    // column holds a space name that the printout must not show.
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{QStringLiteral("%1/04").arg(i % 12 + 1), QStringLiteral("E-%1").arg(i),
                             QStringLiteral("Vzdušník %1").arg(i), QStringLiteral("plášť %1").arg(i),
                             QStringLiteral("V-%1").arg(i), QStringLiteral("Teplárna"), QStringLiteral("Kotelna"),
                             QStringLiteral("Tlaková zkouška")};
    return std::make_shared<TableData>(QStringList{"Mesic", "tns_evidencni_cislo", "tns_nazev", "nazev_tns",
                                                   "tns_vyr_cislo", "provozovatel_nazev", "strediska_nazev", "druh"},
                                       rows);
}

TEST(DueListPrintout, PortraitA4RuledTableWithTheVesselsName)
{
    DataReport r = planning::rptRevizeNeprovedene();
    EXPECT_EQ(r.caption(), QStringLiteral("Sestava"));
    EXPECT_EQ(r.pageSetup().orientation, QPageLayout::Portrait);
    // The left margin centres a table 9270 units wide on the short side of A4.
    EXPECT_EQ(r.pageSetup().leftMargin, centredLeftMargin(a4ShortSide, 9270));
    planning::fillDueListHeader(r, planning::DueListComputation{QDate(2004, 1, 31), 5, 7}, kNames);
    r.setData(dueRows(60));
    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("due.pdf"));
    r.exportPdf(pdf);
    // Sixty rows are enough to spill onto exactly a second page.
    EXPECT_EQ(reporttest::pdfPageCount(pdf), 2);
    const QSizeF size = reporttest::pdfPageSize(pdf);
    EXPECT_LT(size.width(), size.height());
    const QString first = reporttest::pdfText(pdf, 1).simplified();
    for (const char* text : {"Neprovedené revize k datu: 31.1.2004", "Provozovatel:", "Středisko:", "Teplárna",
                             "602 00 Brno", "612 00 Líšeň", "Měsíc", "Evidenční č.", "Výr. číslo", "Druh revize",
                             "2/04 E-1 Vzdušník 1 V-1 Teplárna Kotelna Tlaková zkouška"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("plášť"))) << "the column Název shows the vessel's name";
    const QString second = reporttest::pdfText(pdf, 2).simplified();
    EXPECT_FALSE(second.contains(QStringLiteral("Neprovedené revize"))) << "the title is printed once";
    // The page header repeats on the second page, so the operator's name and address appear again
    // even though the title does not.
    EXPECT_TRUE(second.contains(QStringLiteral("Teplárna Tovární 5"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("E-60")));
}

TEST(DueListPrintout, EveryRowIsRuledAndTheTableClosedAfterTheLast)
{
    DataReport r = planning::rptRevizeNeprovedene();
    // An empty computation and an empty name map still lay out, which keeps this test on the
    // detail rows alone.
    planning::fillDueListHeader(r, std::nullopt, {});
    r.setData(dueRows(3));
    const PageLayout pages = r.layOut();
    ASSERT_EQ(pages.pageCount(), 1);
    const Page& page = pages.pages[0];
    int rules = 0;
    for (const PageItem& item : page.items)
        rules += item.kind == ItemKind::Line && item.section == QLatin1String("sqlRevizeNeprovedene_Detail");
    // Each detail row carries eight rules, so three rows give 24.
    EXPECT_EQ(rules, 3 * 8);
    const PageItem* closing = page.find(QStringLiteral("Line2"));
    ASSERT_NE(closing, nullptr);
    const QList<const PageItem*> months = page.findAll(QStringLiteral("txtMesic"));
    ASSERT_EQ(months.size(), 3);
    // The closing rule Line2 sits 285 units below the top of the last row's month field.
    EXPECT_EQ(closing->top(), months.last()->top() + 285);
}

}  // namespace
