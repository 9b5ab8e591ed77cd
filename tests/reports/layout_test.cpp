/*
 * Checks that filledReport finds a layout for a record's kind and operator, fills it, and that the
 * laid-out pages put each label where the layout tables say. kAnchors gives each standard kind its
 * vertical anchors; placementsOf turns one entry into allowed boxes, and quietRecord supplies a
 * record whose texts fit so no section grows. Further suites cover the customer variants picked by
 * operator name, exact matching of kind texts, unfitted blocks and check dates, long findings and
 * accessory lists flowing over pages, and the text of the exported PDF. Positions are compared
 * after subtracting the page's left margin and kTopMargin.
 */
#include "SampleReport.h"

#include "report/ReportTestKit.h"
#include "reports/InspectionLayouts.h"
#include "reports/ReportFill.h"
#include "support/TempFolder.h"

#include "platform/CzechFormat.h"
#include "platform/report/PageLayout.h"

#include <QFontMetricsF>
#include <algorithm>

using namespace reports;
using report::DataReport;
using report::PageItem;
using report::PageLayout;

namespace {

// Page item tops include this offset, so top() minus it gives the position in the layout's own
// coordinates. The long-list test also uses it for the lowest bottom an item may reach.
constexpr int kTopMargin = 1440;
constexpr int kAcross = 75;  // a label may stand this far off its column

// The vertical anchors of the standard layouts, as the layout tables give them.
struct Anchors {
    // The kind text as gatherReport stores it, the expected title and citation lines, and the
    // report caption.
    const char* kind;
    const char* title;
    const char* citation;
    const char* caption;
    // header is the ReportHeader height, and the page header begins there. firm and captions are
    // the tops of the first firm row and the caption row. vesselHeading is the vessel name's top
    // and vesselRule the y of the rule under it.
    int header, firm, titleTop, captions, vesselHeading, vesselRule;
    // The y of each equipment block's rule and of the accessories rule, with 0 where the kind has
    // no such block, so its checks are skipped. lastRule is the last rule of the ReportHeader and
    // findings the top of the findings heading.
    int mm, tm, pv, hm, ua, oa, accessories, lastRule, findings;
    // footer is the ReportFooter height. dotted and signature are offsets, from the footer's
    // start, of the dotted lines and of the signature captions.
    int footer, dotted, signature;
    const char* notes;
};

// One entry per kind, in the order of layoutName's names. All blocks appear in the first entry
// only. The two operational kinds lack the fittings rows, the leak and pressure tests keep only
// the manometer, and the construction test and the internal inspection keep none.
const Anchors kAnchors[] = {
    {"Výchozí revize", "ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", "(revize provedená dle ČSN 69 0012 čl. 90)",
     "ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", 9410, 76, 1059, 1749, 2930, 3061, 4271, 5290, 6008, 6801, 7594,
     8058, 8656, 9109, 9185, 1856, 1058, 1285, "Poznámky:"},
    {"Provozní revize", "ZPRÁVA O PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", "(revize provedená dle ČSN 69 0012 čl. 92)",
     "ZPRÁVA O PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", 8194, 38, 1021, 1711, 2930, 3061, 4233, 5214, 5932, 6725, 0, 0,
     7440, 7893, 7969, 1766, 1022, 1249, "Poznámky:"},
    {"1. Provozní revize", "ZPRÁVA O 1. PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ",
     "(revize provedena v rozsahu dle ČSN 69 0012 čl. 92)", "ZPRÁVA O 1.PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", 8235,
     38, 1021, 1711, 2930, 3061, 4309, 5252, 5970, 6763, 0, 0, 7478, 7931, 8007, 2051, 1173, 1362, "Poznámky:"},
    {"Stavební zkouška", "ZPRÁVA O STAVEBNÍ ZKOUŠCE TLAKOVÉ NÁDOBY STABILNÍ",
     "(zkouška provedena v rozsahu dle vyhl.ČÚBP č.18/79 Sb. a ČSN 69 0010 část 7.1.)",
     "ZPRÁVA O STAVEBNÍ ZKOUŠCE TLAKOVÉ NÁDOBY STABILNÍ", 4563, 38, 1021, 1711, 2968, 3099, 0, 0, 0, 0, 0, 0, 0, 4262,
     4338, 1931, 982, 1209, "Poznámky:"},
    {"Zkouška těsnosti", "ZPRÁVA O ZKOUŠCE TĚSNOSTI TLAKOVÉ NÁDOBY STABILNÍ",
     "(revize provedena v rozsahu dle ČSN 69 0012 čl. 114)", "ZPRÁVA O ZKOUŠCE TĚSNOSTI TLAKOVÉ NÁDOBY STABILNÍ", 5432, 38,
     1021, 1711, 2930, 3061, 4233, 0, 0, 0, 0, 0, 0, 5132, 5207, 2790, 1324, 1551, "Poznámky:"},
    {"Tlaková zkouška", "ZPRÁVA O  TLAKOVÉ ZKOUŠCE TLAKOVÉ NÁDOBY STABILNÍ",
     "(revize provedena  dle vyhl. ČÚBP č.18/79 Sb., ČSN 69 0010 část 7.1. a  ČSN 69 0012 čl.117)",
     "ZPRÁVA O TLAKOVÉ ZKOUŠCE A VNITŘNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", 5432, 38, 1021, 1711, 2930, 3061, 4233, 0, 0, 0,
     0, 0, 0, 5132, 5207, 1991, 944, 1171, "Poznámky:"},
    {"Vnitřní revize", "ZPRÁVA O VNITŘNÍ  REVIZI TLAKOVÉ NÁDOBY STABILNÍ",
     "(revize provedena v rozsahu dle ČSN 69 0012 čl. 104)", "ZPRÁVA O VNITŘNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", 4560, 38,
     1021, 1711, 2930, 3061, 0, 0, 0, 0, 0, 0, 0, 4231, 4306, 2141, 982, 1209, "Poznámka:"},
};

// A report whose texts all fit their labels: nothing grows, so every section keeps its height.
ReportRecord quietRecord(const QString& kind)
{
    // One row with every item kind and short texts, so every block is fitted and no label needs a
    // second line.
    QVariantMap row = sample::merged({sample::space(1, QStringLiteral("A"), QStringLiteral("1001")),
                                      sample::manometer(1, QStringLiteral("M1")), sample::thermometer(1, QStringLiteral("T1")),
                                      sample::valve(1, QStringLiteral("V1")), sample::gauge(1, QStringLiteral("H1")),
                                      sample::shutOff(1, QStringLiteral("přívod")), sample::blowDown(1, QStringLiteral("20"))});
    // No lists, so findings, recommendations, statement and accessories stay empty and keep their
    // sections at design height.
    return gatherReport(*sample::reportRows({row}, kind), {}, QStringLiteral("12345678"));
}

// When no layout matches, the failure is recorded and an empty PageLayout is returned. itemOn then
// finds nothing, so later checks fail instead of crashing.
PageLayout filledPages(const ReportRecord& z, const QString& operatorName = QString())
{
    const auto r = filledReport(z, operatorName, LayoutChoice::CustomerByOperator);
    EXPECT_TRUE(r.has_value());
    return r ? r->layOut() : PageLayout();
}

const PageItem* itemOn(const PageLayout& pages, const QString& name, int page = 0)
{
    // A page past the end gives nullptr rather than an out-of-range index, so one-page layouts can
    // be asked about page 1.
    return page < pages.pageCount() ? pages.pages[page].find(name) : nullptr;
}

const report::ReportControl* controlIn(const report::ReportSection& s, const QString& name)
{
    // Names are matched without regard to case. The pointer points into s's controls and is valid
    // only as long as s is.
    for (const auto& c : s.controls())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// One placed item checked against the tables: x within [x0, x1], top within [y0, y1].
struct Placement {
    // x0 and x1 bound the left edge, y0 and y1 the top, both relative to the margins.
    QString name;
    int x0, x1, y0, y1;
};

class StandardLayout : public ::testing::TestWithParam<Anchors> {
protected:
    void SetUp() override { czech::applyRegionalSettings(); }
};

QList<Placement> placementsOf(const Anchors& a)
{
    QList<Placement> out;
    // A point placement: x may stray kAcross either way, y must match exactly.
    const auto at = [&](const QString& n, int x, int y) { out << Placement{n, x - kAcross, x + kAcross, y, y}; };
    // Four firm rows. With firm 76 the tops are 76, 341, 605 and 832, with the firm on the left at
    // 227 and the inspection on the right at 4840.
    const int firm[] = {a.firm, a.firm + 265, a.firm + 529, a.firm + 756};
    at(QStringLiteral("lblFirmaNazev"), 227, firm[0]);
    at(QStringLiteral("lblFirmaPSCMesto"), 227, firm[1]);
    at(QStringLiteral("lblFirmaICODIC"), 227, firm[2]);
    at(QStringLiteral("lblRevizeCislo"), 4840, firm[0]);
    at(QStringLiteral("lblRevizeDne"), 4840, firm[1]);
    at(QStringLiteral("lblRevizeRevizak"), 4840, firm[2]);
    at(QStringLiteral("lblRevizeOsvedceni"), 4840, firm[3]);
    // The operator rows on the left and the centre rows on the right, e.g. captions 1749 gives
    // 2004, 2269, 2533 and 2760.
    const int rows[] = {a.captions + 255, a.captions + 520, a.captions + 784, a.captions + 1011};
    const char* left[] = {"lblProvozovatelNazev", "lblProvozovatelAdresa", "lblProvozovatelPSCMesto", "lblProvozovatelICO"};
    const char* right[] = {"lblStrediskoNazev", "lblStrediskoMesto", "lblStrediskoOsobaZodpovedna", "lblStrediskoObsluha"};
    for (int i = 0; i < 4; ++i) {
        at(QString::fromLatin1(left[i]), 190, rows[i]);
        at(QString::fromLatin1(right[i]), 4612, rows[i]);
    }
    at(QStringLiteral("lblNazevTNS"), 1739, a.vesselHeading);
    // Block rows: the first 38 to 152 below its rule, then 227 apart.
    const auto block = [&](int rule, int row, int column, const char* name) {
        // For vesselRule 3061 and row 2: first0 = 3061 + 38 + 454 = 3553, so the top may lie
        // anywhere from 3553 to 3667.
        const int first0 = rule + 38 + row * 227;
        out << Placement{QString::fromLatin1(name), column - kAcross, column + kAcross, first0, first0 + 114};
    };
    block(a.vesselRule, 0, 1436, "lblTNSUmisteni");
    block(a.vesselRule, 1, 1436, "lblTNSVyrCis");
    block(a.vesselRule, 2, 1436, "lblTNSRokVyr");
    block(a.vesselRule, 3, 1436, "lblTNSObjem");
    block(a.vesselRule, 0, 7257, "lblTNSMaxPracPretlak");
    block(a.vesselRule, 1, 7257, "lblTNSMaxZkusPretlak");
    block(a.vesselRule, 2, 7257, "lblTNSPracLatka");
    block(a.vesselRule, 3, 7257, "lblTNSNejPracTeplota");
    // Each block is checked only when its anchor is nonzero, i.e. when the kind's layout has that
    // block.
    if (a.mm) {
        block(a.mm, 0, 1814, "lblMMVyrCis");
        block(a.mm, 1, 1814, "lblMMUmisteni");
        block(a.mm, 2, 1814, "lblMMTridaPresnosti");
        block(a.mm, 0, 7257, "lblMMRozsah");
        block(a.mm, 1, 7257, "lblMMPrumPouzdra");
        block(a.mm, 2, 7257, "lblMMMinMaxHodn");
    }
    if (a.tm) {
        block(a.tm, 0, 1776, "lblTMVyrCis");
        block(a.tm, 1, 1776, "lblTMUmisteni");
        block(a.tm, 0, 7257, "lblTMRozsah");
        block(a.tm, 1, 7257, "lblTMOznMaxHodnota");
    }
    if (a.pv) {
        block(a.pv, 0, 1814, "lblPVVyrCis");
        block(a.pv, 1, 1814, "lblPVUmisteni");
        block(a.pv, 0, 7257, "lblPVRozsah");
        block(a.pv, 1, 7257, "lblPVOznMaxHodnota");
    }
    if (a.hm) {
        block(a.hm, 0, 1776, "lblHMVyrCis");
        block(a.hm, 1, 1776, "lblHMUmisteni");
        block(a.hm, 0, 7257, "lblHMMinMaxHodnota");
        block(a.hm, 1, 7257, "lblHMTyp");
    }
    if (a.ua) {
        block(a.ua, 0, 1814, "lblUAUmisteni");
        block(a.ua, 0, 7257, "lblUADNPN");
    }
    if (a.oa)
        block(a.oa, 0, 1776, "lblOADNPN");
    // The accessory list stands 184 below its rule.
    if (a.accessories)
        at(QStringLiteral("lblPrislusenstvi"), 227, a.accessories + 184);
    // The findings heading is the one label with an x window of 189 to 227 and an exact top.
    out << Placement{QStringLiteral("lblNadpisZjistenyStav"), 189, 227, a.findings, a.findings};
    // The page header starts right after the ReportHeader. The findings stand 38 into it, the
    // notes heading 377 and the recommendations 604.
    at(QStringLiteral("lblZjistenyStav"), 227, a.header + 38);
    at(QStringLiteral("lblNadpisPoznamky"), 189, a.header + 377);
    at(QStringLiteral("lblDoporuceni"), 189, a.header + 604);
    // The page header is 829 high (the RulesHeadingsAndSections test checks this), so the footer
    // begins 829 below a.header.
    const int footer = a.header + 829;
    out << Placement{QStringLiteral("lblNadpisVyjadreni"), 151, 189, footer + 38, footer + 38};
    // The statement may sit 38 to 60 into the footer.
    out << Placement{QStringLiteral("lblVyjadreni"), 1172, 1305, footer + 38, footer + 60};
    at(QStringLiteral("lblTeckyDatum"), 302, footer + a.dotted);
    at(QStringLiteral("lblTeckyProvozovatel"), 1967, footer + a.dotted);
    at(QStringLiteral("lblTeckyTechnik"), 5746, footer + a.dotted);
    at(QStringLiteral("lblDatum"), 302, footer + a.signature);
    at(QStringLiteral("lblPodpisProvozovatele"), 2496, footer + a.signature);
    at(QStringLiteral("lblPodpisTechnika"), 6275, footer + a.signature);
    return out;
}

TEST_P(StandardLayout, EveryLabelStandsWhereTheTablesPutIt)
{
    const Anchors& a = GetParam();
    const PageLayout pages = filledPages(quietRecord(QString::fromUtf8(a.kind)));
    // The quiet record has to fit one page; otherwise the anchors would not hold.
    ASSERT_EQ(pages.pageCount(), 1);
    const int left = pages.setup.leftMargin;
    // Every standard layout uses the same left margin.
    EXPECT_EQ(left, 1446);
    for (const Placement& p : placementsOf(a)) {
        SCOPED_TRACE(p.name.toStdString());
        const PageItem* item = itemOn(pages, p.name);
        ASSERT_NE(item, nullptr);
        // The x offset is compared against the design position with the tolerance kAcross.
        EXPECT_GE(item->rect.x() - left, p.x0);
        EXPECT_LE(item->rect.x() - left, p.x1);
        EXPECT_GE(item->top() - kTopMargin, p.y0);
        EXPECT_LE(item->top() - kTopMargin, p.y1);
    }
}

TEST_P(StandardLayout, RulesHeadingsAndSectionsFollowTheAnchors)
{
    const Anchors& a = GetParam();
    // StandardOnly inspects the design itself, without any customer substitution.
    auto r = filledReport(quietRecord(QString::fromUtf8(a.kind)), QString(), LayoutChoice::StandardOnly);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption(), QString::fromUtf8(a.caption));
    EXPECT_EQ(r->reportWidth(), 9015);
    EXPECT_EQ(r->section(QStringLiteral("ReportHeader")).height(), a.header);
    EXPECT_EQ(r->section(QStringLiteral("PageHeader")).height(), 829);
    EXPECT_TRUE(r->section(QStringLiteral("PageHeader")).printOnceMaySplit());
    EXPECT_EQ(r->section(QStringLiteral("ReportFooter")).height(), a.footer);
    // The y of each Line control of the ReportHeader, in design order.
    QList<int> rules;
    for (const auto& c : r->section(QStringLiteral("ReportHeader")).controls())
        if (c.kind == report::ControlKind::Line)
            rules << c.rect.y();
    // Expected order: the vessel rule, each block rule that exists in the order mm, tm, pv, hm,
    // ua, oa, accessories, then lastRule. For "Výchozí revize" that is 3061, 4271, 5290, 6008,
    // 6801, 7594, 8058, 8656, 9109.
    QList<int> expected{a.vesselRule};
    for (int rule : {a.mm, a.tm, a.pv, a.hm, a.ua, a.oa, a.accessories})
        if (rule)
            expected << rule;
    expected << a.lastRule;
    EXPECT_EQ(rules, expected);
    // Each heading stands 66 to 152 above its rule, opaque over it.
    const auto& rh = r->section(QStringLiteral("ReportHeader"));
    // A heading sits 66 to 152 above its rule and is opaque, so it covers the line behind it.
    const auto heading = [&](const char* name, int rule) {
        const auto& c = rh.control(QString::fromLatin1(name));
        EXPECT_GE(rule - c.rect.y(), 66) << name;
        EXPECT_LE(rule - c.rect.y(), 152) << name;
        EXPECT_TRUE(c.opaque) << name;
    };
    heading("lblNazevTNS", a.vesselRule);
    if (a.mm)
        heading("lblMMJeOsazen", a.mm);
    if (a.hm)
        heading("lblHMJeOsazen", a.hm);
    if (a.accessories)
        heading("lblPrislusenstviNeosazeno", a.accessories);
    // The findings and recommendations may grow inside the page header, the statement inside the
    // footer; long texts depend on this.
    for (const char* grows : {"lblZjistenyStav", "lblDoporuceni"})
        EXPECT_TRUE(r->control(QStringLiteral("PageHeader"), QString::fromLatin1(grows)).canGrow);
    EXPECT_TRUE(r->control(QStringLiteral("ReportFooter"), QStringLiteral("lblVyjadreni")).canGrow);
}

// The texts of a filled report, with the prefixes and the designs' doubled blanks.
TEST_P(StandardLayout, PrintsTheRecordAndTheFixedTexts)
{
    const Anchors& a = GetParam();
    // The realistic record has three spaces, full equipment and three accessories. An empty
    // operator name picks the standard layout.
    const PageLayout pages = filledPages(sample::realisticRecord(QString::fromUtf8(a.kind)));
    const auto textOf = [&](const char* name) {
        const PageItem* item = itemOn(pages, QString::fromLatin1(name));
        if (!item && pages.pageCount() > 1)   // a wrapped vessel name can push the footer over
            item = itemOn(pages, QString::fromLatin1(name), 1);
        return item ? item->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(textOf("lblRevizeCislo"), QStringLiteral("Číslo revize: R-2026/017"));
    EXPECT_EQ(textOf("lblRevizeDne"), QStringLiteral("Datum revize: 5.3.2026"));
    EXPECT_EQ(textOf("lblFirmaICODIC"), QStringLiteral("IČO: 12345678 DIČ: CZ12345678"));
    EXPECT_EQ(textOf("lblProvozovatelICO"), QStringLiteral("IČO: 25512345"));
    EXPECT_EQ(textOf("lblTNSVyrCis"), QStringLiteral("4711/4712/4713"));
    EXPECT_EQ(textOf("lblTNSNejPracTeplota"), QStringLiteral("[60]/[60]/[60]"));
    EXPECT_EQ(textOf("lblNadpis"), QString::fromUtf8(a.title));
    EXPECT_EQ(textOf("lblCitace"), QString::fromUtf8(a.citation));
    EXPECT_EQ(textOf("lblNadpisPoznamky"), QString::fromUtf8(a.notes));
    // The doubled blank comes from the design's caption and is kept as it is.
    EXPECT_EQ(textOf("lblPopisTNSPracLatka"), QStringLiteral("Pracovní  látka:"));
    // The findings text opens with a line break, so index 1 is the first finding.
    EXPECT_EQ(textOf("lblZjistenyStav").split(QLatin1Char('\n')).value(1),
              QStringLiteral(" 1) Nádoba je v dobrém technickém stavu, bez zjevných vad a netěsností (bod 1)."));
    EXPECT_EQ(textOf("lblVyjadreni"), QStringLiteral("Nádoba je schopna dalšího bezpečného provozu."));
    if (a.mm) {
        EXPECT_EQ(textOf("lblMMVyrCis"), QStringLiteral("M-101/M-102/M-103"));
        EXPECT_EQ(textOf("lblMMPrumPouzdra"), QStringLiteral(" 100/100/100"));
        EXPECT_EQ(textOf("lblPopisMMPrumPouzdra"), QStringLiteral("Průměr  pouzdra [mm]:"));
        // A fitted block prints its values and no "neosazen" mark.
        EXPECT_EQ(itemOn(pages, QStringLiteral("lblMMJeOsazen")), nullptr);
    } else {
        EXPECT_EQ(itemOn(pages, QStringLiteral("lblMMVyrCis")), nullptr);
    }
    if (a.accessories) {
        // On the page the lines are separated by "\n", and the mark of a fitted accessory block is
        // empty.
        EXPECT_EQ(textOf("lblPrislusenstvi"), QStringLiteral("\nŽebřík, ocelový, 2 m\nPlošina, obslužná\nVestavba, přepážka"));
        EXPECT_EQ(textOf("lblPrislusenstviNeosazeno"), QString());
    } else {
        EXPECT_EQ(itemOn(pages, QStringLiteral("lblPrislusenstvi")), nullptr);
    }
    // The fittings block is printed exactly when the kind's anchors have a ua rule.
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblUAUmisteni")) != nullptr, a.ua != 0);
}

// Every fixed text prints on its label, none cut at the label's edge and lost on paper.
TEST_P(StandardLayout, EveryFixedTextPrintsOnItsLabel)
{
    const Anchors& a = GetParam();
    // Each kind is checked twice: with an empty operator for the standard layout and with "Harvel"
    // for the customer one.
    for (const bool customer : {false, true}) {
        const auto r = filledReport(quietRecord(QString::fromUtf8(a.kind)), customer ? QStringLiteral("Harvel") : QString(),
                                    LayoutChoice::CustomerByOperator);
        const PageLayout pages = r->layOut();
        for (const auto& s : r->sections()) {
            for (const auto& c : s.controls()) {
                // Only the text controls whose names start with "lblPopis" are checked; each must
                // print its caption unchanged, with no character cut off.
                if (!c.isText() || !c.name.startsWith(QLatin1String("lblPopis")))
                    continue;
                const PageItem* item = pages.pages[0].find(c.name);
                ASSERT_NE(item, nullptr) << c.name.toStdString();
                EXPECT_EQ(item->text(), c.caption) << c.name.toStdString();
            }
            // Title lines are compared after simplified(), since the design captions carry doubled
            // blanks (see "ZPRÁVA O  TLAKOVÉ" above) and may wrap.
            for (const char* name : {"lblNadpis", "lblNadpis2", "lblCitace", "lblOrgan", "lblAkreditace", "lblPostup"}) {
                const report::ReportControl* c = controlIn(s, QString::fromLatin1(name));
                // Not every variant has all six title controls; those absent from this section are
                // skipped.
                if (!c)
                    continue;
                const PageItem* item = pages.pages[0].find(c->name);
                ASSERT_NE(item, nullptr) << name;
                EXPECT_EQ(item->text().simplified(), c->caption.simplified()) << name;
            }
        }
    }
}

// The printed PDF holds the title and the citation of the kind.
TEST_P(StandardLayout, PdfHoldsTitleAndCitation)
{
    const Anchors& a = GetParam();
    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("zprava.pdf"));
    filledReport(sample::realisticRecord(QString::fromUtf8(a.kind)), QString(), LayoutChoice::StandardOnly)->exportPdf(pdf);
    // The extracted text is simplified so that line breaks and repeated blanks in the PDF do not
    // spoil contains().
    const QString text = reporttest::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QString::fromUtf8(a.title).simplified())) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(a.citation).simplified())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Podpis revizního technika")));
}

