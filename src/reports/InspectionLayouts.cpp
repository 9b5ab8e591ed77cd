/*
 * Builds the inspection-report layouts as empty DataReport objects, measured in twips, from one
 * Anchors record per layout. LayoutBuilder works down the header: firm rows, then either the title
 * and citation or the customer band, then operator and centre captions, the vessel grid, each
 * equipment block whose rule top is nonzero, and the accessories. It then builds the PageHeader
 * and ReportFooter sections. A CustomerBand replaces the report width and moves everything from
 * the operator captions down by its shift. Each public factory returns a fresh report, and the two
 * Provozni4 ones hide lblDatumKontrolyHM after building.
 */
#include "InspectionLayouts.h"

#include <QImage>
#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits at file scope. It
// registers the report_pictures resources that customerBand reads by ':/reports/' path.
static void initReportPictures() { Q_INIT_RESOURCE(report_pictures); }

namespace reports {

namespace {

using report::DataReport;
using report::ReportControl;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;

const ReportFont kRegular{QStringLiteral("Arial"), 8.25};
const ReportFont kBold{QStringLiteral("Arial"), 8.25, true};
const ReportFont kTitleFont{QStringLiteral("Arial"), 14.25, true};
const ReportFont kCitationFont{QStringLiteral("Arial"), 9.75, true};
const ReportFont kBandTitleFont{QStringLiteral("Arial"), 12, true};
const ReportFont kBandBodyBold{QStringLiteral("Arial"), 9, true};

// Sample caption that every data label shows until filling replaces it.
const QString kPlaceholder = QStringLiteral("Provozovatel:");
// Report and rule width of the standard layouts; a CustomerBand supplies its own width instead.
constexpr int kStandardWidth = 9015;
// Rows step by 227 while each label is 225 high, which leaves a 2-twip gap between rows.
constexpr int kRowPitch = 227;
constexpr int kRowHeight = 225;
constexpr int kCheckDateHeight = 210;
constexpr int kHeadingHeight = 210;
// Equal to kRowPitch, so a check date lands exactly one row below the last row of its block.
constexpr int kCheckDateBelow = 227;
constexpr int kVesselRowGap = 76;  // first vessel row below the rule; the name grows down to it

// Columns of the grid below the title.
constexpr int kColA = 227;
// Left edge of the right-hand captions in the vessel grid and the equipment blocks; the values of
// that column start at kColD.
constexpr int kColC = 4610;
constexpr int kColD = 7250;
constexpr int kValueWidthD = 1700;
constexpr int kCheckDateWidth = 1710;

// What a layout does beyond its numbers, as flags of Anchors::options.
enum Option {
    // Adds a check date under each equipment block that defines one.
    CheckDates = 1,
    FullWidthTitle = 2,     // the title spans the report (too long for 8190)
    // Citation at x 0 and 8995 wide, instead of x 471 and 7935 wide.
    FullWidthCitation = 4,
    // Fills the accessories label with kPlaceholder instead of leaving it blank.
    AccessoriesPlaceholder = 8,
};

// Where the blocks of one layout stand (twips from the top of their section), and its texts.
struct Anchors {
    // Report name; a band appends a suffix to it.
    const char* name;
    int options;
    const char* title;
    const char* caption;  // nullptr: the title
    const char* citation;
    const char* notesHeading;
    // ReportHeader height before the band's shift is added.
    int headerHeight;
    // firmTop and titleTop are never shifted; captionsTop and every top after it are shifted
    // through below().
    int firmTop;
    int titleTop;
    int captionsTop;
    // The gap from vesselHeading down to vesselRule, plus kVesselRowGap, is the height of the
    // vessel name label.
    int vesselHeading;
    int vesselRule;
    int mm, tm, pv, hm, ua, oa, accessories;  // rules; 0: the layout has no such block
    // Rule that closes the equipment area, present in every layout.
    int lastRule;
    int findingsHeading;
    int footerHeight;
    // dottedRow and signatureRow are tops inside ReportFooter, not ReportHeader.
    int dottedRow;
    int signatureRow;
    int headingRise;   // heading top above its rule
    int firstRowGap;   // first row of an equipment block below its rule
    // Replaces kManometer.fittedX: kTesnost and kTlak use 1739, the others 2002.
    int mmFittedX;

