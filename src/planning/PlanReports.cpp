/*
 * Builds the landscape report layouts of the plan and prints them. Shared helpers lay out the
 * pieces of each layout: the title, the operator-and-centre or inspector frame, the shaded caption
 * band with its rules, the captions, and the detail fields with row rules. printPlan rebuilds
 * Revize_plan and reads back a snapshot of it and the heading names in the same transaction. It
 * then picks the layout for the request's mode, fills the placeholder captions, fits the porcis
 * field's font to its values and shows one preview, or two for the long-term plan. Placeholder
 * captions such as "1997" and "Label27" are overwritten before showing.
 */
#include "PlanReports.h"

#include "LayoutParts.h"
#include "core/catalogue/Catalogue.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"

#include <QFontMetricsF>
#include <QSet>
#include <algorithm>

namespace planning {

namespace {

using report::DataReport;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;

const QString kArial = QStringLiteral("Arial");
const ReportFont& kReportFont = layout::reportFont();
const ReportFont kBold{kArial, 8.25, true};
const ReportFont kTitle{kArial, 14.25, true};
const ReportFont kBlockCaption{kArial, 9.75, true};
const QColor kShade(224, 224, 224);
const QString kReportHeader = QStringLiteral("ReportHeader");
const QString kPageHeader = QStringLiteral("PageHeader");
const QString kDetail = QStringLiteral("Revize_plan_Detail");
constexpr int kTitleWidth = 14595;
constexpr int kFrameHeight = 900;
constexpr int kTextHeight = 240;
constexpr int kRuleGap = 57;   // a rule stands this far left of the column it opens

// Bit flags combined with |: Bold | Grows is 3, and Grows | Centred is 6.
enum Style { Regular = 0, Bold = 1, Grows = 2, Centred = 4 };

struct Column {
    const char* caption;
    const char* field;
    int left;
    int width;
    int style;
    int captionLeft = -1;    // the caption's own place when it differs from the field's
    int captionWidth = -1;
};

// Where the table stands: its two ends and the rules between columns, in the caption band
// and in each row.
struct Table {
    int left;
    int right;
    QList<int> rules;
};

using layout::label;
using layout::verticalRule;

DataReport planReport(const QString& name, const QString& caption, int width)
{
    return layout::newReport(name, caption, width, QPageLayout::Landscape);
}

// The title centred across the page, and the label the plan fills beside it.
ReportSection& addTitle(DataReport& r, int height, const QString& title, const char* valueName = nullptr,
                        int valueLeft = 0, int valueWidth = 0, const QString& placeholder = {})
{
    // An empty title places no centred title, as in the long-term part two. A null valueName
    // places no value label.
    ReportSection& rh = r.addSection(SectionKind::ReportHeader, kReportHeader, height);
    if (!title.isEmpty())
        label(rh, QStringLiteral("lblNadpis"), QRect(0, 0, kTitleWidth, 450), title, kTitle, Qt::AlignHCenter);
    if (valueName)
        label(rh, QString::fromLatin1(valueName), QRect(valueLeft, 0, valueWidth, 450), placeholder, kTitle);
    return rh;
}

void addFrame(ReportSection& ph, const Table& t)
{
    // The frame spans the table's full width at the top of the page header.
    ph.addRectangle(QStringLiteral("shpZahlavi"), QRect(t.left, 0, t.right - t.left, kFrameHeight));
}

// The operator's half and the centre's half of the frame.
void addCentreBlock(ReportSection& ph, const Table& t)
{
    addFrame(ph, t);
    // The rule at 6803 splits the operator's half from the centre's.
    verticalRule(ph, QStringLiteral("linZahlavi"), 6803, 0, kFrameHeight);
    // The lbl_p_* and lbl_s_* labels keep this placeholder until setOperatorAndCentre writes the
    // names.
    const QString placeholder = QStringLiteral("Label27");
    label(ph, QStringLiteral("lblProvozovatel"), QRect(496, 113, 1440, kTextHeight), QStringLiteral("Provozovatel:"),
          kBlockCaption);
    label(ph, QStringLiteral("lbl_p_nazev"), QRect(2197, 113, 2550, kTextHeight), placeholder);
    label(ph, QStringLiteral("lbl_p_adresa"), QRect(2197, 340, 2550, kTextHeight), placeholder);
    label(ph, QStringLiteral("lbl_p_psc"), QRect(1204, 567, 855, kTextHeight), placeholder, kReportFont, Qt::AlignRight);
    label(ph, QStringLiteral("lbl_p_mesto"), QRect(2197, 567, 2550, kTextHeight), placeholder);
    label(ph, QStringLiteral("lblStredisko"), QRect(7300, 113, 1440, kTextHeight), QStringLiteral("Středisko:"),
          kBlockCaption);
    label(ph, QStringLiteral("lbl_s_nazev"), QRect(9000, 113, 2415, kTextHeight), placeholder);
    label(ph, QStringLiteral("lbl_s_adresa"), QRect(9000, 359, 2415, kTextHeight), placeholder);
    label(ph, QStringLiteral("lbl_s_psc"), QRect(8079, 567, 855, kTextHeight), placeholder, kReportFont, Qt::AlignRight);
    label(ph, QStringLiteral("lbl_s_mesto"), QRect(9000, 587, 2415, kTextHeight), placeholder);
}

void addInspectorBlock(ReportSection& ph, const Table& t, QPoint caption, QPoint name)
{
    addFrame(ph, t);
    label(ph, QStringLiteral("lblRevizak"), QRect(caption, QSize(1620, kTextHeight)), QStringLiteral("Revizní technik:"),
          kBlockCaption);
    label(ph, QStringLiteral("lbl_revizak_jmeno"), QRect(name, QSize(2550, kTextHeight)), QStringLiteral("Label27"));
}

// The grey band of the column captions with the table's rules through it.
void addCaptionBand(ReportSection& ph, const Table& t, int top, int bottom, const QString& name)
{
    // Each rule crosses the band from top to bottom and is numbered from 1, for example
    // shpSloupceCara1.
    ph.addRectangle(name, QRect(t.left, top, t.right - t.left, bottom - top)).setFillColor(kShade);
    int i = 0;
    for (const int x : t.rules)
        verticalRule(ph, QStringLiteral("%1Cara%2").arg(name).arg(++i), x, top, bottom);
}

Qt::Alignment alignmentOf(int style)
{
    return (style & Centred) ? Qt::AlignHCenter : Qt::AlignLeft;
}

void addCaptions(ReportSection& ph, const QList<Column>& columns, int top)
{
    for (const Column& c : columns) {
        // A value of -1 means the caption takes the field's own left or width.
        const int left = c.captionLeft >= 0 ? c.captionLeft : c.left;
        const int width = c.captionWidth >= 0 ? c.captionWidth : c.width;
        label(ph, QStringLiteral("lbl_%1").arg(QString::fromLatin1(c.field)), QRect(left, top, width, kTextHeight),
              QString::fromUtf8(c.caption), kBold, alignmentOf(c.style));
    }
}

void addFields(ReportSection& d, const QList<Column>& columns, int top)
{
    // Each field is named "txt" plus its data field, the name that fitToValues looks up.
    for (const Column& c : columns)
        d.addField(QStringLiteral("txt%1").arg(QString::fromLatin1(c.field)), QRect(c.left, top, c.width, kTextHeight),
                   QString::fromLatin1(c.field))
            .setFont((c.style & Bold) ? kBold : kReportFont)
            .setAlignment(alignmentOf(c.style))
            .setCanGrow((c.style & Grows) != 0);
}

// The ends of the row and its rules from ruleTop down to the band's foot, which they follow
// when a cell grows, and the rule closing the row.
void addRowRules(ReportSection& d, const Table& t, int ruleTop)
{
    // The rules reach the section's height and the closing line lies 15 units above it, so the
    // detail band must already have its final height.
    const int bottom = d.height();
    verticalRule(d, QStringLiteral("linLevy"), t.left, 0, bottom);
    verticalRule(d, QStringLiteral("linPravy"), t.right, 0, bottom);
    int i = 0;
    for (const int x : t.rules)
        verticalRule(d, QStringLiteral("linSloupec%1").arg(++i), x, ruleTop, bottom);
    d.addLine(QStringLiteral("linRadek"), QPoint(t.left, bottom - 15), QPoint(t.right, bottom - 15));
}

void addFooters(DataReport& r, int pageFooter, int reportFooter)
{
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), pageFooter);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), reportFooter);
}