// A long vessel name, as of several spaces, wraps whole in every variant instead of being cut at
// the label's end, and pushes the vessel rows down.
TEST_P(StandardLayout, ALongVesselNameWrapsWholeAndPushesTheVesselRowsDown)
{
    const Anchors& a = GetParam();
    // Long enough to need several lines in every variant, with "/" separators as in a name joined
    // over several spaces.
    const QString name = QStringLiteral("Zásobník teplé vody (plášť/Topný had/Výměník tepla/Duplikátor)");
    for (const char* op : {"Teplárna Jih", "Harvel"}) {
        SCOPED_TRACE(op);
        ReportRecord z = quietRecord(QString::fromUtf8(a.kind));
        // The same record with its short name gives the baseline positions for each operator.
        const PageLayout quiet = filledPages(z, QString::fromLatin1(op));
        z[lblNazevTNS] = name;
        const PageLayout pages = filledPages(z, QString::fromLatin1(op));
        ASSERT_EQ(pages.pageCount(), 1);
        const PageItem* label = itemOn(pages, QStringLiteral("lblNazevTNS"));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->lines.size(), 2);
        // Blanks are removed on both sides because wrapping may split at a blank or drop it. All
        // other characters must still come out in order, nothing cut.
        EXPECT_EQ(label->lines.join(QString()).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' ')));
        // The label's top is unchanged; only its height grows. That growth is the exact amount
        // every later row must move down.
        EXPECT_EQ(label->top(), itemOn(quiet, QStringLiteral("lblNazevTNS"))->top());
        const int growth = label->rect.height() - itemOn(quiet, QStringLiteral("lblNazevTNS"))->rect.height();
        EXPECT_GT(growth, 0);
        for (const char* row : {"lblTNSUmisteni", "lblTNSMaxPracPretlak", "lblTNSObjem", "lblNadpisZjistenyStav"}) {
            EXPECT_EQ(itemOn(pages, QString::fromLatin1(row))->top(), itemOn(quiet, QString::fromLatin1(row))->top() + growth)
                << row;
        }
        // The vessel rows start below the whole wrapped name, not overlapping it.
        EXPECT_GE(itemOn(pages, QStringLiteral("lblTNSUmisteni"))->top(), label->bottom());
        // The rule under the heading stays where it was, behind the name's first line.
        EXPECT_EQ(itemOn(pages, QStringLiteral("linTNS"))->top(), itemOn(quiet, QStringLiteral("linTNS"))->top());
    }
}

