/*
 * Checks the report engine's layout step with GoogleTest: centred page margins, case-insensitive
 * lookup of sections and controls, Czech value formatting, growing and wrapping text, page breaks
 * with repeated and print-once bands, group hierarchies and font mapping. Most tests build a
 * DataReport, often through vesselList and numberedRows, call layOut() and inspect the PageLayout
 * by item name, top, rect and lines. Positions are in twips on an A4 page of 11906 x 16838, where
 * the tests expect the body to start at a 1440 top margin. Error paths go through raisedNumber,
 * which the tests expect to return the raised error number, or 0 when nothing was raised.
 */
#include "support/RaisedError.h"
#include "ReportTestKit.h"

#include "platform/RuntimeError.h"
#include "platform/report/ValueFormat.h"

#include <QFile>
#include <cmath>
#include <limits>

#include <QDateTime>
#include <QFontInfo>
#include <QFontMetricsF>

using namespace report;
using reporttest::numberedRows;
using reporttest::describePages;
using reporttest::vesselList;

namespace {

// Joins the lines of every item with this name over all pages in page order, so a text split
// across pages or repeated per row reads as one list.
QStringList allLines(const PageLayout& layout, const QString& name)
{
    QStringList lines;
    for (const Page& page : layout.pages) {
        for (const PageItem* item : page.findAll(name))
            lines += item->lines;
    }
    return lines;
}

// prefix must hold %1; e.g. ("TNS %1", 3) gives TNS 1, TNS 2, TNS 3.
QStringList numbered(const QString& prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix.arg(i);
    return lines;
}

// --- page set-up ------------------------------------------------------------------

struct MarginCase {
    const char* name;
    int pageWidth;
    int reportWidth;
    int leftMargin;
    // 0 means no error is expected.
    int error = 0;
};

// Lets gtest print the case by its name instead of its bytes.
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class CentredMargin : public ::testing::TestWithParam<MarginCase> {};

TEST_P(CentredMargin, HalvesTheRestToEven)
{
    // Stays 0 when the call raises, because the assignment inside the lambda then never runs; the
    // overflow case expects exactly that 0.
    int margin = 0;
    const MarginCase& c = GetParam();
    EXPECT_EQ(raisedNumber([&] { margin = centredLeftMargin(c.pageWidth, c.reportWidth); }), c.error);
    EXPECT_EQ(margin, c.leftMargin);
}

// Half the free width, with a half rounded to even: 11906 - 9015 = 2891 gives 1445.5 and then
// 1446, 2889 gives 1444.5 and then 1444, and 1099 gives 549.5 and then 550, while 1097 gives 548.
// A report wider than the page gives a negative margin, e.g. -194 / 2 = -97.
INSTANTIATE_TEST_SUITE_P(report, CentredMargin,
    ::testing::Values(MarginCase{"standard_a4", 11906, 9015, 1446},
                      MarginCase{"narrow_page_half_down", 11904, 9015, 1444},
                      MarginCase{"even_difference", 11905, 9015, 1445},
                      MarginCase{"customer_width", 11906, 9120, 1393},
                      MarginCase{"landscape_half_up_to_even", 16838, 15739, 550},
                      MarginCase{"landscape_half_down_to_even", 16838, 15741, 548},
                      MarginCase{"wider_than_page", 11906, 12100, -97},
                      // A difference beyond 32 bits raises the overflow error instead of being halved into a margin.
                      MarginCase{"difference_overflows", 11906, std::numeric_limits<int>::min(), 0, errOverflow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(reportPageSetup, WiderThanPageKeepsNegativeMarginAndLaysOut)
{
    DataReport r(QStringLiteral("rptSiroky"));
    r.setReportWidth(12100);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 300)
        .addLabel(QStringLiteral("lblA"), QRect(200, 0, 11000, 240), QStringLiteral("široký"));
    const PageLayout pages = r.layOut();
    EXPECT_EQ(r.pageSetup().leftMargin, -97);
    ASSERT_EQ(pages.pageCount(), 1);
    // Items sit at the left margin plus their design x: -97 + 200 = 103.
    EXPECT_EQ(pages.pages[0].find(QStringLiteral("lblA"))->rect.x(), 103);
}

TEST(reportPageSetup, PortraitReportAfterLandscapeStaysPortrait)
{
    // Each report keeps its own set-up: the landscape plan gets (16838 - 14670) / 2 = 1084, and
    // the list laid out after it still gets a portrait page.
    DataReport plan(QStringLiteral("rptPlan"));
    plan.setReportWidth(14670);
    plan.setUpPage(QPageLayout::Landscape);
    plan.addSection(SectionKind::Detail, QStringLiteral("Detail"), 300);
    DataReport list = vesselList(numberedRows(3));

    const PageLayout planPages = plan.layOut();
    const PageLayout listPages = list.layOut();
    EXPECT_EQ(planPages.pageSize(), QSize(16838, 11906));
    EXPECT_EQ(plan.pageSetup().leftMargin, 1084);
    EXPECT_EQ(listPages.pageSize(), QSize(11906, 16838));
    EXPECT_EQ(list.pageSetup().leftMargin, centredLeftMargin(11906, 8565));
}

// --- names ------------------------------------------------------------------------

struct NameCase {
    const char* name;
    const char* section;
    const char* control;
    int error;  // 0: found
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ReportNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReportNames, FoundWithoutRegardToCase)
{
    DataReport r = vesselList(numberedRows(1));
    // The control is added to PageHeader only, so finding it from ReportHeader must fail.
    r.section(QStringLiteral("PageHeader")).addLabel(QStringLiteral("lblX"), QRect(0, 0, 100, 100), QString());
    // The check on the name runs only when the lookup succeeds; a failed lookup shows as the error
    // number compared below.
    const int error = raisedNumber([&] {
        ReportControl& c = r.control(QString::fromUtf8(GetParam().section), QString::fromUtf8(GetParam().control));
        EXPECT_EQ(c.name, QStringLiteral("lblX"));
    });
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(report, ReportNames,
    ::testing::Values(NameCase{"exact", "PageHeader", "lblX", 0},
                      NameCase{"upper_case_control", "PageHeader", "LBLX", 0},
                      NameCase{"lower_case_section", "pageheader", "lblx", 0},
                      NameCase{"unknown_control", "PageHeader", "lblY", errUnknownName},
                      NameCase{"control_of_other_section", "ReportHeader", "lblX", errUnknownName},
                      NameCase{"unknown_section", "Hlavicka", "lblX", errUnknownName}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(reportFill, CaptionAndVisibilityReachThePage)
{
    DataReport r = vesselList(numberedRows(1));
    r.control(QStringLiteral("reportheader"), QStringLiteral("LBLTITUL")).setCaption(QStringLiteral("Provozovatel s.r.o."));
    r.control(QStringLiteral("ReportFooter"), QStringLiteral("lblKonec")).setVisible(false);
    // A new caption replaces the label's text on the page, and a hidden control yields no page
    // item at all, so find returns nullptr.
    const Page page = r.layOut().pages.at(0);
    EXPECT_EQ(page.find(QStringLiteral("lblTitul"))->text(), QStringLiteral("Provozovatel s.r.o."));
    EXPECT_EQ(page.find(QStringLiteral("lblKonec")), nullptr);
}

// The fill of one copy never reaches the design, so it hides no label in the next print.
TEST(reportFill, FillOfOneCopyDoesNotReachTheDesign)
{
    // Copies start from the design; hiding a label and a section in first must leave both printed
    // in second.
    const DataReport design = vesselList(numberedRows(1));
    DataReport first = design;
    first.control(QStringLiteral("ReportHeader"), QStringLiteral("lblTitul")).setVisible(false);
    first.section(QStringLiteral("ReportFooter")).setVisible(false);
    DataReport second = design;
    const Page page = second.layOut().pages.at(0);
    EXPECT_NE(page.find(QStringLiteral("lblTitul")), nullptr);
    EXPECT_NE(page.find(QStringLiteral("lblKonec")), nullptr);
}

TEST(reportFill, UnknownFieldRaises)
{
    DataReport r = vesselList(numberedRows(2));
    // The field binds a column that numberedRows does not have; adding it succeeds and layOut
    // raises.
    r.section(QStringLiteral("Detail")).addField(QStringLiteral("txtChybi"), QRect(4000, 0, 1000, 240), QStringLiteral("chybi"));
    EXPECT_EQ(raisedNumber([&] { r.layOut(); }), errUnknownName);
}

// --- values -----------------------------------------------------------------------

struct ValueCase {
    const char* name;
    QVariant value;
    QString format;
    QString text;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class FieldValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FieldValues, PrintAsCzechText)
{
    // An empty format means the default rendering for the value's type.
    EXPECT_EQ(formatValue(GetParam().value, GetParam().format), GetParam().text);
}

// Dates print as d.M.yyyy without leading zeros, a datetime at midnight as its date, decimals with
// a comma, and "#,##0" groups thousands with a no-break space (U+00A0); both null variants print
// nothing.
INSTANTIATE_TEST_SUITE_P(report, FieldValues,
    ::testing::Values(ValueCase{"null_prints_empty", QVariant(), {}, {}},
                      ValueCase{"typed_null_prints_empty", QVariant(QMetaType(QMetaType::QString)), {}, {}},
                      ValueCase{"date_without_leading_zeros", QDate(2004, 3, 5), {}, QStringLiteral("5.3.2004")},
                      ValueCase{"midnight_prints_date_only", QDateTime(QDate(2004, 3, 5), QTime(0, 0)), {}, QStringLiteral("5.3.2004")},
                      ValueCase{"date_with_pattern", QDate(2004, 3, 5), QStringLiteral("dd.MM.yyyy"), QStringLiteral("05.03.2004")},
                      ValueCase{"decimal_comma", 12.5, {}, QStringLiteral("12,5")},
                      ValueCase{"whole_number", 42, {}, QStringLiteral("42")},
                      ValueCase{"fixed_decimals", 3.14159, QStringLiteral("0.00"), QStringLiteral("3,14")},
                      ValueCase{"grouped_thousands", 1234567, QStringLiteral("#,##0"), QStringLiteral("1\u00a0234\u00a0567")},
                      ValueCase{"text_as_is", QStringLiteral("Tlaková nádoba"), {}, QStringLiteral("Tlaková nádoba")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- growth -----------------------------------------------------------------------

DataReport growthReport(const QString& text, bool canGrow)
{
    // lblStav may grow and starts at y 100; lblPod lies below it at y 400 and lblVedle beside it
    // at x 5000 on the same top. The report footer follows the 1000-twip detail, so it shows
    // whether the section itself grew.
    DataReport r(QStringLiteral("rptRust"));
    r.setReportWidth(9015);
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 1000);
    detail.addLabel(QStringLiteral("lblStav"), QRect(200, 100, 4000, 225), text).setCanGrow(canGrow);
    detail.addLabel(QStringLiteral("lblPod"), QRect(200, 400, 4000, 225), QStringLiteral("pod"));
    detail.addLabel(QStringLiteral("lblVedle"), QRect(5000, 100, 2000, 225), QStringLiteral("vedle"));
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 300)
        .addLabel(QStringLiteral("lblPata"), QRect(0, 0, 2000, 225), QStringLiteral("pata"));
    return r;
}

TEST(reportGrowth, ThreeLineLabelPushesLabelBelowByTwoLines)
{
    const Page page = growthReport(QStringLiteral("jedna\ndvě\ntři"), true).layOut().pages.at(0);
    const PageItem* grown = page.find(QStringLiteral("lblStav"));
    const int line = grown->lineHeight;
    // Guards the expectations below: with a zero line height every "+ 2 * line" would pass without
    // any growth.
    ASSERT_GT(line, 150);
    EXPECT_EQ(grown->lines, (QStringList{QStringLiteral("jedna"), QStringLiteral("dvě"), QStringLiteral("tři")}));
    // Three lines on a one-line label add two line heights to it; items below move by that growth,
    // the item beside keeps its top, and the section and the footer after it grow too.
    EXPECT_EQ(grown->rect.height(), 225 + 2 * line);
    EXPECT_EQ(page.find(QStringLiteral("lblPod"))->top(), 1440 + 400 + 2 * line);
    EXPECT_EQ(page.find(QStringLiteral("lblVedle"))->top(), 1440 + 100);  // beside, not below
    EXPECT_EQ(page.find(QStringLiteral("lblPata"))->top(), 1440 + 1000 + 2 * line);  // the section grew
}

TEST(reportGrowth, FixedLabelClipsToItsHeight)
{
    const Page page = growthReport(QStringLiteral("jedna\ndvě\ntři"), false).layOut().pages.at(0);
    const PageItem* fixed = page.find(QStringLiteral("lblStav"));
    // Without growth only the first line is kept and the design height of 225 stays, so nothing
    // moves.
    EXPECT_EQ(fixed->lines, QStringList{QStringLiteral("jedna")});
    EXPECT_EQ(fixed->rect.height(), 225);
    EXPECT_EQ(page.find(QStringLiteral("lblPod"))->top(), 1440 + 400);
    EXPECT_EQ(page.find(QStringLiteral("lblPata"))->top(), 1440 + 1000);
}

TEST(reportGrowth, LongTextWrapsWithinTheLabelWidth)
{
    const QString text = QStringLiteral("Nádoba je bez závad, pojistný ventil byl odzkoušen a manometr je v pořádku, "
                                        "hladinoměr i uzavírací armatura jsou funkční.");
    const Page page = growthReport(text, true).layOut().pages.at(0);
    const PageItem* grown = page.find(QStringLiteral("lblStav"));
    ASSERT_GE(grown->lines.size(), 3);
    // Joining the lines with single spaces restores the text, so every break replaced one space
    // and dropped no word; each line must also fit the 4000-twip width.
    EXPECT_EQ(grown->lines.join(QLatin1Char(' ')), text);
    const QFontMetricsF metrics(grown->font.toQFont());
    for (const QString& line : grown->lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 4000.0) << line.toStdString();
}

TEST(reportGrowth, GrowingFieldStretchesTheRulesOfItsBand)
{
    DataReport r(QStringLiteral("rptNeprovedene"));
    r.setReportWidth(9270);
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 285);
    detail.addField(QStringLiteral("txtNazev"), QRect(56, 0, 1000, 240), QStringLiteral("nazev")).setCanGrow(true);
    detail.addLine(QStringLiteral("linLeva"), QPoint(0, 0), QPoint(0, 285));
    detail.addLine(QStringLiteral("linPrava"), QPoint(1100, 0), QPoint(1100, 285));
    // Rules spanning the band's full design height (0 to 285) stretch with the grown row, and the
    // short rule reaching only 100 does not.
    detail.addLine(QStringLiteral("linKratka"), QPoint(2000, 0), QPoint(2000, 100));
    detail.addLine(QStringLiteral("linVzhuru"), QPoint(2100, 285), QPoint(2100, 0));  // drawn bottom to top
    // The column is "NAZEV" while the field binds "nazev", so this also relies on column lookup
    // ignoring case.
    r.setData(std::make_shared<TableData>(QStringList{QStringLiteral("NAZEV")},
                                          QList<QVariantList>{{QStringLiteral("a\nb\nc")}, {QStringLiteral("d")}}));
    const Page page = r.layOut().pages.at(0);
    const auto left = page.findAll(QStringLiteral("linLeva"));
    const auto fields = page.findAll(QStringLiteral("txtNazev"));
    ASSERT_EQ(left.size(), 2);
    const int line = fields[0]->lineHeight;
    EXPECT_EQ(left[0]->rect.height(), 285 + 2 * line);
    EXPECT_EQ(page.findAll(QStringLiteral("linPrava"))[0]->rect.height(), 285 + 2 * line);
    EXPECT_EQ(page.findAll(QStringLiteral("linKratka"))[0]->rect.height(), 100);  // does not span the band
    // A rule drawn upwards stretches with its band and is not pushed below the grown text.
    EXPECT_EQ(page.findAll(QStringLiteral("linVzhuru"))[0]->rect,
              QRect(left[0]->rect.x() + 2100, left[0]->top(), 0, 285 + 2 * line));
    EXPECT_EQ(left[1]->top(), left[0]->bottom());  // the next row starts under the grown one
    EXPECT_EQ(left[1]->rect.height(), 285);
}

// A rule declared before a field reaching below the band's design reaches the band's bottom too.
TEST(reportGrowth, RulesReachTheBottomWhateverTheirOrder)
{
    // The field ends at 60 + 240 = 300, below the 285-twip band, so the band takes that height and
    // both rules must reach 300, whether declared before or after the field.
    DataReport r(QStringLiteral("rptNeprovedene"));
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 285);
    detail.addLine(QStringLiteral("linLeva"), QPoint(0, 0), QPoint(0, 285));
    detail.addField(QStringLiteral("txtNazev"), QRect(56, 60, 1000, 240), QStringLiteral("nazev"));
    detail.addLine(QStringLiteral("linPrava"), QPoint(1100, 0), QPoint(1100, 285));
    r.setData(numberedRows(2));
    const Page page = r.layOut().pages.at(0);
    const auto fields = page.findAll(QStringLiteral("txtNazev"));
    ASSERT_EQ(fields.size(), 2);
    for (const char* rule : {"linLeva", "linPrava"}) {
        const auto lines = page.findAll(QString::fromLatin1(rule));
        ASSERT_EQ(lines.size(), 2) << rule;
        EXPECT_EQ(lines[0]->bottom(), fields[0]->bottom()) << rule;
        EXPECT_EQ(lines[1]->top(), lines[0]->bottom()) << rule;
    }
}

// Where a text's box ends against its own width: a text that fits stays one line, one that
// does not breaks at its words, and characters that break by themselves always do.
struct WrapCase {
    const char* name;
    QString text;
    // The box width is this text's advance plus delta twips.
    QString measured;  // the box is as wide as this text's advance, plus delta twips
    int delta;
    QStringList lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksOnlyWhatDoesNotFit)
{
    const WrapCase& c = GetParam();
    // Rounded up first, so delta 0 gives a box exactly as wide as the measured text and -1 gives
    // one twip too narrow.
    const int width = int(std::ceil(QFontMetricsF(ReportFont{}.toQFont()).horizontalAdvance(c.measured))) + c.delta;
    DataReport r(QStringLiteral("rptZalomeni"));
    r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 1000)
        .addLabel(QStringLiteral("lblText"), QRect(0, 0, width, 225), c.text)
        .setCanGrow(true);
    const PageItem* item = r.layOut().pages.at(0).find(QStringLiteral("lblText"));
    EXPECT_EQ(item->lines, c.lines);
    // Each line after the first adds one line height to the label.
    EXPECT_EQ(item->rect.height(), 225 + int(c.lines.size() - 1) * item->lineHeight);
}

const QString kKind = QStringLiteral("Provozní revize");

// Blanks at the end may hang over the box and spaces at the start stay; a word wider than the box
// breaks inside; a line separator or newline always starts a new line; a soft hyphen in a box wide
// enough stays inside one line.
INSTANTIATE_TEST_SUITE_P(report, TextWrap,
    ::testing::Values(
        WrapCase{"FitsWithRoom", kKind, kKind, 500, {kKind}},
        WrapCase{"AsWideAsItsBox", kKind, kKind, 0, {kKind}},
        WrapCase{"OneTwipTooWide", kKind, kKind, -1, {QStringLiteral("Provozní"), QStringLiteral("revize")}},
        WrapCase{"TrailingBlanksHangOverTheBox", kKind + QStringLiteral("      "), kKind, 1, {kKind}},
        WrapCase{"LeadingBlanksStay", QStringLiteral("  ") + kKind, QStringLiteral("  ") + kKind, 0, {QStringLiteral("  ") + kKind}},
        WrapCase{"BreaksBetweenWords", QStringLiteral("Provozní revize, vnitřní revize a tlaková zkouška"),
                 QStringLiteral("vnitřní revize a"), 0,
                 {QStringLiteral("Provozní"), QStringLiteral("revize, vnitřní"), QStringLiteral("revize a"),
                  QStringLiteral("tlaková"), QStringLiteral("zkouška")}},
        WrapCase{"LineSeparatorBreaksAWideBox", QStringLiteral("jedna") + QChar(QChar::LineSeparator) + QStringLiteral("dvě"),
                 QStringLiteral("jedna dvě"), 2000, {QStringLiteral("jedna"), QStringLiteral("dvě")}},
        WrapCase{"WordLongerThanTheBoxBreaksAnywhere", QStringLiteral("Tlakovánádoba"), QStringLiteral("Tlakován"), 0,
                 {QStringLiteral("Tlakován"), QStringLiteral("ádoba")}},
        WrapCase{"SoftHyphenInAWideBoxStaysOneLine", QStringLiteral("Tlaková\u00ADnádoba"),
                 QStringLiteral("Tlaková\u00ADnádoba"), 500, {QStringLiteral("Tlaková\u00ADnádoba")}},
        WrapCase{"ParagraphsEachWrap", QStringLiteral("Provozní revize\nProvozní"), QStringLiteral("Provozní"), 10,
                 {QStringLiteral("Provozní"), QStringLiteral("revize"), QStringLiteral("Provozní")}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- pages ------------------------------------------------------------------------

TEST(reportPages, ListLongerThanAPageContinuesUnderRepeatedHeader)
{
    // 60 rows overflow page 1. Page 2 repeats the page header at 1440 + 50 and has no report
    // header; the report footer prints only on the last page; the page footer lies at 16838 - 1440
    // - 400 + 100 = 15098.
    const PageLayout layout = vesselList(numberedRows(60)).layOut();
    ASSERT_EQ(layout.pageCount(), 2);
    EXPECT_EQ(allLines(layout, QStringLiteral("txtNazev")), numbered(QStringLiteral("TNS %1"), 60));
    const Page& second = layout.pages[1];
    EXPECT_EQ(second.find(QStringLiteral("lblNazevTNS"))->top(), 1440 + 50);
    EXPECT_EQ(second.find(QStringLiteral("lblTitul")), nullptr);
    EXPECT_EQ(layout.pages[0].find(QStringLiteral("lblStrana"))->text(), QStringLiteral("Strana: 1 z 2"));
    EXPECT_EQ(second.find(QStringLiteral("lblStrana"))->text(), QStringLiteral("Strana: 2 z 2"));
    EXPECT_EQ(second.find(QStringLiteral("lblStrana"))->top(), 16838 - 1440 - 400 + 100);
    EXPECT_EQ(layout.pages[0].find(QStringLiteral("lblKonec")), nullptr);
    EXPECT_NE(second.find(QStringLiteral("lblKonec")), nullptr);
    for (const Page& page : layout.pages) {
        for (const PageItem* row : page.findAll(QStringLiteral("txtNazev")))
            EXPECT_LE(row->bottom(), 16838 - 1440 - 400);  // never under the page footer
    }
}

// Yields an empty list when the file cannot be opened; empty lines are skipped, so a trailing
// newline adds no blank entry.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The two pages of a 45-row list, item by item, against the fixture in golden/.
TEST(reportPages, ListPagesMatchTheGoldenFile)
{
    // REVIZE_TEST_DATA is a string literal joined to the path at compile time.
    const QString golden = QStringLiteral(REVIZE_TEST_DATA "/report/golden/vessel_list_45.txt");
    const QStringList expected = readLines(golden);
    const QStringList actual = describePages(vesselList(numberedRows(45)).layOut());
    // A mismatch writes the actual description into the working directory for a diff and never
    // touches the fixture.
    if (actual != expected) {  // left beside the test for a look, never over the fixture
        QFile out(QStringLiteral("vessel_list_45.actual.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(actual.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    // Checked after the actual output is written, so a missing fixture still leaves the output to
    // inspect.
    ASSERT_FALSE(expected.isEmpty()) << "missing fixture " << golden.toStdString();
    EXPECT_EQ(actual, expected);
}

TEST(reportPages, EmptyListPrintsHeadersAndFooter)
{
    const PageLayout layout = vesselList(numberedRows(0)).layOut();
    ASSERT_EQ(layout.pageCount(), 1);
    // With no rows, the single page holds the report header, page header, report footer and then
    // the page footer, in that order of texts().
    EXPECT_EQ(layout.pages[0].texts(),
              (QStringList{QStringLiteral("Seznam TNS"), QStringLiteral("Název TNS"), QStringLiteral("Konec seznamu"),
                           QStringLiteral("Strana: 1 z 1")}));
}

TEST(reportPages, GroupsFollowAThreeLevelHierarchy)
{
    // Group headers nest in the order they are added, outer grpProstor then inner grpRevize, and
    // the footers close inner before outer.
    DataReport r(QStringLiteral("rptPriprava"));
    r.addSection(SectionKind::GroupHeader, QStringLiteral("grpProstor_Header"), 300)
        .addField(QStringLiteral("txtProstor"), QRect(0, 0, 3000, 240), QStringLiteral("prostor"));
    r.addSection(SectionKind::GroupHeader, QStringLiteral("grpRevize_Header"), 300)
        .addField(QStringLiteral("txtRevize"), QRect(200, 0, 3000, 240), QStringLiteral("cislo"));
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 300);
    detail.addField(QStringLiteral("txtStav"), QRect(400, 0, 3000, 240), QStringLiteral("stav"));
    detail.addField(QStringLiteral("txtRodic"), QRect(4000, 0, 2000, 240), QStringLiteral("PROSTOR"));  // from the parent row
    r.addSection(SectionKind::GroupFooter, QStringLiteral("grpRevize_Footer"), 300)
        .addLabel(QStringLiteral("lblKonecRevize"), QRect(0, 0, 2000, 240), QStringLiteral("/rev"));
    r.addSection(SectionKind::GroupFooter, QStringLiteral("grpProstor_Footer"), 300)
        .addLabel(QStringLiteral("lblKonecProstoru"), QRect(0, 0, 2000, 240), QStringLiteral("/pro"));

    auto spaces = std::make_shared<TableData>(QStringList{QStringLiteral("prostor")},
                                              QList<QVariantList>{{QStringLiteral("P1")}, {QStringLiteral("P2")}});
    // setChild attaches a child table to a row: P1 gets reports R2 and R1 in that order, and R2
    // gets states S1 and S2, while P2 and R1 get none.
    TableData& reports = spaces->setChild(0, {QStringLiteral("cislo")}, {{QStringLiteral("R2")}, {QStringLiteral("R1")}});
    reports.setChild(0, {QStringLiteral("stav")}, {{QStringLiteral("S1")}, {QStringLiteral("S2")}});
    r.setData(spaces);

    const PageLayout layout = r.layOut();
    ASSERT_EQ(layout.pageCount(), 1);
    // Rows keep data order (R2 before R1). txtRodic prints P1 beside each state from the parent
    // row. A row without children still prints its header and footer: R1 gives "R1 /rev" and P2
    // gives "P2 /pro".
    EXPECT_EQ(layout.pages[0].texts(),
              (QStringList{QStringLiteral("P1"), QStringLiteral("R2"), QStringLiteral("S1"), QStringLiteral("P1"),
                           QStringLiteral("S2"), QStringLiteral("P1"), QStringLiteral("/rev"), QStringLiteral("R1"),
                           QStringLiteral("/rev"), QStringLiteral("/pro"), QStringLiteral("P2"), QStringLiteral("/pro")}));
}

struct FitCase {
    const char* name;
    int detailHeight;
    int error;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class DetailBody : public ::testing::TestWithParam<FitCase> {};

TEST_P(DetailBody, FitsAnA4PageWithDefaultMargins)
{
    // The label sits on the band's bottom edge, so the full detail height is what must fit the
    // page.
    DataReport r(QStringLiteral("rptObsluhy"));
    r.setReportWidth(8987);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::Detail, QStringLiteral("Section1"), GetParam().detailHeight)
        .addLabel(QStringLiteral("lblDatum"), QRect(3856, GetParam().detailHeight - 240, 1000, 240), QStringLiteral("Datum"));
    PageLayout layout;
    EXPECT_EQ(raisedNumber([&] { layout = r.layOut(); }), GetParam().error);
    if (GetParam().error == 0) {
        EXPECT_EQ(layout.pageCount(), 1);
    }
}

// Margins that leave no body on a report without a page footer raise the error, not a crash.
TEST(reportPageSetup, MarginsLeavingNoRoomRaiseWithoutPageFooter)
{
    DataReport r = vesselList(numberedRows(2));
    r.section(QStringLiteral("PageFooter")).setVisible(false);
    // With the page footer hidden and 9000 + 9000 twips of margins on a 16838-twip page, no body
    // remains, and layOut must raise instead of crashing.
    r.pageSetup().topMargin = 9000;
    r.pageSetup().bottomMargin = 9000;
    EXPECT_EQ(raisedNumber([&] { r.layOut(); }), errSectionDoesNotFit);
}

// The A4 body is 16838 - 2 * 1440 = 13958 twips; a detail exactly that tall fits and one twip more
// raises errSectionDoesNotFit.
INSTANTIATE_TEST_SUITE_P(report, DetailBody,
    ::testing::Values(FitCase{"training_record", 13869, 0},
                      FitCase{"exactly_the_page", 16838 - 2 * 1440, 0},
                      FitCase{"one_twip_too_tall", 16838 - 2 * 1440 + 1, errSectionDoesNotFit},
                      FitCase{"taller_than_paper", 20000, errSectionDoesNotFit}),
    [](const auto& info) { return std::string(info.param.name); });

DataReport findingsReport(int findingLines, bool printOnce)
{
    // A 9410-twip report header, then a page header whose growing lblZjistenyStav holds
    // findingLines lines, a zero-height detail, and one data row so the detail prints once.
    DataReport r(QStringLiteral("rptRevize"));
    r.setReportWidth(9015);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 9410)
        .addLabel(QStringLiteral("lblZjistenyStavNadpis"), QRect(227, 9185, 2000, 225), QStringLiteral("Zjištěný stav:"));
    auto& header = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 829);
    // True lets the header print once and split across pages; false keeps it as a header repeated
    // on every page.
    header.setPrintOnceMaySplit(printOnce);
    header.addLabel(QStringLiteral("lblZjistenyStav"), QRect(227, 38, 8201, 225),
                    numbered(QStringLiteral("%1. řádek zjištěného stavu"), findingLines).join(QLatin1Char('\n')))
        .setCanGrow(true);
    header.addLabel(QStringLiteral("lblPoznamkyNadpis"), QRect(189, 377, 2000, 225), QStringLiteral("Poznámky:"));
    header.addLabel(QStringLiteral("lblDoporuceni"), QRect(189, 604, 8190, 225), QStringLiteral("doporučení")).setCanGrow(true);
    r.addSection(SectionKind::Detail, QStringLiteral("tabRevize_stav_Detail"), 0);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 1856)
        .addLabel(QStringLiteral("lblVyjadreni"), QRect(1172, 38, 7500, 225), QStringLiteral("Vyjádření")).setCanGrow(true);
    r.setData(std::make_shared<TableData>(QStringList{QStringLiteral("id")}, QList<QVariantList>{{1}}));
    return r;
}

TEST(reportPages, PrintOnceBandFlowsOverPagesWithoutRepeating)
{
    const PageLayout layout = findingsReport(60, true).layOut();
    ASSERT_GE(layout.pageCount(), 2);
    // All 60 finding lines print once across pages, and the fixed labels after it print only once.
    EXPECT_EQ(allLines(layout, QStringLiteral("lblZjistenyStav")), numbered(QStringLiteral("%1. řádek zjištěného stavu"), 60));
    EXPECT_EQ(allLines(layout, QStringLiteral("lblDoporuceni")), QStringList{QStringLiteral("doporučení")});
    EXPECT_EQ(allLines(layout, QStringLiteral("lblPoznamkyNadpis")).size(), 1);
    const Page& second = layout.pages[1];
    // The continuation starts at the 1440 top margin with no repeated header above it.
    EXPECT_EQ(second.find(QStringLiteral("lblZjistenyStav"))->top(), 1440);  // continues at the top, no header above
    for (const Page& page : layout.pages) {
        for (const PageItem& item : page.items)
            EXPECT_LE(item.bottom(), 16838 - 1440) << item.name.toStdString();
    }
    EXPECT_NE(layout.pages.last().find(QStringLiteral("lblVyjadreni")), nullptr);
}

// Findings of about twenty lines in a repeating page header print: a header that does not fit below
// the report header on page 1 moves to page 2, which holds it.
TEST(reportPages, RepeatingHeaderTooTallForPageOneMovesToPageTwo)
{
    const PageLayout layout = findingsReport(25, false).layOut();
    ASSERT_GE(layout.pageCount(), 2);
    // 25 lines do not fit below the 9410-twip report header, so the repeating header leaves page 1
    // entirely and starts page 2 at 1440 + 38 with all its lines.
    EXPECT_EQ(layout.pages[0].find(QStringLiteral("lblZjistenyStav")), nullptr);
    EXPECT_NE(layout.pages[0].find(QStringLiteral("lblZjistenyStavNadpis")), nullptr);
    const PageItem* moved = layout.pages[1].find(QStringLiteral("lblZjistenyStav"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->top(), 1440 + 38);
    EXPECT_EQ(moved->lines, numbered(QStringLiteral("%1. řádek zjištěného stavu"), 25));
    // 3 lines still fit on page 1, and 25 lines flow when the band may split.
    EXPECT_EQ(raisedNumber([] { findingsReport(3, false).layOut(); }), 0);
    EXPECT_EQ(raisedNumber([] { findingsReport(25, true).layOut(); }), 0);
    // Taller than an empty page: it fits nowhere.
    EXPECT_EQ(raisedNumber([] { findingsReport(100, false).layOut(); }), errSectionDoesNotFit);
}

struct SplitCase {
    const char* name;
    bool keepTogether;
    int error;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class DetailSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DetailSplit, TallGrowingDetailSplitsOnlyWhenNotKeptTogether)
{
    DataReport r(QStringLiteral("rptTesty"));
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Section1"), 600);
    detail.setKeepTogether(GetParam().keepTogether);
    detail.addField(QStringLiteral("txtotazka"), QRect(794, 0, 7937, 240), QStringLiteral("otazka")).setCanGrow(true);
    detail.addLabel(QStringLiteral("lblPod"), QRect(794, 300, 1000, 240), QStringLiteral("a)"));
    const QString question = numbered(QStringLiteral("otázka %1"), 100).join(QLatin1Char('\n'));
    r.setData(std::make_shared<TableData>(QStringList{QStringLiteral("otazka")}, QList<QVariantList>{{QStringLiteral("první")}, {question}}));
    PageLayout layout;
    EXPECT_EQ(raisedNumber([&] { layout = r.layOut(); }), GetParam().error);
    if (GetParam().error == 0) {
        EXPECT_EQ(layout.pageCount(), 2);
        EXPECT_EQ(allLines(layout, QStringLiteral("txtotazka")), QStringList{QStringLiteral("první")} + numbered(QStringLiteral("otázka %1"), 100));
        EXPECT_EQ(layout.pages[1].findAll(QStringLiteral("lblPod")).size(), 1);  // below the split text, on the next page
    }
}

INSTANTIATE_TEST_SUITE_P(report, DetailSplit,
    ::testing::Values(SplitCase{"kept_together", true, errSectionDoesNotFit},
                      SplitCase{"may_split", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(reportPages, HiddenSectionPrintsNothing)
{
    DataReport r = vesselList(numberedRows(3));
    // "detail" in lower case, since section lookup ignores case; hiding the detail drops every row
    // and hiding the page footer drops the page number.
    r.section(QStringLiteral("detail")).setVisible(false);
    r.section(QStringLiteral("PageFooter")).setVisible(false);
    const Page page = r.layOut().pages.at(0);
    EXPECT_EQ(page.texts(), (QStringList{QStringLiteral("Seznam TNS"), QStringLiteral("Název TNS"), QStringLiteral("Konec seznamu")}));
}

TEST(reportPages, ShortFindingsStayOnThePageBelowTheReportHeader)
{
    const PageLayout layout = findingsReport(3, true).layOut();
    ASSERT_EQ(layout.pageCount(), 1);
    // Short findings stay on page 1 under the report header: 1440 + 9410 + 38.
    EXPECT_EQ(layout.pages[0].find(QStringLiteral("lblZjistenyStav"))->top(), 1440 + 9410 + 38);
}

}  // namespace

namespace {

struct FontCase {
    const char* name;
    const char* designFamily;
    const char* installedFamily;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class ReportFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(ReportFonts, MapToInstalledFamiliesWithTheSameMetrics)
{
    // 9.75 points times 20 gives 195 pixels. QFontInfo reports the family actually resolved, so
    // the test needs the Liberation families installed; the design family is matched in any case.
    const ReportFont font{QString::fromUtf8(GetParam().designFamily), 9.75, true};
    const QFont qfont = font.toQFont();
    EXPECT_EQ(QFontInfo(qfont).family(), QString::fromUtf8(GetParam().installedFamily));
    EXPECT_EQ(qfont.pixelSize(), 195);  // one pixel is one twip
    EXPECT_TRUE(qfont.bold());
}

INSTANTIATE_TEST_SUITE_P(report, ReportFonts,
    ::testing::Values(FontCase{"arial", "Arial", "Liberation Sans"},
                      FontCase{"times", "Times New Roman", "Liberation Serif"},
                      FontCase{"arial_any_case", "ARIAL", "Liberation Sans"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
