/*
 * Builds the two fixed staff record layouts as data reports. The training record keeps everything
 * in one detail section. The re-examination record puts its signature lines in a page footer. Both
 * start from portraitReport at the same width and use the same helpers: one for the operator,
 * centre and record number heading, one for the caption and value rows of the person, and one that
 * spreads the regulation lines evenly between two tops. Positions and sizes are in the report's
 * own units; reexaminationRegulations copies the training list and replaces four of its lines.
 */
#include "StaffRecordReports.h"

#include "core/DocumentLayout.h"

namespace masterdata {

namespace {

using report::DataReport;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;
using namespace documents;

// The width both records are built at; the full-width labels, 8950 wide, fit inside it.
constexpr int kStaffRecordWidth = 8987;

// kList sets the regulation lines, kZapis the ZÁPIS title and kLine the line above the list.
const ReportFont kList{QStringLiteral("Arial"), 6.25};
const ReportFont kZapis{QStringLiteral("Arial"), 20, true};
const ReportFont kLine{QStringLiteral("Arial"), 8.25};

// Both records print this line above the list of regulations, and kHodnoceni below it as the
// closing evaluation.
const QString kPrezkousenaZ = QStringLiteral(
    "Obsluha byla s ohledem na své prac. zařazení přezkoušena z těchto právních  a technických předpisů:");
const QString kHodnoceni = QStringLiteral(
    "Pracovník byl přezkoušen z praktických znalostí a provozních předpisů, prokázal dobré znalosti a je schopen "
    "jako obsluha tlakových nádob stabilních . ");


// Operator and centre with their three lines, and the record number top right.
struct HeadingPlaces {
    // Top of the "Provozovatel:" label; the operator's label and three field lines all sit at left
    // 0.
    int operatorLabelTop;
    // Exactly three tops are needed here and in centreTops, since addHeading reads indexes 0 to 2.
    QList<int> operatorTops;
    // Left of both the centre's label and its three field lines.
    int centreLeft;
    int centreLabelTop;
    QList<int> centreTops;
    // Left of the "Evidenční číslo:" label, then the left and width of the bold record number
    // beside it, all at top 0.
    int numberLabelLeft;
    int numberLeft;
    int numberWidth;
};

void addHeading(ReportSection& d, const HeadingPlaces& h)
{
    static const char* const operatorFields[] = {"provozovatel_nazev", "provozovatel_adresa", "provozovatel_psc_mesto"};
    static const char* const centreFields[] = {"strediska_nazev", "strediska_adresa", "stredisko_psc_mesto"};
    text(d, QStringLiteral("lblProvozovatel"), 0, h.operatorLabelTop, 3870, 255, QStringLiteral("Provozovatel:"), kBold);
    text(d, QStringLiteral("lblStredisko"), h.centreLeft, h.centreLabelTop, 3870, 255, QStringLiteral("Středisko:"), kBold);
    for (int i = 0; i < 3; ++i) {
        d.addField(QString::fromLatin1(operatorFields[i]), QRect(0, h.operatorTops[i], 3870, 225),
                   QString::fromLatin1(operatorFields[i]))
            .setWordWrap(false);
        d.addField(QString::fromLatin1(centreFields[i]), QRect(h.centreLeft, h.centreTops[i], 3870, 225),
                   QString::fromLatin1(centreFields[i]))
            .setWordWrap(false);
    }
    text(d, QStringLiteral("lblEvidencniCislo"), h.numberLabelLeft, 0, 1650, 255, QStringLiteral("Evidenční číslo:"));
    d.addField(QStringLiteral("txtProtokol"), QRect(h.numberLeft, 0, h.numberWidth, 255), QStringLiteral("protokol"))
        .setFont(kBold);
}

// Spreads the lines evenly from firstTop to lastTop. For 11 lines from 6576 to 8843, line i sits
// at 6576 + 2267 * i / 10: b) at 6802 and k) at exactly 8843. It needs at least two lines, since
// the divisor is the count minus one.
void addRegulations(ReportSection& d, const QStringList& lines, int firstTop, int lastTop)
{
    for (int i = 0; i < lines.size(); ++i) {
        const int top = firstTop + (lastTop - firstTop) * i / int(lines.size() - 1);
        // Names run lblPredpisa, lblPredpisb and on, by adding i to the code of 'a'; every line is
        // 8740 wide at left 227.
        text(d, QStringLiteral("lblPredpis%1").arg(QChar(QLatin1Char('a').unicode() + i)), 227, top, 8740, 227,
             lines.at(i), kList)
            .setWordWrap(false);
    }
}

// One caption label, with its name and caption text, and the field bound by field, both at the
// same top.
struct PersonRow {
    const char* name;
    const char* caption;
    const char* field;
    int top;
};

// A caption on the left and the person's bold value beside it, one line each.
void addPersonRows(ReportSection& d, std::initializer_list<PersonRow> rows, int captionWidth, int fieldLeft,
                   int fieldWidth)
{
    // Captions sit at left 0 with captionWidth, and values from fieldLeft; both are 255 high.
    for (const PersonRow& p : rows) {
        text(d, QString::fromLatin1(p.name), 0, p.top, captionWidth, 255, QString::fromUtf8(p.caption));
        d.addField(QString::fromLatin1(p.field), QRect(fieldLeft, p.top, fieldWidth, 255), QString::fromLatin1(p.field))
            .setFont(kBold)
            .setWordWrap(false);
    }
}

}  // namespace

// The eleven lines a) to k) of the training record; line c) ends with a newline, which the
// re-examination wording drops.
QStringList trainingRegulations()
{
    return {
        QStringLiteral("a) Zákon č. 22/1997 Sb v platném znění. o technických požadavcích na výrobky"),
        QStringLiteral("b) Zákon č.174/1968 Sb. v platném znění - o státním odborném dozoru nad bezpečností  práce."),
        QStringLiteral("c) Vyhláška ČÚBP č.48/1982 Sb. Základní požadavky k zajištění  bezpečnosti práce a  technických "
                       "zařízení\n"),
        QStringLiteral("d) Vyhláška ČÚBP č.18/1979 Sb. v platném znění - kterou se určují vyhrazená tlaková  zařízení a "
                       "stanoví některé podmínky k zajištění jejich bezpečnosti."),
        QStringLiteral("e) Nařízení vlády 182/99 Sb., kterým se stanoví technické požadavky na tlakové zařízení."),
        QStringLiteral("f) Nařízení vlády 175/97 Sb., kterým se stanoví technické požadavky  na jednoduché tlakové "
                       "nádoby ve znění NV č.80/1999 Sb."),
        QStringLiteral("g) ČSN 69 0010 - Tlakové nádoby stabilní. Technická pravidla, část 1.1 až 12."),
        QStringLiteral("h) ČSN 69 0012 - Tlakové nádoby stabilní. Provozní požadavky ."),
        QStringLiteral("i) ČSN 06 0830 - Zabezpečovací zařízení ústředního vytápění a ohřevu užitkové vody."),
        QStringLiteral("j) ČSN 06 0310 - Ústřední vytápění. Projektování , montáž ."),
        QStringLiteral("k) Ostatní předpisy."),
    };
}

// Replaces lines c), e), f) and g), at indexes 2, 4, 5 and 6, with their re-examination wording;
// the other seven lines stay as in the training list.
QStringList reexaminationRegulations()
{
    QStringList lines = trainingRegulations();
    lines[2] = QStringLiteral("c) Vyhláška ČÚBP č.48/1982 Sb. - Základní požadavky k zajištění  bezpečnosti práce a  "
                              "technických zařízení");
    lines[4] = QStringLiteral("e) Nařízení vlády 182/99 Sb. , kterým se stanoví technické požadavky na tlakové zařízení.");
    lines[5] = QStringLiteral("f) Nařízení vlády 175/97 Sb. , kterým se stanoví technické požadavky  na jednoduché "
                              "tlakové nádoby ve znění NV č.80/1999 Sb.");
    lines[6] = QStringLiteral("g) ČSN 69 0010 - Tlakové nádoby stabilní. Technická pravidla, část 1.1. až 12.");
    return lines;
}

// The whole record, signatures included, is one detail section 13869 high; the heading places the
// record number at 7335 with width 1635, so it ends at 8970, inside the report width.
DataReport rptObsluhytns()
{
    DataReport r = portraitReport(QStringLiteral("rptObsluhytns"),
                                  QStringLiteral("Zápis o vyškolení obsluhy TNS"), kStaffRecordWidth);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 13869);
    addHeading(d, {170, {397, 624, 850}, 4195, 170, {397, 624, 850}, 5640, 7335, 1635});
    text(d, QStringLiteral("lblZapis"), 1248, 1620, 5670, 480, QStringLiteral("ZÁPIS"), kZapis)
        .setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblOVyskoleni"), 18, 2175, 7995, 510,
         QStringLiteral("o vyškolení a praktickém zácviku obsluhy tlakových nádob stabilních  (TNS) dle čl.6  přílohy "
                        "ČSN 69 0012."),
         kBold)
        .setAlignment(Qt::AlignHCenter);
    // Four rows about 283 apart, with captions 2265 wide and values from 2268, 6000 wide.
    addPersonRows(d, {{"lblJmeno", "Jméno:", "obsluha_jmeno", 3232},
                   {"lblPrijmeni", "Příjmeni:", "obsluha_prijmeni", 3515},
                   {"lblRC", "Rodné číslo:", "obsluha_rc", 3799},
                   {"lblZarazeni", "Pracovní zařazení:", "prac_zaraz", 4082}},
                  2265, 2268, 6000);
    text(d, QStringLiteral("lblLekarske"), 0, 4759, 8950, 510,
         QStringLiteral("Lékařské potvrzení bylo doloženo.  Pracovník je schopen provádět obsluhu tlakových nádob "
                        "stabilních"));
    text(d, QStringLiteral("lblTeckyZastupce"), 6180, 5613, 1935, 255, kDots);
    text(d, QStringLiteral("lblZastupce"), 5953, 5840, 2500, 255, QStringLiteral("Zástupce provozovatele"));
    text(d, QStringLiteral("lblPrezkousena"), 0, 6151, 8950, 425, kPrezkousenaZ, kLine);
    // The span of 2267 over ten steps puts the lines about 227 apart, the height of each line.
    addRegulations(d, trainingRegulations(), 6576, 8843);
    text(d, QStringLiteral("lblVyskolen"), 0, 9410, 8950, 700,
         QStringLiteral("Výše jmenovaný pracovník byl vyškolen pro obsluhu těch  tlakových nádob stabilních, které jsou "
                        "k dnešnímu datu v evidenci osoby zodpovědné pro výše uvedené  středisko provozovatele."));
    text(d, QStringLiteral("lblHodnoceni"), 15, 10147, 3000, 255, QStringLiteral("Závěrečné hodnocení:"), kBold);
    text(d, QStringLiteral("lblHodnoceniText"), 15, 10432, 8950, 510, kHodnoceni);
    text(d, QStringLiteral("lblPlatnost"), 30, 11167, 8900, 255,
         QStringLiteral("Platnost tohoto vyškolení je tři roky od data vyškolení"), kBold);
    // Three dotted signature lines with their captions just below, then a second pair for the
    // confirmation of practical training.
    text(d, QStringLiteral("lblTeckyObsluha"), 300, 12126, 1935, 255, kDots);
    text(d, QStringLiteral("lblTeckySkolil"), 4000, 12156, 1935, 255, kDots);
    text(d, QStringLiteral("lblTeckyDatum"), 7200, 12141, 1700, 255, kDots);
    text(d, QStringLiteral("lblPodpisObsluhy"), 540, 12381, 1600, 255, QStringLiteral("Podpis obsluhy"));
    text(d, QStringLiteral("lblSkolil"), 4260, 12351, 1600, 255, QStringLiteral("Školení provedl"));
    text(d, QStringLiteral("lblDatum"), 7710, 12351, 1000, 255, QStringLiteral("Datum"));
    text(d, QStringLiteral("lblPotvrzuji"), 0, 12756, 8950, 510,
         QStringLiteral("Potvrzuji, že pracovník byl prakticky zacvičen jako obsluha tlakových nádob stabilních pro "
                        "výše uvedené středisko provozovatele."));
    text(d, QStringLiteral("lblTeckyObsluha2"), 400, 13374, 1935, 255, kDots);
    text(d, QStringLiteral("lblTeckyDatum2"), 3400, 13404, 1700, 255, kDots);
    text(d, QStringLiteral("lblPodpisObsluhy2"), 654, 13629, 1600, 240, QStringLiteral("Podpis obsluhy"));
    text(d, QStringLiteral("lblDatum2"), 3856, 13599, 1000, 255, QStringLiteral("Datum"));
    text(d, QStringLiteral("lblPodpis"), 5499, 13436, 1000, 255, QStringLiteral("podpis"));
    text(d, QStringLiteral("lblTeckyPodpis"), 6860, 13379, 1935, 255, kDots);
    return r;
}