// A one-line plan: the block, the caption band, one detail line with its rules.
struct OneLinePlan {
    int pageHeader;
    int bandTop;
    int bandBottom;
    int captionTop;
    int detail;
};

// The steps run in this order: the page header with its block, band and captions, then the detail
// with its fields and rules. The page header is returned so that the overview can add its group
// band.
ReportSection& addOneLinePlan(DataReport& r, const Table& t, const QList<Column>& columns, const OneLinePlan& p,
                              const std::function<void(ReportSection&)>& block)
{
    ReportSection& ph = r.addSection(SectionKind::PageHeader, kPageHeader, p.pageHeader);
    block(ph);
    addCaptionBand(ph, t, p.bandTop, p.bandBottom, QStringLiteral("shpSloupce"));
    addCaptions(ph, columns, p.captionTop);
    ReportSection& d = r.addSection(SectionKind::Detail, kDetail, p.detail);
    addFields(d, columns, 0);
    addRowRules(d, t, 0);
    return ph;
}

// The vessel's own columns, first in the annual and the long-term plan by centre.
const QList<Column>& vesselColumns()
{
    static const QList<Column> columns{
        {"Poř.č.", "porcis", 142, 540, Bold},           {"Umístění", "umisteni", 709, 1440, Bold},
        {"Název", "prostory_nazev", 2196, 1773, Bold}, {"Výr.č.", "vyr_cis", 4111, 1440, Bold},
        {"Rok výr.", "rok_vyr", 5528, 850, Bold},       {"Tlak", "tlak", 6377, 779, Bold},
        {"Objem", "objem", 7297, 779, Bold},            {"Teplota", "teplota", 8217, 850, Bold}};
    return columns;
}

