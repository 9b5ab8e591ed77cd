/*
 * Checks the six plan report layouts that `planning` builds: width, caption, landscape
 * orientation, centring, PDF output over several pages, the columns they print and the fields they
 * leave out. Further tests cover order numbers fitted by `fitToValues`, growth of a row when its
 * text is long, and the header labels filled by `setOperatorAndCentre`. `planRows` makes the
 * synthetic table that each report is given through `setData`.
 */
#include "planning/PlanReports.h"
#include "report/ReportTestKit.h"
#include "support/TempFolder.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Plan rows in the work table's shape: cells " n" of their plan year ("5/3TF" in r1p), texts the
// first three letters of their column and the row's number ("pro7").
std::shared_ptr<TableData> planRows(int count, const QString& longPlace = QString())
{
    // Builds 44 cell columns, r1p to r11tz: eleven plan years, each with four kinds.
    QStringList columns;
    for (int n = 1; n <= 11; ++n)
        for (const char* k : {"p", "v", "zt", "tz"})
            columns << QStringLiteral("r%1%2").arg(n).arg(QLatin1String(k));
    const QStringList texts{"porcis", "umisteni", "nazev", "vyr_cis", "rok_vyr", "tlak", "objem", "teplota", "vychozi",
                            "1tz", "prostory_nazev", "snazev", "pnazev", "pid", "revizak_jmeno", "tns_evidencni_cislo"};
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        QVariantList row;
        for (const QString& c : columns)
            row << (c == QLatin1String("r1p") ? QStringLiteral("5/3TF") : QStringLiteral(" %1").arg(c.mid(1).toInt()));
        for (const QString& t : texts)
            row << (t == QLatin1String("umisteni") && !longPlace.isEmpty() ? longPlace : QStringLiteral("%1%2").arg(t.left(3)).arg(i));
        rows << row;
    }
    // The cell columns come first, followed by the texts, all in one table.
    return std::make_shared<TableData>(columns + texts, rows);
}

struct LayoutCase {
    const char* name;
    // The factory that builds the layout under test.
    DataReport (*make)();
    int width;
    const char* caption;
    const char* title;             // "" for none
    QStringList captions;          // column captions that must print
    QStringList absent;            // fields the layout does not print
};

const LayoutCase kLayouts[] = {
    {"Annual", planning::rptRevizePlanR, 14670, "Sestava", "PLÁN REVIZÍ PRO ROK",
     {"Poř.č.", "Umístění", "Teplota", "Provozní", "Vnitřní", "Zkouška těsnosti", "Tlaková zkouška"},
     {"txtvychozi", "txt1tz", "txtr2p"}},
    {"LongTermFirst", planning::rptRevizePlan, 14669, "Sestava - 1. díl", "PLÁN REVIZÍ",
     {"Výchozí", "1.TZ", "ZT"}, {"txtr7p", "lblLegendaT"}},
    {"LongTermSecond", planning::rptRevizePlan2, 14602, "Sestava - 2.díl", "", {"Výchozí", "1.TZ", "T - Vytištěno", "F - Fakturováno"},
     {"txtr6tz", "txtr1p", "lblNadpis"}},
    {"Overview", planning::rptRevizePlanPrehled, 14910, "Sestava - přehled plánovaných revizí", "PLÁN REVIZÍ - PŘEHLED",
     {"Datum naposledy provedených revizí", "Datum naplánovaných revizí", "Těsnost", "Tlaková"}, {"txtr3p", "txttlak"}},
    {"InspectorAnnual", planning::rptRevizePlanR_revizak, 15520, "Sestava", "PLÁN REVIZÍ PRO ROK",
     {"Revizní technik:", "Výchozí", "1.TZ", "Provozovatel", "Středisko"}, {"lbl_p_nazev", "txtr2p"}},
    {"InspectorMonthly", planning::rptRevizePlanM_revizak, 15555, "Sestava", "PLÁN REVIZÍ NA",
     {"Revizní technik:", "Výchozí", "1.TZ", "Provozovatel", "Středisko"}, {"lbl_p_nazev", "txtr2p"}},
};

class PlanLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PlanLayout, LandscapeA4CentredWithItsColumnsAndTitle)
{
    const LayoutCase& c = GetParam();
    DataReport r = c.make();
    EXPECT_EQ(r.reportWidth(), c.width);
    EXPECT_EQ(r.caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(r.pageSetup().orientation, QPageLayout::Landscape);
    // The left margin centres the report's width on the long side of A4.
    EXPECT_EQ(r.pageSetup().leftMargin, centredLeftMargin(a4LongSide, c.width));
    // Forty rows are enough to need at least two pages in every layout.
    r.setData(planRows(40));
    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("plan.pdf"));
    r.exportPdf(pdf);
    const QSizeF size = reporttest::pdfPageSize(pdf);
    EXPECT_GT(size.width(), size.height());
    const int pages = reporttest::pdfPageCount(pdf);
    EXPECT_GE(pages, 2);
    const QString first = reporttest::pdfText(pdf, 1).simplified();
    if (*c.title) {
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.title))) << first.toStdString();
    }
    for (const QString& caption : c.captions)
        EXPECT_TRUE(first.contains(caption)) << caption.toStdString();
    const QString last = reporttest::pdfText(pdf, pages).simplified();
    // "pro40" is the last row's space name, so finding it on the last page shows that no row was
    // lost.
    EXPECT_TRUE(last.contains(QStringLiteral("pro40"))) << "every row prints";
    EXPECT_FALSE(last.contains(QString::fromUtf8(c.title).isEmpty() ? QStringLiteral("@") : QString::fromUtf8(c.title)))
        << "the title is printed once";
    // The first caption also appears on the last page, which shows the page header is repeated.
    EXPECT_TRUE(last.contains(c.captions.first())) << "the page header repeats";

    const PageLayout laidOut = r.layOut();
    for (const QString& name : c.absent)
        EXPECT_EQ(laidOut.pages[0].find(name), nullptr) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlanLayout, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of planRows with the given order numbers in porcis.
std::shared_ptr<TableData> withOrderNumbers(const std::shared_ptr<TableData>& rows, const QStringList& numbers)
{
    // Copies every row unchanged except the `porcis` column. `numbers.value` gives an empty text
    // for a row beyond the list.
    const int column = rows->columnIndex(QStringLiteral("porcis"));
    QList<QVariantList> out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < rows->columns().size(); ++c)
            row << (c == column ? QVariant(numbers.value(r)) : rows->value(r, c));
        out << row;
    }
    return std::make_shared<TableData>(rows->columns(), out);
}

struct OrderCase {
    const char* name;
    QStringList numbers;
    // When true, the numbers longer than ten characters must wrap onto several lines.
    bool wraps;   // even the smallest size does not hold the widest
};

class PlanOrderNumbers : public testing::TestWithParam<std::tuple<LayoutCase, OrderCase>> {};