    // Flags combine with |; for example, CheckDates | FullWidthTitle gives 3, and has() tests a
    // single bit of it.
    bool has(Option o) const { return (options & o) != 0; }
};

// The customer's band in place of the title, and what it moves.
struct CustomerBand {
    // Replaces kStandardWidth for the whole report, rules included.
    int width;
    int shift;              // everything from the operator captions down moves by this
    const char* titleLine;  // first title line of the kind
    // Adds lblFirma_ulice as the third firm row and moves lblFirmaicodic to the fourth.
    bool streetLine = false;
};

// A caption and the name of its value label; a null name makes valueRow skip the cell.
struct Cell {
    const char* caption;
    const char* name;
};

// One equipment block: heading text and width, then an empty bold label named fittedName at
// fittedX. The left values sit at valueX, followed by the caption width of the right column, the
// rows of caption pairs and an optional check date.
struct Block {
    const char* heading;
    int headingWidth;
    const char* fittedName;
    int fittedX;
    int fittedWidth;
    int valueX;
    int valueWidth;
    int rightCaptionWidth;
    std::vector<std::pair<Cell, Cell>> rows;
    Cell checkDate;
};

// Values in Block field order: heading, headingWidth, fittedName, fittedX, fittedWidth, valueX,
// valueWidth, rightCaptionWidth, rows, checkDate.
const Block kManometer{"Manometr", 1700, "lblMMJeOsazen", 2002, 1000, 1814, 2646, 2630,
                       {{{"Výr. číslo:", "lblMMVyrcis"}, {"Rozsah [MPa]:", "lblMMrozsah"}},
                        {{"Umístění:", "lblMMumisteni"}, {"Průměr  pouzdra [mm]:", "lblMMprumpouzdra"}},
                        {{"Třída přesnosti [%]:", "lblMMtridapresnosti"},
                         {"Označená min/max hodnota [MPa]:", "lblMMminmaxhodn"}}},
                       {"Datum nulování:", "lblDatumKontrolyMM"}};
const Block kThermometer{"Teploměr", 1700, "lblTMJeOsazen", 2002, 947, 1776, 2640, 2550,
                         {{{"Výr. číslo/typ:", "lblTMVyrcis"}, {"Rozsah [°C]:", "lblTMrozsah"}},
                          {{"Umístění:", "lblTMumisteni"}, {"Označená max. hodnota [°C]:", "lblTMoznmaxhodnota"}}},
                         {"Datum porovnání:", "lblDatumKontrolyTM"}};
const Block kValve{"Pojistný ventil", 1700, "lblPVJeOsazen", 2002, 1096, 1814, 2646, 2550,
                   {{{"Výr. číslo:", "lblPVvyrcis"}, {"Otevírací tlak [MPa]:", "lblPVrozsah"}},
                    {{"Umístění:", "lblPVumisteni"}, {"DN/PN:", "lblPVoznmaxhodnota"}}},
                   {"Datum odzkoušení:", "lblDatumKontrolyPV"}};
const Block kGauge{"Hladinoměr", 1700, "lblHMJeOsazen", 2002, 1000, 1776, 2640, 2312,
                   {{{"Výr. číslo/typ:", "lblHMVyrcis"}, {"Označená min./max. hladina:", "lblHMminmaxhodnota"}},
                    {{"Umístění:", "lblHMumisteni"}, {"Typ", "lblHMTyp"}}},
                   {"Kontrola průchodnosti:", "lblDatumKontrolyHM"}};
// kShutOff and kBlowDown have a null check date, so CheckDates adds none for them; kBlowDown's
// single row also has an empty right cell.
const Block kShutOff{"Uzavírací armatura", 2400, "lblUAJeOsazen", 2683, 1000, 1814, 2646, 2550,
                     {{{"Umístění:", "lblUAUmisteni"}, {"DN/PN:", "lblUAdnpn"}}},
                     {nullptr, nullptr}};
const Block kBlowDown{"Odkalovací armatura", 2100, "lblOAJeOsazen", 2381, 1000, 1776, 2640, 2550,
                      {{{"DN/PN:", "lblOADNPN"}, {nullptr, nullptr}}},
                      {nullptr, nullptr}};

// Converts this file's UTF-8 literals, including the accented captions, to QString.
QString text(const char* s) { return QString::fromUtf8(s); }

// Adds a label with the given rectangle and caption, sets its font (kRegular unless given) and
// returns the control, so callers can chain further setters.
ReportControl& label(ReportSection& s, const QString& name, int x, int y, int w, int h, const QString& caption,
                     const ReportFont& font = kRegular)
{
    return s.addLabel(name, QRect(x, y, w, h), caption).setFont(font);
}

// A heading on its rule: opaque, so that the rule stops at its text.
ReportControl& heading(ReportSection& s, const QString& name, int x, int y, int w, const QString& caption)
{
    return label(s, name, x, y, w, kHeadingHeight, caption, kBold).setBackColor(Qt::white);
}

// A horizontal line from x 0 to the given width at height y.
void rule(ReportSection& s, const QString& name, int y, int width)
{
    s.addLine(name, QPoint(0, y), QPoint(width, y));
}

// Holds the Anchors record by reference, so the record must outlive the builder; the file-scope
// records used here do.
class LayoutBuilder {
public:
    // Without a band the width is kStandardWidth and the shift is 0, so below() returns tops
    // unchanged.
    LayoutBuilder(const Anchors& a, const CustomerBand* band)
        : a_(a), band_(band), width_(band ? band->width : kStandardWidth), shift_(band ? band->shift : 0)
    {
    }