// ---- long-term plan: vessel line, then blocks of four cells a year

const QList<Column>& vesselColumnsLongTerm()
{
    static const QList<Column> columns = vesselColumns() + QList<Column>{
        {"Výchozí", "vychozi", 9209, 850, Bold},        {"1.TZ", "1tz", 10342, 921, Bold}};
    return columns;
}

// These are the left edges of up to six year blocks, each holding four cells kCellStep apart and
// kCellWidth wide.
constexpr int kBlockLefts[] = {142, 2552, 4962, 7371, 9781, 12190};
constexpr int kCellStep = 567;
constexpr int kCellWidth = 555;
constexpr int kVesselLine = 226;

DataReport longTermPart(const QString& name, const QString& caption, int width, int firstYear, int years,
                        int reportHeader, int pageFooter, int reportFooter, const QString& title)
{
    DataReport r = planReport(name, caption, width);
    addTitle(r, reportHeader, title);
    // The right edge of the last cell. With six years it is 12190 + 3·567 + 555 = 14446, and the
    // table ends at 14503. With five it is 12037, so the table ends at 12094. years must lie in
    // 1..6 to stay inside kBlockLefts.
    const int lastBlockEnd = kBlockLefts[years - 1] + 3 * kCellStep + kCellWidth;
    Table t{142 - kRuleGap, std::max(lastBlockEnd, 11263) + kRuleGap, {}};
    for (int b = 0; b < years; ++b)
        for (int k = 0; k < 4; ++k)
            t.rules << kBlockLefts[b] + k * kCellStep - kRuleGap;

    ReportSection& ph = r.addSection(SectionKind::PageHeader, kPageHeader, 2595);
    addCentreBlock(ph, t);
    ph.addRectangle(QStringLiteral("shpSloupce"), QRect(t.left, 1587, t.right - t.left, 1889 - 1587)).setFillColor(kShade);
    addCaptions(ph, vesselColumnsLongTerm(), 1643);
    ph.addRectangle(QStringLiteral("shpRoky"), QRect(t.left, 1889, t.right - t.left, 2400 - 1889));
    const QStringList kinds{QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("ZT"), QStringLiteral("TZ")};
    for (int b = 0; b < years; ++b) {
        const int left = kBlockLefts[b];
        // n is the plan's year number, 1–11, not a calendar year; setYears later writes the
        // calendar year into lblRok{n}.
        const int n = firstYear + b;
        label(ph, QStringLiteral("lblRok%1").arg(n), QRect(left + 850, 1900, 570, kTextHeight), QStringLiteral("1997"),
              kBold, Qt::AlignHCenter);
        for (int k = 0; k < 4; ++k) {
            label(ph, QStringLiteral("lblDruh%1_%2").arg(n).arg(k + 1),
                  QRect(left + k * kCellStep, 2140, kCellWidth, kTextHeight), kinds[k], kBold, Qt::AlignHCenter);
            // A block's first rule rises to 1889 to cut through the year caption; the other rules
            // start below the year line at 2120.
            verticalRule(ph, QStringLiteral("linDruh%1_%2").arg(n).arg(k + 1), left + k * kCellStep - kRuleGap,
                         b > 0 && k == 0 ? 1889 : 2120, 2400);
        }
    }
    ph.addLine(QStringLiteral("linRoky"), QPoint(t.left, 2120), QPoint(t.right, 2120));

    // The detail is a shaded vessel line kVesselLine tall with the descriptive fields, and a line
    // of cells below it.
    ReportSection& d = r.addSection(SectionKind::Detail, kDetail, 660);
    d.addRectangle(QStringLiteral("shpRadek"), QRect(t.left, 0, t.right - t.left, kVesselLine)).setFillColor(kShade);
    addFields(d, vesselColumnsLongTerm(), 0);
    const QStringList suffixes{QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("zt"), QStringLiteral("tz")};
    for (int b = 0; b < years; ++b) {
        for (int k = 0; k < 4; ++k) {
            // The names match insertStatement's columns: part two's first block, third cell is
            // r7zt.
            const QString field = QStringLiteral("r%1%2").arg(firstYear + b).arg(suffixes[k]);
            d.addField(QStringLiteral("txt") + field,
                       QRect(kBlockLefts[b] + k * kCellStep, kVesselLine, kCellWidth, kTextHeight), field)
                .setAlignment(Qt::AlignHCenter)
                .setCanGrow(true);
        }
    }
    // Rules between cells start below the vessel line; only the two ends run through it.
    addRowRules(d, t, kVesselLine);
    d.addLine(QStringLiteral("linPodradek"), QPoint(t.left, kVesselLine), QPoint(t.right, kVesselLine));
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), pageFooter);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), reportFooter);
    return r;
}