std::string layoutName(const ::testing::TestParamInfo<Anchors>& info)
{
    // The index into this array is the position in kAnchors, so the two orders must stay the same.
    static const char* const names[] = {"Vychozi4", "Provozni4", "PrvniProvozni", "Stavebni2", "Tesnost", "Tlak", "Vnitrni"};
    return names[info.index];
}

// One instance per kAnchors entry, named by layoutName.
INSTANTIATE_TEST_SUITE_P(Kinds, StandardLayout, ::testing::ValuesIn(kAnchors), layoutName);

// The expected customer variant of one kind: its layout name, width, left margin, ReportHeader
// height and first title line.
struct CustomerCase {
    const char* kind;
    const char* layout;
    int width;
    int leftMargin;
    int header;  // 0: not given by the tables
    const char* titleLine;
};

class CustomerLayout : public ::testing::TestWithParam<CustomerCase> {
protected:
    void SetUp() override { czech::applyRegionalSettings(); }
};

TEST_P(CustomerLayout, TheBandTakesThePlaceOfTheTitle)
{
    const CustomerCase& c = GetParam();
    // "Teplárna HARVEL" holds the customer word, so CustomerByOperator picks the customer variant.
    const auto r = filledReport(sample::realisticRecord(QString::fromUtf8(c.kind)), QStringLiteral("Teplárna HARVEL"),
                                LayoutChoice::CustomerByOperator);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name(), QString::fromLatin1(c.layout));
    EXPECT_EQ(r->reportWidth(), c.width);
    EXPECT_EQ(r->pageSetup().leftMargin, c.leftMargin);
    if (c.header) {
        EXPECT_EQ(r->section(QStringLiteral("ReportHeader")).height(), c.header);
    }
    // The standard layout of the same record is the reference for the caption, the positions and
    // the set of labels.
    const auto standard = filledReport(sample::realisticRecord(QString::fromUtf8(c.kind)), QStringLiteral("Teplárna HARVEL"),
                                       LayoutChoice::StandardOnly);
    EXPECT_EQ(r->caption(), standard->caption());
    const PageLayout pages = r->layOut();
    const auto& page = pages.pages[0];
    ASSERT_NE(page.find(QStringLiteral("imgOrgan")), nullptr);
    ASSERT_NE(page.find(QStringLiteral("imgAkreditace")), nullptr);
    EXPECT_FALSE(page.find(QStringLiteral("imgOrgan"))->image.isNull());
    EXPECT_EQ(page.find(QStringLiteral("lblNadpis"))->text(), QString::fromUtf8(c.titleLine));
    EXPECT_EQ(page.find(QStringLiteral("lblNadpis2"))->text(), QStringLiteral("TLAKOVÉ NÁDOBY STABILNÍ"));
    // The customer variant splits the title into lblNadpis and lblNadpis2 and prints no citation.
    EXPECT_EQ(page.find(QStringLiteral("lblCitace")), nullptr);
    // Everything below the band moved down by one amount.
    const PageLayout standardPages = standard->layOut();
    // The shift is measured on the operator's name and must be the same for every label further
    // down.
    const int shift = page.find(QStringLiteral("lblProvozovatelNazev"))->top()
                      - standardPages.pages[0].find(QStringLiteral("lblProvozovatelNazev"))->top();
    const auto band = page.find(QStringLiteral("shpPasmo"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->rect.height(), 1740);
    // The band ends above the operator heading, so it takes the title's place without covering the
    // data.
    EXPECT_LT(band->bottom(), page.find(QStringLiteral("lblProvozovatel"))->top());
    for (const char* name : {"lblNazevTNS", "lblTNSObjem", "lblNadpisZjistenyStav"})
        EXPECT_EQ(page.find(QString::fromLatin1(name))->top() - standardPages.pages[0].find(QString::fromLatin1(name))->top(), shift)
            << name;
    // Gathers "section/name" of every lbl control except the title lines and the citation, which
    // the two variants print differently.
    const auto standardSet = [](const DataReport& d) {
        QStringList names;
        for (const auto& s : d.sections())
            for (const auto& ctl : s.controls())
                if (ctl.name.startsWith(QLatin1String("lbl")) && !ctl.name.startsWith(QLatin1String("lblNadpis"))
                    && ctl.name != QLatin1String("lblCitace"))
                    names << s.name() + QLatin1Char('/') + ctl.name;
        return names;
    };
    QStringList customerNames = standardSet(*r);
    // Once the customer-only controls are removed, the two lists must match one for one and in
    // order, so no data label is lost or moved to another section.
    for (const char* own : {"ReportHeader/lblOrgan", "ReportHeader/lblAkreditace", "ReportHeader/lblPostup", "ReportHeader/lblFirma_ulice"})
        customerNames.removeAll(QString::fromLatin1(own));
    EXPECT_EQ(customerNames, standardSet(*standard));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CustomerLayout,
    ::testing::Values(CustomerCase{"Výchozí revize", "rptRevizeVychozi4_Harvel", 9015, 1446, 0, "ZPRÁVA O VÝCHOZÍ REVIZI"},
                      CustomerCase{"Provozní revize", "rptRevizeProvozni4_Harvel", 9015, 1446, 0, "ZPRÁVA O PROVOZNÍ REVIZI"},
                      CustomerCase{"1. Provozní revize", "rptRevizePrvniProvozni_Harvel", 9015, 1446, 0,
                                   "ZPRÁVA O 1. PROVOZNÍ REVIZI"},
                      CustomerCase{"Stavební zkouška", "rptRevizeStavebni2_Harvel", 9120, 1393, 6075, "ZPRÁVA O STAVEBNÍ ZKOUŠCE"},
                      CustomerCase{"Zkouška těsnosti", "rptRevizeTesnost_Harvel", 9015, 1446, 0, "ZPRÁVA O ZKOUŠCE TĚSNOSTI"},
                      CustomerCase{"Tlaková zkouška", "rptRevizeTlak_Harvel", 9031, 1438, 6645, "ZPRÁVA O TLAKOVÉ ZKOUŠCE"},
                      CustomerCase{"Vnitřní revize", "rptRevizeVnitrni_Harvel", 9031, 1438, 5790, "ZPRÁVA O VNITŘNÍ REVIZI"}),
    [](const auto& info) { return std::string(info.param.layout).substr(9); });