    DataReport build()
    {
        // The band adds a suffix, so a customer variant never shares its name with the standard
        // layout of the same kind.
        DataReport r(band_ ? text(a_.name) + QStringLiteral("_Harvel") : text(a_.name));
        // The caption falls back to the title; kPrvniProvozni, kTlak and kVnitrni set a caption
        // that differs from their title.
        r.setCaption(text(a_.caption ? a_.caption : a_.title));
        r.setReportWidth(width_);
        r.setFont(kRegular);
        r.setUpPage(QPageLayout::Portrait);
        // The header grows by the band's shift so that the moved blocks still fit; for example,
        // kVychozi4 with shift 1400 gives 9410 + 1400 = 10810.
        ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), a_.headerHeight + shift_);
        rh.setKeepTogether(false);  // a long accessory list continues on the next page
        firm(rh);
        // customerBand also creates lblNadpis, so exactly one of the two branches creates that
        // control.
        if (band_)
            customerBand(rh);
        else
            title(rh);
        operatorAndCentre(rh);
        vessel(rh);
        equipment(rh);
        findingsHeading(rh);
        // PageHeader is 829 high in every layout.
        pageHeader(r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 829));
        // The detail and page footer sections are created empty, with height 0.
        r.addSection(SectionKind::Detail, QStringLiteral("tabRevize_stav_Detail"), 0);
        r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 0);
        reportFooter(r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), a_.footerHeight));
        return r;
    }