// A missing key and a null value both give a null string.
QString text(const QVariantMap& names, const char* field)
{
    const QVariant v = names.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// The annual plan by centre shows year 1's four cells after the vessel columns. Their captions sit
// on their own wider places.
DataReport rptRevizePlanR()
{
    DataReport r = planReport(QStringLiteral("rptRevizePlanR"), QStringLiteral("Sestava"), 14670);
    addTitle(r, 495, QStringLiteral("PLÁN REVIZÍ PRO ROK"), "lblRok1", 9071, 1410, QStringLiteral("1997"));
    const QList<Column> columns = vesselColumns() + QList<Column>{
        {"Provozní", "r1p", 9565, 570, Grows, 9426, 800},
        {"Vnitřní", "r1v", 10628, 555, Grows, 10630, 600},
        {"Zkouška těsnosti", "r1zt", 12260, 570, Grows, 11339, 1500},
        {"Tlaková zkouška", "r1tz", 13890, 570, Grows, 12969, 1450},
    };
    const Table t{85, 14520, {9139, 10273, 11266, 12898}};
    // The page header is 1941 tall, the band runs from 1587 to 1927, the captions stand at 1643,
    // and the detail is 270 tall.
    addOneLinePlan(r, t, columns, {1941, 1587, 1927, 1643, 270}, [&](ReportSection& ph) { addCentreBlock(ph, t); });
    addFooters(r, 0, 264);
    return r;
}

DataReport rptRevizePlan()
{
    // Part one carries years 1–6; part two (rptRevizePlan2) carries years 7–11, has no title and
    // adds a legend in its footer.
    return longTermPart(QStringLiteral("rptRevizePlan"), QStringLiteral("Sestava - 1. díl"), 14669, 1, 6, 495, 0, 165,
                        QStringLiteral("PLÁN REVIZÍ"));
}

DataReport rptRevizePlan2()
{
    DataReport r = longTermPart(QStringLiteral("rptRevizePlan2"), QStringLiteral("Sestava - 2.díl"), 14602, 7, 5, 450,
                                270, 195, QString());
    // This is the page footer that longTermPart added with a height of 270.
    ReportSection& f = r.section(QStringLiteral("PageFooter"));
    label(f, QStringLiteral("lblLegendaT"), QRect(284, 38, 1500, kTextHeight), QStringLiteral("T - Vytištěno"));
    label(f, QStringLiteral("lblLegendaF"), QRect(1843, 38, 1500, kTextHeight), QStringLiteral("F - Fakturováno"));
    return r;
}

DataReport rptRevizePlanPrehled()
{
    DataReport r = planReport(QStringLiteral("rptRevizePlanPrehled"),
                              QStringLiteral("Sestava - přehled plánovaných revizí"), 14910);
    addTitle(r, 495, QStringLiteral("PLÁN REVIZÍ - PŘEHLED"));
    const int G = Grows | Centred;
    const QList<Column> columns{
        {"Poř.č.", "porcis", 142, 540, Bold},
        {"Umístění", "umisteni", 709, 1440, Bold | Grows},
        {"Název", "prostory_nazev", 2196, 1985, Bold},
        {"Výr.č.", "vyr_cis", 4253, 1416, Bold | Grows},
        {"Provozní", "r1p", 5669, 843, G},
        {"Vnitřní", "r1v", 6519, 851, G},
        {"Těsnost", "r1zt", 7370, 921, G},
        {"Tlaková", "r1tz", 8291, 992, G},
        {"Provozní", "r2p", 9283, 780, G, 9283, 1560},
        {"Vnitřní", "r2v", 10843, 708, G, 10843, 1417},
        {"Těsnost", "r2zt", 12260, 638, G, 12260, 1267},
        {"Tlaková", "r2tz", 13535, 709, G, 13535, 1347},
    };
    // Year 1's cells come first, then year 2's, matching overviewGrid: row 0 holds the last
    // inspections and row 1 the next.
    const Table t{85, 14882, {652, 2139, 4196, 5612, 6462, 7313, 8234, 9226, 10786, 12203, 13478}};
    ReportSection& ph = addOneLinePlan(r, t, columns, {1935, 1560, 1920, 1616, 270},
                                       [&](ReportSection& ph) { addCentreBlock(ph, t); });
    // A shaded group band from 1247 to 1560 sits above the caption band. It starts at the r1p
    // column's rule and is split at the r2p column's rule.
    ph.addRectangle(QStringLiteral("shpSkupiny"), QRect(5669 - kRuleGap, 1247, t.right - 5669 + kRuleGap, 313))
        .setFillColor(kShade);
    verticalRule(ph, QStringLiteral("linSkupiny"), 9283 - kRuleGap, 1247, 1560);
    label(ph, QStringLiteral("lblNaposledy"), QRect(5669, 1290, 9283 - 5669, kTextHeight),
          QStringLiteral("Datum naposledy provedených revizí"), kBold, Qt::AlignHCenter);
    label(ph, QStringLiteral("lblNaplanovano"), QRect(9283, 1290, 14882 - 9283, kTextHeight),
          QStringLiteral("Datum naplánovaných revizí"), kBold, Qt::AlignHCenter);
    addFooters(r, 0, 264);
    return r;
}

namespace {

// The inspector plans differ only in the header's places and a shift of every column.
struct InspectorPlace {
    int reportHeader;
    const char* title;
    const char* valueName;
    int valueLeft;
    int valueWidth;
    const char* placeholder;
    int shift;   // of every column
    OneLinePlan places;
    QPoint caption;
    QPoint inspector;
    int reportFooter;
};

// p.shift moves every column, the table's ends and its six rules. The monthly plan shifts by 71
// and the annual by 0. Rules stand only before each cell column and before the two name columns;
// the vessel columns have none.
DataReport inspectorPlan(const QString& name, int width, const InspectorPlace& p)
{
    DataReport r = planReport(name, QStringLiteral("Sestava"), width);
    addTitle(r, p.reportHeader, QString::fromUtf8(p.title), p.valueName, p.valueLeft, p.valueWidth,
             QString::fromLatin1(p.placeholder));
    const int shift = p.shift;
    QList<Column> columns{
        {"Poř.č.", "porcis", 142, 495, Bold},
        {"Umístění", "umisteni", 709, 1440, Bold},
        {"Název", "prostory_nazev", 2196, 1785, Bold},
        {"Výr.č.", "vyr_cis", 4111, 1440, Bold},
        {"Rok výr.", "rok_vyr", 5528, 840, Bold},
        {"Tlak", "tlak", 6377, 780, Bold},
        {"Objem", "objem", 7155, 780, Bold},
        {"Teplota", "teplota", 8004, 840, Bold},
        {"Výchozí", "vychozi", 8854, 855, Bold},
        {"1.TZ", "1tz", 9704, 930, Bold},
        {"P", "r1p", 10772, 360, Grows},
        {"V", "r1v", 11197, 360, Grows},
        {"ZT", "r1zt", 11693, 360, Grows},
        {"TZ", "r1tz", 12189, 270, Grows},
        {"Provozovatel", "pnazev", 12543, 1350, Bold | Grows},
        {"Středisko", "snazev", 14031, 1425, Bold | Grows},
    };
    for (Column& c : columns)
        c.left += shift;
    Table t{85 + shift, 15480 + shift, {}};
    for (const int x : {10715, 11140, 11636, 12132, 12486, 13974})
        t.rules << x + shift;
    addOneLinePlan(r, t, columns, p.places, [&](ReportSection& ph) { addInspectorBlock(ph, t, p.caption, p.inspector); });
    addFooters(r, 0, p.reportFooter);
    return r;
}

}  // namespace

DataReport rptRevizePlanR_revizak()
{
    return inspectorPlan(QStringLiteral("rptRevizePlanR_revizak"), 15520,
                         {495, "PLÁN REVIZÍ PRO ROK", "lblRok1", 9000, 1410, "1997", 0, {1680, 1322, 1667, 1378, 270},
                          QPoint(496, 113), QPoint(2197, 113), 264});
}

DataReport rptRevizePlanM_revizak()
{
    return inspectorPlan(QStringLiteral("rptRevizePlanM_revizak"), 15555,
                         {510, "PLÁN REVIZÍ NA", "lblMesic", 8646, 4181, "1", 71, {1955, 1625, 1955, 1681, 270},
                          QPoint(425, 189), QPoint(2126, 189), 160});
}

// The named recordset is closed before the command runs. Only the first row is read, with keys
// lower-cased from the column names. No recordset or no rows gives an empty map.
QVariantMap operatorAndCentre(qint32 stredisko, qint32 provozovatel)
{
    const QString command = QStringLiteral("sqlProvozovatelStrediska");
    Zavri_recordset(command);
    const auto rs = DE1().run(command, {stredisko, provozovatel});
    QVariantMap row;
    if (!rs || rs->RecordCount() == 0)
        return row;
    const QVariantList values = rs->rowAt(0);
    for (int c = 0; c < rs->columnCount(); ++c)
        row.insert(rs->columnName(c).toLower(), values.value(c));
    return row;
}

// "pnazev" maps to the control lbl_p_nazev and "snazev" to lbl_s_nazev. A value missing from names
// leaves the caption empty.
void setOperatorAndCentre(DataReport& r, const QVariantMap& names)
{
    for (const char* field : {"pnazev", "padresa", "ppsc", "pmesto", "snazev", "sadresa", "spsc", "smesto"}) {
        const QString name = QString::fromLatin1(field);
        r.control(kPageHeader, QStringLiteral("lbl_%1_%2").arg(name.left(1), name.mid(1))).setCaption(text(names, field));
    }
}

namespace {

void setCaption(DataReport& r, const QString& section, const QString& name, const QString& caption)
{
    r.control(section, name).setCaption(caption);
}

// Label lblRok{n} gets firstYear + n − 1: with firstYear 2024, lblRok7 shows 2030.
void setYears(DataReport& r, int firstNumber, int count, int firstYear)
{
    for (int n = firstNumber; n < firstNumber + count; ++n)
        setCaption(r, kPageHeader, QStringLiteral("lblRok%1").arg(n), QString::number(firstYear + n - 1));
}

}  // namespace

void fitToValues(DataReport& r, const report::ReportData& rows, const QString& field)
{
    report::ReportControl& c = r.control(kDetail, QStringLiteral("txt") + field);
    const int column = rows.columnIndex(field);
    if (column < 0)
        return;
    QSet<QString> values;
    for (int row = 0; row < rows.rowCount(); ++row)
        values.insert(rows.value(row, column).toString());
    ReportFont font = c.font.value_or(r.font());
    for (const double size : {8.25, 7.5, 6.75, 6.0}) {
        font.size = size;
        const QFontMetricsF metrics(font.toQFont());
        const bool fits = std::all_of(values.cbegin(), values.cend(), [&](const QString& v) {
            return metrics.horizontalAdvance(v) <= c.rect.width() - 1;
        });
        if (fits) {
            c.setFont(font);
            return;
        }
    }
    c.setFont(font).setCanGrow(true);
}

QList<report::ReportPreview*> printPlan(const PlanRequest& request, const QString& inspector)
{
    const QString table = QStringLiteral("Revize_plan");
    // Only the centre plans head their pages with operator and centre names.
    const bool byCentre = request.mode == PlanMode::CentreAnnual || request.mode == PlanMode::CentreLongTerm ||
                          request.mode == PlanMode::CentreOverview;
    std::shared_ptr<report::TableData> rows;
    QVariantMap names;
    // The rows this workstation computed and the names that head them, read before another
    // workstation can write the table again.
    rebuildPlan(DE1().connection(), request, [&] {
        Zavri_recordset(table);
        rows = report::snapshotOf(DE1().run(table).get());
        if (byCentre)
            names = operatorAndCentre(request.stredisko, 0);
    });
    const QString year = QString::number(request.firstYear);
    // The porcis font is fitted to the snapshot before the data is attached; Show returns the
    // preview.
    const auto show = [&](DataReport& r) {
        fitToValues(r, *rows, QStringLiteral("porcis"));
        r.setData(rows);
        return r.Show();
    };
    switch (request.mode) {
    case PlanMode::CentreAnnual: {
        DataReport r = rptRevizePlanR();
        setCaption(r, kReportHeader, QStringLiteral("lblRok1"), year);
        setOperatorAndCentre(r, names);
        return {show(r)};
    }
    case PlanMode::CentreLongTerm: {
        DataReport first = rptRevizePlan();
        DataReport second = rptRevizePlan2();
        // The first part's labels are lblRok1–6 and the second's lblRok7–11; both count from
        // request.firstYear.
        setYears(first, 1, 6, request.firstYear);
        setYears(second, 7, 5, request.firstYear);
        setOperatorAndCentre(first, names);
        setOperatorAndCentre(second, names);
        report::ReportPreview* one = show(first);
        return {one, show(second)};
    }
    case PlanMode::CentreOverview: {
        DataReport r = rptRevizePlanPrehled();
        setOperatorAndCentre(r, names);
        return {show(r)};
    }
    case PlanMode::InspectorAnnual: {
        DataReport r = rptRevizePlanR_revizak();
        setCaption(r, kReportHeader, QStringLiteral("lblRok1"), year);
        setCaption(r, kPageHeader, QStringLiteral("lbl_revizak_jmeno"), inspector);
        return {show(r)};
    }
    case PlanMode::InspectorMonthly: {
        // The heading takes the month as a byte.
        if (request.month < 0 || request.month > 255)
            throw RuntimeError(6, QStringLiteral("Přetečení"), QStringLiteral("frmRevizePlan.Tisk_Click()"));
        DataReport r = rptRevizePlanM_revizak();
        setCaption(r, kReportHeader, QStringLiteral("lblMesic"), monthHeading(request.month, request.firstYear));
        setCaption(r, kPageHeader, QStringLiteral("lbl_revizak_jmeno"), inspector);
        return {show(r)};
    }
    }
    // This is reached only by a mode value outside the enumeration and yields no preview.
    return {};
}

}  // namespace planning