TEST(CustomerChoice, OperatorsWhoseNameHoldsTheWordInAnyCase)
{
    struct Case {
        const char* name;
        bool customer;
    };
    // The word counts in any case and even inside a longer word, as in "Superharvelka". A split
    // word ("Harve l") and an empty name do not count.
    const Case cases[] = {{"Harvel, a.s.", true}, {"TEPLÁRNA HARVEL", true}, {"Superharvelka s.r.o.", true},
                          {"", false},            {"Harve l", false},         {"Teplárna Jih", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isCustomerOperator(QString::fromUtf8(c.name)), c.customer) << c.name;
}

TEST(CustomerChoice, OnlyTheProvozni4VariantHasTheEmptyStreetLine)
{
    czech::applyRegionalSettings();
    // The lower-case "harvel" is enough to choose the customer variant.
    const auto r = filledReport(quietRecord(QStringLiteral("Provozní revize")), QStringLiteral("harvel"),
                                LayoutChoice::CustomerByOperator);
    const PageLayout pages = r->layOut();
    const PageItem* street = pages.pages[0].find(QStringLiteral("lblFirma_ulice"));
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->text(), QString());
    // The empty street line still takes its row: the IČO/DIČ line stands below it.
    EXPECT_GT(pages.pages[0].find(QStringLiteral("lblFirmaICODIC"))->top(), street->top());
    const auto other = filledReport(quietRecord(QStringLiteral("Výchozí revize")), QStringLiteral("harvel"),
                                    LayoutChoice::CustomerByOperator);
    // The "Výchozí revize" customer variant has no such control at all.
    EXPECT_EQ(controlIn(other->section(QStringLiteral("ReportHeader")), QStringLiteral("lblFirma_ulice")), nullptr);
}