private:
    // Applies the band's shift to section-relative tops from the operator captions down.
    int below(int y) const { return y + shift_; }

    void firm(ReportSection& s)
    {
        // Steps of 265, 264 and 227 between rows. The left firm column uses rows 0 to 2, or 0 to 3
        // with a street line, and the right column uses all four.
        const int rows[] = {a_.firmTop, a_.firmTop + 265, a_.firmTop + 529, a_.firmTop + 756};
        label(s, QStringLiteral("lblFirmaNazev"), kColA, rows[0], 4006, kRowHeight, kPlaceholder, kBold);
        label(s, QStringLiteral("lblFirmaPSCMesto"), kColA, rows[1], 4005, kRowHeight, kPlaceholder);
        if (band_ && band_->streetLine) {
            label(s, QStringLiteral("lblFirma_ulice"), kColA, rows[2], 4005, kRowHeight, QString());
            label(s, QStringLiteral("lblFirmaicodic"), kColA, rows[3], 4005, kRowHeight, kPlaceholder);
        } else {
            label(s, QStringLiteral("lblFirmaicodic"), kColA, rows[2], 4005, kRowHeight, kPlaceholder);
        }
        // Four right-aligned labels at x 4840; only the first is bold.
        const char* right[] = {"lblrevizecislo", "lblrevizeDne", "lblrevizerevizak", "lblrevizeosvedceni"};
        for (int i = 0; i < 4; ++i)
            label(s, text(right[i]), 4840, rows[i], 4005, kRowHeight, kPlaceholder, i == 0 ? kBold : kRegular)
                .setAlignment(Qt::AlignRight);
    }

    void title(ReportSection& s)
    {
        // FullWidthTitle spans 0 to 8995 instead of 416 to 8606.
        const int x = a_.has(FullWidthTitle) ? 0 : 416;
        const int w = a_.has(FullWidthTitle) ? 8995 : 8190;
        label(s, QStringLiteral("lblNadpis"), x, a_.titleTop, w, 345, text(a_.title), kTitleFont)
            .setAlignment(Qt::AlignHCenter);
        // The citation starts 350 below the title top, just under the 345-high title.
        label(s, QStringLiteral("lblCitace"), a_.has(FullWidthCitation) ? 0 : 471, a_.titleTop + 350,
              a_.has(FullWidthCitation) ? 8995 : 7935, 285, text(a_.citation), kCitationFont)
            .setAlignment(Qt::AlignHCenter);
    }

    // Draws a framed box 1740 high at titleTop from x 30 to width_ - 30. An image with a vertical
    // divider sits on each side, and five centred text lines fill the middle.
    void customerBand(ReportSection& s)
    {
        // The resources must be registered before the QImage constructors below read their paths.
        initReportPictures();
        const int x = 30;
        const int y = a_.titleTop;
        // Leaves 30 twips free at each side; for a width of 9015 the box is 8955 wide.
        const int w = width_ - 60;
        const int h = 1740;
        s.addRectangle(QStringLiteral("shpPasmo"), QRect(x, y, w, h));
        s.addImage(QStringLiteral("imgOrgan"), QRect(x + 60, y + 285, 1065, 1170),
                   QImage(QStringLiteral(":/reports/inspekcni_organ.png")));
        s.addLine(QStringLiteral("linOrgan"), QPoint(x + 1185, y), QPoint(x + 1185, y + h));
        s.addImage(QStringLiteral("imgAkreditace"), QRect(x + w - 1245, y + 322, 1185, 1095),
                   QImage(QStringLiteral(":/reports/akreditace.png")));
        s.addLine(QStringLiteral("linAkreditace"), QPoint(x + w - 1305, y), QPoint(x + w - 1305, y + h));
        // The text column starts 60 past the left divider and ends on the right divider at x + w -
        // 1305, so mw = w - 2550; with w = 8955 it is 6405 wide.
        const int mx = x + 1245;
        const int mw = w - 2550;
        const auto line = [&](const char* name, int top, int height, const QString& caption, const ReportFont& font) {
            label(s, text(name), mx, y + top, mw, height, caption, font).setAlignment(Qt::AlignHCenter);
        };
        line("lblOrgan", 90, 255, QStringLiteral("Inspekční orgán Harvel, a. s., pro technická zařízení"), kBandBodyBold);
        line("lblAkreditace", 345, 225,
             QStringLiteral("akreditovaný národním akreditačním orgánem, osvědčení o akreditaci č. 4012"), kRegular);
        // Only this first title line varies with the kind; lblNadpis2 is the same for every kind.
        line("lblNadpis", 630, 315, text(band_->titleLine), kBandTitleFont);
        line("lblNadpis2", 945, 315, QStringLiteral("TLAKOVÉ NÁDOBY STABILNÍ"), kBandTitleFont);
        line("lblPostup", 1290, 390,
             QStringLiteral("(práce provedena dle vnitřního postupu inspekčního orgánu VP-TNS-01, reg. č. 4012, "
                            "vydání 3, jeho příloh a ČSN 690012)"),
             kRegular);
    }

    // Two columns, each a caption plus four data rows. Only the first data row is bold and 1890
    // wide; the others are 4005 wide.
    void operatorAndCentre(ReportSection& s)
    {
        const int top = below(a_.captionsTop);
        label(s, QStringLiteral("lblProvozovatel"), 188, top, 1500, kRowHeight, QStringLiteral("Provozovatel:"));
        label(s, QStringLiteral("lblStredisko"), 4609, top, 1500, kRowHeight, QStringLiteral("Středisko:"));
        const int rows[] = {top + 255, top + 520, top + 784, top + 1011};
        const char* left[] = {"lblProvozovatelNazev", "lblProvozovatelAdresa", "lblProvozovatelPSCMesto",
                              "lblProvozovatelICO"};
        const char* right[] = {"lblStrediskoNazev", "lblStrediskoMesto", "lblStrediskoOsobaZodpovedna",
                               "lblStrediskoObsluha"};
        for (int i = 0; i < 4; ++i) {
            const int w = i == 0 ? 1890 : 4005;
            const ReportFont& font = i == 0 ? kBold : kRegular;
            label(s, text(left[i]), 190, rows[i], w, kRowHeight, kPlaceholder, font);
            label(s, text(right[i]), 4612, rows[i], w, kRowHeight, kPlaceholder, font);
        }
    }

    void vessel(ReportSection& s)
    {
        // The heading and name labels are white-backed and straddle the rule. For kVychozi4 the
        // heading runs from 2930 to 3140 across the rule at 3061, so the rule shows only between
        // texts.
        rule(s, QStringLiteral("linTNS"), below(a_.vesselRule), width_);
        heading(s, QStringLiteral("lblTlakovaNadoba"), kColA, below(a_.vesselHeading), 1500, QStringLiteral("Tlaková nádoba"));
        // A long name wraps and pushes the vessel rows down.
        const int firstRow = below(a_.vesselRule) + kVesselRowGap;
        // Starts at the heading's top and ends at the first row: for kVychozi4 it is 3137 - 2930 =
        // 207 high.
        label(s, QStringLiteral("lblNazevTNS"), 1739, below(a_.vesselHeading), 2834, firstRow - below(a_.vesselHeading),
              kPlaceholder, kBold)
            .setBackColor(Qt::white)
            .setCanGrow(true);
        const Cell rows[][2] = {{{"Umístění:", "lblTNSUmisteni"}, {"Nejvyšší pracovní přetlak [MPa]:", "lblTNSmaxpracpretlak"}},
                                {{"Výr. číslo:", "lblTNSvyrcis"}, {"Zkušební přetlak [MPa]:", "lblTNSmaxzkuspretlak"}},
                                {{"Rok výroby:", "lblTNSrokvyr"}, {"Pracovní  látka:", "lblTNSPracLatka"}},
                                {{"Objem [L]:", "lblTNSObjem"}, {"Nejvyšší pracovní teplota [°C]:", "lblTNSnejpracteplota"}}};
        // Four rows from firstRow: left values at x 1436, right captions at kColC and right values
        // at kColD.
        int y = firstRow;
        for (const auto& row : rows) {
            valueRow(s, y, row[0], 1140, 1436, 3030);
            valueRow(s, y, row[1], 2565, kColD, kValueWidthD, kColC);
            y += kRowPitch;
        }
    }

    // A caption and its value label on one row.
    void valueRow(ReportSection& s, int y, const Cell& cell, int captionWidth, int valueX, int valueWidth,
                  int captionX = kColA, int height = kRowHeight)
    {
        // Empty cells, such as kBlowDown's right one, produce no labels.
        if (!cell.name)
            return;
        // The caption label is named after its value label: 'lblTNSUmisteni' gives
        // 'lblPopisTNSUmisteni'.
        label(s, QStringLiteral("lblPopis") + text(cell.name).mid(3), captionX, y, captionWidth, height, text(cell.caption));
        label(s, text(cell.name), valueX, y, valueWidth, height, kPlaceholder);
    }

    // ruleTop is the unshifted value from Anchors. The heading and the empty fitted label sit
    // headingRise above the rule, and the rows start firstRowGap below it.
    void block(ReportSection& s, const Block& b, int ruleTop)
    {
        const int top = below(ruleTop);
        // Characters 3 and 4 of fittedName name the rule and heading: 'lblMMJeOsazen' gives linMM
        // and lblNadpisMM.
        rule(s, QStringLiteral("lin") + text(b.fittedName).mid(3, 2), top, width_);
        heading(s, QStringLiteral("lblNadpis") + text(b.fittedName).mid(3, 2), kColA, top - a_.headingRise,
                b.headingWidth, text(b.heading));
        // Compares addresses, so only the kManometer object takes the layout's mmFittedX, and
        // every other block keeps its own fittedX.
        const int fittedX = &b == &kManometer ? a_.mmFittedX : b.fittedX;
        label(s, text(b.fittedName), fittedX, top - a_.headingRise, b.fittedWidth, kHeadingHeight, QString(), kBold)
            .setBackColor(Qt::white);
        // For the kProvozni4 manometer, with rule 4233 and gap 38, the rows fall at 4271, 4498 and
        // 4725, and y ends at 4952.
        int y = top + a_.firstRowGap;
        for (const auto& [left, right] : b.rows) {
            valueRow(s, y, left, 1515, b.valueX, b.valueWidth);
            valueRow(s, y, right, b.rightCaptionWidth, kColD, kValueWidthD, kColC);
            y += kRowPitch;
        }
        // The check date goes in the right column, one row below the last row: 4952 - 227 + 227 =
        // 4952 in the example above.
        if (a_.has(CheckDates) && b.checkDate.name) {
            valueRow(s, y - kRowPitch + kCheckDateBelow, b.checkDate, b.rightCaptionWidth, kColD, kCheckDateWidth, kColC,
                     kCheckDateHeight);
        }
    }

    void equipment(ReportSection& s)
    {
        // Fixed top-to-bottom order. A rule top of 0 skips the block, so none of its controls
        // exist in that report.
        const std::pair<const Block*, int> blocks[] = {{&kManometer, a_.mm}, {&kThermometer, a_.tm}, {&kValve, a_.pv},
                                                       {&kGauge, a_.hm},     {&kShutOff, a_.ua},    {&kBlowDown, a_.oa}};
        for (const auto& [b, ruleTop] : blocks)
            if (ruleTop > 0)
                block(s, *b, ruleTop);
        // Same pattern as a block: a rule, then a white heading and empty label headingRise above
        // it, then one growing 8190-wide label 184 below the rule.
        if (a_.accessories > 0) {
            const int top = below(a_.accessories);
            rule(s, QStringLiteral("linPrislusenstvi"), top, width_);
            heading(s, QStringLiteral("lblNadpisPrislusenstvi"), kColA, top - a_.headingRise, 1770,
                    QStringLiteral("Příslušenství TNS:"));
            label(s, QStringLiteral("lblPrislusenstviNeosazeno"), 2002, top - a_.headingRise, 1000, kHeadingHeight, QString(), kBold)
                .setBackColor(Qt::white);
            label(s, QStringLiteral("lblPrislusenstvi"), kColA, top + 184, 8190, kRowHeight,
                  a_.has(AccessoriesPlaceholder) ? kPlaceholder : QString())
                .setCanGrow(true);
        }
        // Drawn in every layout, even when no equipment block exists.
        rule(s, QStringLiteral("linKonec"), below(a_.lastRule), width_);
    }

    void findingsHeading(ReportSection& s)
    {
        label(s, QStringLiteral("lblNadpisZjistenyStav"), kColA, below(a_.findingsHeading), 1500, kRowHeight,
              QStringLiteral("Zjištěný stav:"), kBold);
    }

    void pageHeader(ReportSection& s)
    {
        s.setPrintOnceMaySplit(true);
        // Both text labels start empty and grow with their text; the notes heading comes from the
        // layout and differs only for kVnitrni.
        label(s, QStringLiteral("lblZjistenyStav"), kColA, 38, 8201, kRowHeight, QString()).setCanGrow(true);
        label(s, QStringLiteral("lblNadpisPoznamky"), 189, 377, 1500, kRowHeight, text(a_.notesHeading), kBold);
        label(s, QStringLiteral("lblDoporuceni"), 189, 604, 8190, kRowHeight, QString()).setCanGrow(true);
    }

    void reportFooter(ReportSection& s)
    {
        label(s, QStringLiteral("lblNadpisVyjadreni"), 170, 38, 1000, 255, QStringLiteral("Vyjádření:"), kCitationFont);
        label(s, QStringLiteral("lblVyjadreni"), 1240, 45, 7500, 255, QString(), kCitationFont).setCanGrow(true);
        // The dotted lines are fixed-length runs of periods. Word wrap is off, so a run never
        // breaks onto a second line.
        const auto dots = [](int n) { return QString(n, QLatin1Char('.')); };
        label(s, QStringLiteral("lblTeckyDatum"), 302, a_.dottedRow, 990, 240, dots(87)).setWordWrap(false);
        label(s, QStringLiteral("lblTeckyProvozovatel"), 1967, a_.dottedRow, 3135, 240, dots(49))
            .setAlignment(Qt::AlignHCenter)
            .setWordWrap(false);
        label(s, QStringLiteral("lblTeckyTechnik"), 5746, a_.dottedRow, 3135, 240, dots(51))
            .setAlignment(Qt::AlignHCenter)
            .setWordWrap(false);
        label(s, QStringLiteral("lblDatum"), 302, a_.signatureRow, 990, 240, QStringLiteral("Datum"))
            .setAlignment(Qt::AlignHCenter);
        label(s, QStringLiteral("lblPodpisProvozovatele"), 2496, a_.signatureRow, 1935, 240,
              QStringLiteral("Podpis provozovatele"))
            .setAlignment(Qt::AlignHCenter);
        label(s, QStringLiteral("lblPodpisTechnika"), 6275, a_.signatureRow, 1935, 240,
              QStringLiteral("Podpis revizního technika"))
            .setAlignment(Qt::AlignHCenter);
    }

    // Used only during one build() call.
    const Anchors& a_;
    // Null for the standard layouts; it decides between title and band, the name suffix, the width
    // and the shift.
    const CustomerBand* band_;
    int width_;
    int shift_;
};