// An order number prints whole in every plan layout: a column that cuts it prints "EV-00" for
// "EV-001".
TEST_P(PlanOrderNumbers, PrintWholeInTheirColumnNeverOverThePlace)
{
    const LayoutCase& l = std::get<0>(GetParam());
    const OrderCase& c = std::get<1>(GetParam());
    DataReport r = l.make();
    const auto rows = withOrderNumbers(planRows(int(c.numbers.size())), c.numbers);
    // Sizes the order-number column to the given values before the data is set and laid out.
    planning::fitToValues(r, *rows, QStringLiteral("porcis"));
    r.setData(rows);
    const PageLayout pages = r.layOut();
    const QList<const PageItem*> numbers = pages.pages[0].findAll(QStringLiteral("txtporcis"));
    const QList<const PageItem*> places = pages.pages[0].findAll(QStringLiteral("txtumisteni"));
    ASSERT_EQ(numbers.size(), c.numbers.size());
    ASSERT_EQ(places.size(), c.numbers.size());
    for (int i = 0; i < numbers.size(); ++i) {
        const PageItem* n = numbers[i];
        EXPECT_EQ(n->lines.join(QString()), c.numbers[i]);
        // A number wraps only when the case allows it and the number is longer than ten
        // characters; "EV-2004/000123-A" has 16.
        EXPECT_EQ(n->lines.size() > 1, c.wraps && c.numbers[i].size() > 10) << c.numbers[i].toStdString();
        // The number's box must end before the place column starts, so the two never overlap.
        EXPECT_LT(n->rect.right(), places[i]->rect.left());
        const QFontMetricsF metrics(n->font.toQFont());
        // Each printed line must fit the box's width in the font actually used.
        for (const QString& line : n->lines)
            EXPECT_LE(metrics.horizontalAdvance(line), n->rect.width()) << line.toStdString();
        // The font may shrink to fit, but must stay between 6 and 8.25.
        EXPECT_LE(n->font.size, 8.25);
        EXPECT_GE(n->font.size, 6.0);
    }
    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("plan.pdf"));
    r.exportPdf(pdf);
    const QString text = reporttest::pdfText(pdf, 1);
    for (const QString& number : c.numbers)
        EXPECT_TRUE(text.contains(number) || (c.wraps && number.size() > 10)) << number.toStdString() << "\n"
                                                                              << text.toStdString();
}

// Every layout is run with both the short and the long numbers.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlanOrderNumbers,
    testing::Combine(testing::ValuesIn(kLayouts),
                     testing::Values(OrderCase{"Short", {"EV-001", "EV-002", "EV-999", "1"}, false},
                                     OrderCase{"Long", {"EV-001", "EV-2004/000123-A"}, true})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

// A cell or a growing field too long for its width wraps, the row grows, and the rules follow.
TEST(PlanLayoutGrowth, LongTextMakesItsRowTaller)
{
    DataReport r = planning::rptRevizePlanPrehled();
    // Both rows get a long place text, long enough to wrap in the overview layout.
    r.setData(planRows(2, QStringLiteral("Kotelna v suterénu hlavní budovy za skladem")));
    const PageLayout pages = r.layOut();
    const QList<const PageItem*> places = pages.pages[0].findAll(QStringLiteral("txtumisteni"));
    ASSERT_EQ(places.size(), 2);
    EXPECT_GT(places[0]->lines.size(), 1);
    // The distance between the two rows' tops is the height of the first row.
    const int rowHeight = places[1]->top() - places[0]->top();
    EXPECT_GT(rowHeight, 270);
    // `linLevy` is a rule drawn once per row; its height must equal the grown row height.
    const QList<const PageItem*> ends = pages.pages[0].findAll(QStringLiteral("linLevy"));
    ASSERT_EQ(ends.size(), 2);
    EXPECT_EQ(ends[0]->rect.height(), rowHeight) << "the row's rule reaches its foot";
}

TEST(PlanHeader, OperatorAndCentreFillTheirLabels)
{
    DataReport r = planning::rptRevizePlanR();
    // The keys are the header fields; the p keys are the operator's and the s keys are the
    // centre's.
    planning::setOperatorAndCentre(r, {{"pnazev", "Teplárna"}, {"padresa", "Tovární 5"}, {"ppsc", "602 00"},
                                       {"pmesto", "Brno"}, {"snazev", "Kotelna"}, {"sadresa", "Dvorní 1"},
                                       {"spsc", "612 00"}, {"smesto", "Líšeň"}});
    QStringList texts;
    for (const char* name : {"lbl_p_nazev", "lbl_p_adresa", "lbl_p_psc", "lbl_p_mesto", "lbl_s_nazev", "lbl_s_adresa",
                             "lbl_s_psc", "lbl_s_mesto"})
        texts << r.control(QStringLiteral("PageHeader"), QString::fromLatin1(name)).caption;
    EXPECT_EQ(texts, (QStringList{"Teplárna", "Tovární 5", "602 00", "Brno", "Kotelna", "Dvorní 1", "612 00", "Líšeň"}));
}

}  // namespace