TEST(KindChoice, OnlyTheExactKindTextsHaveALayout)
{
    czech::applyRegionalSettings();
    // The kind must match exactly. A different case, a leading or trailing blank, another word or
    // an empty text gives no layout, and filledReport returns an empty optional.
    for (const char* kind : {"výchozí revize", " Výchozí revize", "Výchozí revize ", "Revize", ""}) {
        ReportRecord z = quietRecord(QStringLiteral("Výchozí revize"));
        z[DruhRevize] = QString::fromUtf8(kind);
        EXPECT_FALSE(filledReport(z, QString(), LayoutChoice::CustomerByOperator).has_value()) << kind;
    }
    // Seven kinds, matching the seven entries of kAnchors and of the customer cases.
    EXPECT_EQ(reportKinds().size(), 7);
}

class Fill : public ::testing::Test {
protected:
    void SetUp() override { czech::applyRegionalSettings(); }
};

TEST_F(Fill, UnfittedBlocksPrintTheirMarkAndNoValues)
{
    ReportRecord z = quietRecord(QStringLiteral("Provozní revize"));
    // The flags are cleared after gathering while the values stay, so what the fill hides follows
    // the flags alone.
    z.fitted[HM] = false;
    z.fitted[TM] = false;
    z.fitted[Prislusenstvi] = false;
    const PageLayout pages = filledPages(z);
    // An unfitted block prints its mark, with two leading blanks, in place of its values.
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblHMJeOsazen"))->text(), QStringLiteral("  neosazen"));
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblTMJeOsazen"))->text(), QStringLiteral("  neosazen"));
    // The values and the check date of each unfitted block are left off the page, while the date's
    // caption still prints.
    for (const char* hidden : {"lblHMVyrCis", "lblHMTyp", "lblDatumKontrolyHM", "lblTMVyrCis", "lblDatumKontrolyTM"})
        EXPECT_EQ(itemOn(pages, QString::fromLatin1(hidden)), nullptr) << hidden;
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblPopisDatumKontrolyHM"))->text(), QStringLiteral("Kontrola průchodnosti:"));
    // The page drops the blank at the end of a line; the caption keeps it.
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblPrislusenstviNeosazeno"))->text(), QStringLiteral("  neosazeno"));
    // StandardOnly here reads the caption as the design holds it, trailing blank included.
    auto r = filledReport(z, QString(), LayoutChoice::StandardOnly);
    EXPECT_EQ(r->control(QStringLiteral("ReportHeader"), QStringLiteral("lblPrislusenstviNeosazeno")).caption,
              QStringLiteral("  neosazeno "));
    // The manometer stays fitted, so its check date still prints.
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblDatumKontrolyMM"))->text(), QStringLiteral("1.3.2026"));
}