// One record per layout, line by line: report name, options; title, caption; citation, notes heading;
// header height, firm, title, captions, vessel heading, vessel rule, rules MM TM PV HM UA OA accessories, last rule,
// findings heading; footer height, dotted row, signature row, heading rise, first row gap, MM fitted x.
const Anchors kVychozi4{
    "rptRevizeVychozi4", 0,
    "ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", nullptr,
    "(revize provedená dle ČSN 69 0012 čl. 90)", "Poznámky:",
    9410, 76, 1059, 1749, 2930, 3061, 4271, 5290, 6008, 6801, 7594, 8058, 8656, 9109, 9185,
    1856, 1058, 1285, 131, 76, 2002};
const Anchors kProvozni4{
    "rptRevizeProvozni4", CheckDates | FullWidthTitle,
    "ZPRÁVA O PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", nullptr,
    "(revize provedená dle ČSN 69 0012 čl. 92)", "Poznámky:",
    8194, 38, 1021, 1711, 2930, 3061, 4233, 5214, 5932, 6725, 0, 0, 7440, 7893, 7969,
    1766, 1022, 1249, 152, 38, 2002};
const Anchors kPrvniProvozni{
    "rptRevizePrvniProvozni", FullWidthTitle | AccessoriesPlaceholder,
    "ZPRÁVA O 1. PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ", "ZPRÁVA O 1.PROVOZNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ",
    "(revize provedena v rozsahu dle ČSN 69 0012 čl. 92)", "Poznámky:",
    8235, 38, 1021, 1711, 2930, 3061, 4309, 5252, 5970, 6763, 0, 0, 7478, 7931, 8007,
    2051, 1173, 1362, 131, 76, 2002};