DataReport rptObsluhytns_prezkouseni()
{
    DataReport r = portraitReport(QStringLiteral("rptObsluhytns_prezkouseni"),
                                  QStringLiteral("Zápis o přezkoušení obsluhy TNS"), kStaffRecordWidth);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 10275);
    // Unlike the training record, the centre's label and lines sit 15 lower than the operator's:
    // 180 against 165, and 405 against 390.
    addHeading(d, {165, {390, 615, 840}, 4200, 180, {405, 630, 855}, 5783, 7483, 1395});
    text(d, QStringLiteral("lblZapis"), 1304, 1474, 5670, 540, QStringLiteral("ZÁPIS"), kZapis)
        .setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblOPrezkouseni"), 57, 2041, 7995, 510,
         QStringLiteral("o opakovaném přezkoušení  obsluhy tlakových nádob stabilních  (TNS) dle čl. 7  Přílohy "
                        "ČSN 69 0012."),
         kBold)
        .setAlignment(Qt::AlignHCenter);
    // A single row with the full name replaces first name and surname; the three rows are about
    // 340 apart.
    addPersonRows(d, {{"lblObsluha", "Obsluha:", "obsluha_jmeno_prijmeni", 2891},
                   {"lblRC", "Rodné číslo:", "obsluha_rc", 3232},
                   {"lblZarazeni", "Pracovní zařazení:", "prac_zaraz", 3572}},
                  2050, 2098, 4605);
    // Both start with empty text, side by side at the same top, each 4305 wide.
    text(d, QStringLiteral("Label26"), 1, 3912, 4305, 255, QString());
    text(d, QStringLiteral("Label1"), 4535, 3912, 4305, 255, QString());
    text(d, QStringLiteral("lblPrezkousena"), 0, 4677, 8950, 369, kPrezkousenaZ, kLine);
    // The re-examination wording, spread from 5046 to 7313, the same span of 2267 as in the
    // training record.
    addRegulations(d, reexaminationRegulations(), 5046, 7313);
    text(d, QStringLiteral("lblPrezkousen"), 0, 8050, 8950, 700,
         QStringLiteral("Výše jmenovaný pracovník byl přezkoušen jako obsluha těch  tlakových nádob stabilních, které "
                        "jsou k dnešnímu datu v evidenci osoby zodpovědné pro výše uvedené  středisko provozovatele."));
    text(d, QStringLiteral("lblHodnoceni"), 0, 8901, 3000, 255, QStringLiteral("Závěrečné hodnocení:"), kBold);
    text(d, QStringLiteral("lblHodnoceniText"), 0, 9241, 8950, 510, kHodnoceni);
    text(d, QStringLiteral("lblPlatnost"), 0, 9978, 8950, 255,
         QStringLiteral("Platnost tohoto zápisu je tři roky od data přezkoušení."), kBold);

    // The footer repeats the training record's first signature line at the same lefts: dots at
    // 300, 4000 and 7200, captions at 540, 4260 and 7710.
    ReportSection& pf = r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 495);
    text(pf, QStringLiteral("lblTeckyObsluha"), 300, 0, 1935, 255, kDots);
    text(pf, QStringLiteral("lblTeckySkolil"), 4000, 0, 1935, 255, kDots);
    text(pf, QStringLiteral("lblTeckyDatum"), 7200, 0, 1700, 255, kDots);
    text(pf, QStringLiteral("lblPodpisObsluhy"), 540, 255, 1600, 240, QStringLiteral("Podpis obsluhy"));
    text(pf, QStringLiteral("lblSkolil"), 4260, 225, 1600, 255, QStringLiteral("Školení provedl"));
    text(pf, QStringLiteral("lblDatum"), 7710, 225, 1000, 255, QStringLiteral("Datum"));
    return r;
}

}  // namespace masterdata