// The design hides the level gauge's check date; a fitted gauge shows it.
TEST_F(Fill, AFittedLevelGaugeShowsItsCheckDate)
{
    for (const char* op : {"Teplárna Jih", "Harvel"}) {
        const PageLayout pages = filledPages(quietRecord(QStringLiteral("Provozní revize")), QString::fromLatin1(op));
        const PageItem* date = itemOn(pages, QStringLiteral("lblDatumKontrolyHM"));
        ASSERT_NE(date, nullptr) << op;
        EXPECT_EQ(date->text(), QStringLiteral("4.3.2026"));
        EXPECT_EQ(itemOn(pages, QStringLiteral("lblHMJeOsazen")), nullptr);
    }
    // The design itself keeps the level gauge's date hidden, so the page shows it only because the
    // fill turns it on.
    EXPECT_FALSE(rptRevizeProvozni4().control(QStringLiteral("ReportHeader"), QStringLiteral("lblDatumKontrolyHM")).visible);
}

// Each check date stands 190 to 230 below its block's last value row, beside its caption.
TEST_F(Fill, CheckDatesStandBelowTheirBlocks)
{
    const PageLayout pages = filledPages(quietRecord(QStringLiteral("Provozní revize")));
    const std::pair<const char*, const char*> blocks[] = {{"lblDatumKontrolyMM", "lblMMMinMaxHodn"},
                                                         {"lblDatumKontrolyTM", "lblTMOznMaxHodnota"},
                                                         {"lblDatumKontrolyPV", "lblPVOznMaxHodnota"},
                                                         {"lblDatumKontrolyHM", "lblHMTyp"}};
    for (const auto& [date, last] : blocks) {
        const PageItem* d = itemOn(pages, QString::fromLatin1(date));
        const PageItem* l = itemOn(pages, QString::fromLatin1(last));
        ASSERT_TRUE(d && l) << date;
        // E.g. a last value row at 5000 allows the date anywhere from 5190 to 5230, at the same x.
        EXPECT_GE(d->top() - l->top(), 190) << date;
        EXPECT_LE(d->top() - l->top(), 230) << date;
        EXPECT_EQ(d->rect.x(), l->rect.x()) << date;
        // The caption's name is the date's name with "lbl" replaced by "lblPopis":
        // "lblDatumKontrolyMM" gives "lblPopisDatumKontrolyMM".
        EXPECT_EQ(itemOn(pages, QStringLiteral("lblPopis") + QString::fromLatin1(date).mid(3))->top(), d->top()) << date;
    }
}