const Anchors kStavebni2{
    "rptRevizeStavebni2", FullWidthTitle,
    "ZPRÁVA O STAVEBNÍ ZKOUŠCE TLAKOVÉ NÁDOBY STABILNÍ", nullptr,
    "(zkouška provedena v rozsahu dle vyhl.ČÚBP č.18/79 Sb. a ČSN 69 0010 část 7.1.)", "Poznámky:",
    4563, 38, 1021, 1711, 2968, 3099, 0, 0, 0, 0, 0, 0, 0, 4262, 4338,
    1931, 982, 1209, 131, 76, 2002};
const Anchors kTesnost{
    "rptRevizeTesnost", FullWidthTitle,
    "ZPRÁVA O ZKOUŠCE TĚSNOSTI TLAKOVÉ NÁDOBY STABILNÍ", nullptr,
    "(revize provedena v rozsahu dle ČSN 69 0012 čl. 114)", "Poznámky:",
    5432, 38, 1021, 1711, 2930, 3061, 4233, 0, 0, 0, 0, 0, 0, 5132, 5207,
    2790, 1324, 1551, 131, 76, 1739};
const Anchors kTlak{
    "rptRevizeTlak", FullWidthTitle | FullWidthCitation,
    "ZPRÁVA O  TLAKOVÉ ZKOUŠCE TLAKOVÉ NÁDOBY STABILNÍ", "ZPRÁVA O TLAKOVÉ ZKOUŠCE A VNITŘNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ",
    "(revize provedena  dle vyhl. ČÚBP č.18/79 Sb., ČSN 69 0010 část 7.1. a  ČSN 69 0012 čl.117)", "Poznámky:",
    5432, 38, 1021, 1711, 2930, 3061, 4233, 0, 0, 0, 0, 0, 0, 5132, 5207,
    1991, 944, 1171, 131, 76, 1739};