TEST_F(Fill, TheFirstOperationalReportShowsNoCheckDates)
{
    const PageLayout pages = filledPages(quietRecord(QStringLiteral("1. Provozní revize")));
    // Neither the date nor its caption is printed for this kind.
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblDatumKontrolyMM")), nullptr);
    EXPECT_EQ(pages.pages[0].find(QStringLiteral("lblPopisDatumKontrolyMM")), nullptr);
}

TEST_F(Fill, FittingsPrintTheirSubstitutesWithoutAMark)
{
    QVariantMap row = sample::space(1, QStringLiteral("A"), QStringLiteral("1"));
    // Only the bare space, with an empty third argument. The fittings show their substitutes "-"
    // and "[-/-]" and no mark, while the unfitted manometer block shows its mark.
    const ReportRecord z = gatherReport(*sample::reportRows({row}), {}, QString());
    const PageLayout pages = filledPages(z);
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblUAUmisteni"))->text(), QStringLiteral("-"));
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblUADNPN"))->text(), QStringLiteral("[-/-]"));
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblOADNPN"))->text(), QStringLiteral("[-/-]"));
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblUAJeOsazen")), nullptr);
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblMMJeOsazen"))->text(), QStringLiteral("  neosazen"));
}

// Every print starts from the design: no block that an earlier print hid stays hidden.
TEST_F(Fill, EveryPrintStartsFromTheDesign)
{
    ReportRecord without = quietRecord(QStringLiteral("Tlaková zkouška"));
    without.fitted[MM] = false;
    // The first print hides the manometer block. The second, with the block fitted, must show it
    // again, so nothing hidden carries over between prints.
    filledPages(without);
    const PageLayout pages = filledPages(quietRecord(QStringLiteral("Tlaková zkouška")));
    ASSERT_NE(itemOn(pages, QStringLiteral("lblMMVyrCis")), nullptr);
    EXPECT_EQ(itemOn(pages, QStringLiteral("lblMMJeOsazen")), nullptr);
}