const Anchors kVnitrni{
    "rptRevizeVnitrni", 0,
    "ZPRÁVA O VNITŘNÍ  REVIZI TLAKOVÉ NÁDOBY STABILNÍ", "ZPRÁVA O VNITŘNÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ",
    "(revize provedena v rozsahu dle ČSN 69 0012 čl. 104)", "Poznámka:",
    4560, 38, 1021, 1711, 2930, 3061, 0, 0, 0, 0, 0, 0, 0, 4231, 4306,
    2141, 982, 1209, 131, 76, 2002};

// Each call builds a new report with a temporary builder.
DataReport standard(const Anchors& a) { return LayoutBuilder(a, nullptr).build(); }

DataReport customer(const Anchors& a, const CustomerBand& band) { return LayoutBuilder(a, &band).build(); }

}  // namespace

DataReport rptRevizeVychozi4() { return standard(kVychozi4); }
// Provozni4 builds check dates, but lblDatumKontrolyHM is hidden here, found by its section and
// name.
DataReport rptRevizeProvozni4()
{
    DataReport r = standard(kProvozni4);
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblDatumKontrolyHM")).setVisible(false);
    return r;
}
DataReport rptRevizePrvniProvozni() { return standard(kPrvniProvozni); }
DataReport rptRevizeStavebni2() { return standard(kStavebni2); }
DataReport rptRevizeTesnost() { return standard(kTesnost); }
DataReport rptRevizeTlak() { return standard(kTlak); }
DataReport rptRevizeVnitrni() { return standard(kVnitrni); }