// Long findings flow onto the next page once, not repeated on every page with the page header.
TEST_F(Fill, LongFindingsFlowOntoTheNextPageOnce)
{
    // Twenty-five findings fill more than the first page and the report takes two.
    const PageLayout pages = filledPages(sample::realisticRecord(QStringLiteral("Výchozí revize"), 25));
    ASSERT_EQ(pages.pageCount(), 2);
    QString findings;
    // findAll collects every piece of the findings label on a page, so a piece printed twice would
    // be counted twice.
    for (const auto& page : pages.pages)
        for (const PageItem* item : page.findAll(QStringLiteral("lblZjistenyStav")))
            findings += item->text() + QLatin1Char('\n');
    // Each "(bod n)." must appear exactly once across all pages.
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(findings.count(QStringLiteral("(bod %1).").arg(i)), 1) << i;
    // The footer, with the technician's signature, lands on the second page.
    EXPECT_NE(pages.pages[1].find(QStringLiteral("lblPodpisTechnika")), nullptr);
}

// Accessory lists of any length. A list taller than the first page flows over the pages; the report
// is not refused as "too long", and it is archived.
struct LongListCase {
    // One layout under a long accessory list: a name for the test, the kind, the operator that
    // picks the variant, and the number of accessory lines.
    const char* name;
    const char* kind;
    const char* operatorName;
    int accessories;
};

class LongAccessoryList : public ::testing::TestWithParam<LongListCase> {
protected:
    void SetUp() override { czech::applyRegionalSettings(); }
};

TEST_P(LongAccessoryList, ContinuesOnTheNextPageAndEveryLineIsPrintedOnce)
{
    const LongListCase& c = GetParam();
    const QString op = QString::fromUtf8(c.operatorName);
    const ReportRecord z = sample::realisticRecord(QString::fromUtf8(c.kind), 3, op, c.accessories);
    PageLayout pages;
    // A list too long for the first page must not raise; the report flows over further pages
    // instead.
    ASSERT_NO_THROW(pages = filledPages(z, op));
    ASSERT_GE(pages.pageCount(), 2);
    QStringList printed;
    for (const auto& page : pages.pages) {
        for (const PageItem* item : page.findAll(QStringLiteral("lblPrislusenstvi")))
            printed += item->lines;
        // No item on any page may reach below 16838 - kTopMargin.
        for (const PageItem& item : page.items)
            EXPECT_LE(item.bottom(), 16838 - kTopMargin) << item.name.toStdString();
    }
    // The empty lines, such as the leading break, are dropped so that one printed line remains for
    // each accessory.
    printed.removeAll(QString());
    ASSERT_EQ(printed.size(), c.accessories);
    for (int i = 0; i < c.accessories; ++i)
        EXPECT_TRUE(printed[i].contains(QStringLiteral("Díl %1, popis dílu %1").arg(i + 1))) << printed[i].toStdString();
    // The rest of the list opens the second page; the findings follow its end under their heading.
    const PageItem* next = pages.pages[1].find(QStringLiteral("lblPrislusenstvi"));
    ASSERT_NE(next, nullptr);
    // The continuation opens the second page at the top margin.
    EXPECT_EQ(next->top(), kTopMargin);
    // end is the index of the last page holding a piece of the list, found by searching from the
    // back. With three pages and the list on pages 0 and 1, the distance is 1 and end = 3 - 1 - 1
    // = 1.
    const int end = int(pages.pages.size()) - 1 - int(std::distance(
        pages.pages.crbegin(), std::find_if(pages.pages.crbegin(), pages.pages.crend(), [](const report::Page& p) {
            return p.find(QStringLiteral("lblPrislusenstvi")) != nullptr;
        })));
    const PageItem* rest = pages.pages[end].find(QStringLiteral("lblPrislusenstvi"));
    const PageItem* heading = pages.pages[end].find(QStringLiteral("lblNadpisZjistenyStav"));
    const PageItem* findings = pages.pages[end].find(QStringLiteral("lblZjistenyStav"));
    ASSERT_TRUE(heading && findings);
    // On that page the findings heading starts below the list's end, and the findings follow under
    // the heading.
    EXPECT_GE(heading->top(), rest->bottom());
    EXPECT_GT(findings->top(), heading->top());
    // The findings are not printed on the first page; they come only after the whole list.
    EXPECT_EQ(pages.pages[0].find(QStringLiteral("lblZjistenyStav")), nullptr);
    EXPECT_NE(pages.pages.last().find(QStringLiteral("lblPodpisTechnika")), nullptr);
}

// The printed PDF has the pages and the list's last line.
TEST_P(LongAccessoryList, PdfHoldsTheWholeList)
{
    const LongListCase& c = GetParam();
    const QString op = QString::fromUtf8(c.operatorName);
    const auto r = filledReport(sample::realisticRecord(QString::fromUtf8(c.kind), 3, op, c.accessories), op,
                                LayoutChoice::CustomerByOperator);
    ASSERT_TRUE(r);
    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("zprava.pdf"));
    r->exportPdf(pdf);
    // The exported file must have exactly the number of pages the layout gave.
    EXPECT_EQ(reporttest::pdfPageCount(pdf), r->layOut().pageCount());
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Díl %1, popis dílu %1").arg(c.accessories))) << text.toStdString();
    EXPECT_FALSE(reporttest::pdfText(pdf, 1).contains(QStringLiteral("Zjištěný stav:")));
    // The findings heading is printed exactly once in the whole PDF.
    EXPECT_EQ(text.count(QStringLiteral("Zjištěný stav:")), 1);
}

// The line counts differ between variants because their first pages hold different amounts. The
// last case uses a much longer list, 120 lines.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LongAccessoryList,
    ::testing::Values(LongListCase{"Vychozi4", "Výchozí revize", "Teplárna Jih", 30},
                      LongListCase{"Vychozi4_Harvel", "Výchozí revize", "Harvel", 20},
                      LongListCase{"Provozni4", "Provozní revize", "Teplárna Jih", 36},
                      LongListCase{"Provozni4_Harvel", "Provozní revize", "Harvel", 28},
                      LongListCase{"PrvniProvozni", "1. Provozní revize", "Teplárna Jih", 36},
                      LongListCase{"PrvniProvozni_Harvel", "1. Provozní revize", "Harvel", 28},
                      LongListCase{"Vychozi4_three_pages", "Výchozí revize", "Teplárna Jih", 120}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