// Customer variants: band width, shift and first title line per kind; four of the seven keep
// kStandardWidth with shift 1400.
DataReport rptRevizeVychozi4_Harvel() { return customer(kVychozi4, {kStandardWidth, 1400, "ZPRÁVA O VÝCHOZÍ REVIZI"}); }
DataReport rptRevizeProvozni4_Harvel()
{
    // Only this variant sets streetLine, adding the street row to the firm block.
    DataReport r = customer(kProvozni4, {kStandardWidth, 1400, "ZPRÁVA O PROVOZNÍ REVIZI", true});
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblDatumKontrolyHM")).setVisible(false);
    return r;
}
DataReport rptRevizePrvniProvozni_Harvel()
{
    return customer(kPrvniProvozni, {kStandardWidth, 1400, "ZPRÁVA O 1. PROVOZNÍ REVIZI"});
}
// Stavebni2, Tlak and Vnitrni use their own width and shift; for example, this one is 9120 wide
// with the captions moved 1512 down.
DataReport rptRevizeStavebni2_Harvel() { return customer(kStavebni2, {9120, 1512, "ZPRÁVA O STAVEBNÍ ZKOUŠCE"}); }
DataReport rptRevizeTesnost_Harvel() { return customer(kTesnost, {kStandardWidth, 1400, "ZPRÁVA O ZKOUŠCE TĚSNOSTI"}); }
DataReport rptRevizeTlak_Harvel() { return customer(kTlak, {9031, 1213, "ZPRÁVA O TLAKOVÉ ZKOUŠCE"}); }
DataReport rptRevizeVnitrni_Harvel() { return customer(kVnitrni, {9031, 1230, "ZPRÁVA O VNITŘNÍ REVIZI"}); }

}  // namespace reports
