/*
 * Builds the layout, in twips, of the defects overview for one vessel. A framed report header
 * carries four labels that the caller fills in. Two nested group headers follow: a pressure space
 * with its name, number and volume, then a report with its number and date. Each defect gets a
 * detail line. Zero-height footers close the two groups in reverse order, report group first, then
 * space group, followed by the page and report footers.
 */
#include "rptRevize_priprava_zavady.h"

#include "core/DocumentLayout.h"

namespace vessels {

report::DataReport rptRevize_priprava_zavady()
{
    using namespace documents;
    using report::SectionKind;
    // kWidth sets the page width, the frame rectangle, the separator line and the right edge of
    // the defect text.
    constexpr int kWidth = 9600;
    report::DataReport r = portraitReport(QStringLiteral("rptRevize_priprava_zavady"),
                                          QStringLiteral("Přehlad závad na TNS"), kWidth);

    // The 1500-twip header holds a 1380-twip frame, leaving 120 twips below it.
    report::ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 1500);
    rh.addRectangle(QStringLiteral("Shape1"), QRect(0, 0, kWidth, 1380));
    text(rh, QStringLiteral("Label1"), 120, 90, 9360, 330, QStringLiteral("Závady na TNS:"),
         report::ReportFont{QStringLiteral("Arial"), 12, true});
    text(rh, QStringLiteral("Label7"), 120, 510, 4560, 285, QStringLiteral("Výr. č.:"));
    text(rh, QStringLiteral("Label8"), 4800, 510, 4680, 285, QStringLiteral("Evid. č.:"));
    text(rh, QStringLiteral("Label9"), 120, 900, 9360, 285, QStringLiteral("Provozovatel:"));

    report::ReportSection& space = r.addSection(SectionKind::GroupHeader, QStringLiteral("sqlRevize_priprava_Header"), 600);
    text(space, QStringLiteral("lblProstor"), 0, 180, 800, 255, QStringLiteral("Prostor:"), kBold);
    space.addField(QStringLiteral("tns_nazev"), QRect(850, 180, 2850, 255), QStringLiteral("tns_nazev")).setFont(kBold);
    text(space, QStringLiteral("lblVyrCislo"), 3800, 180, 700, 255, QStringLiteral("Výr.č.:"));
    space.addField(QStringLiteral("tns_vyr_cislo"), QRect(4550, 180, 2250, 255), QStringLiteral("tns_vyr_cislo"));
    text(space, QStringLiteral("lblObjem"), 6900, 180, 1050, 255, QStringLiteral("Objem [L]:"));
    space.addField(QStringLiteral("tns_objem"), QRect(8000, 180, 1600, 255), QStringLiteral("tns_objem"));
    space.addLine(QStringLiteral("Line1"), QPoint(0, 495), QPoint(kWidth, 495));

    report::ReportSection& report = r.addSection(SectionKind::GroupHeader,
                                                 QStringLiteral("sqlRevize_priprava_cisla_revizi_Header"), 375);
    text(report, QStringLiteral("lblCislo"), 300, 75, 1750, 255, QStringLiteral("Revizní zpráva č.:"));
    report.addField(QStringLiteral("cislo"), QRect(2100, 75, 2100, 255), QStringLiteral("cislo")).setFont(kBold);
    text(report, QStringLiteral("lblDne"), 4400, 75, 1100, 255, QStringLiteral("Revize dne:"));
    // The date prints as day.month.year, with no leading zeros on day or month.
    report.addField(QStringLiteral("dne"), QRect(5550, 75, 1500, 255), QStringLiteral("dne"))
        .setFormat(QStringLiteral("d.M.yyyy"))
        .setFont(kBold);

    report::ReportSection& line = r.addSection(SectionKind::Detail, QStringLiteral("Command3_Detail"), 285);
    line.addField(QStringLiteral("cislo"), QRect(600, 0, 450, 255), QStringLiteral("cislo")).setAlignment(Qt::AlignRight);
    // The defect text starts at 1150 and is 9600 − 1150 = 8450 wide, reaching the right edge.
    // CanGrow lets long text take more lines.
    line.addField(QStringLiteral("stav"), QRect(1150, 0, kWidth - 1150, 255), QStringLiteral("stav")).setCanGrow(true);

    r.addSection(SectionKind::GroupFooter, QStringLiteral("sqlRevize_priprava_cisla_revizi_Footer"), 0);
    r.addSection(SectionKind::GroupFooter, QStringLiteral("sqlRevize_priprava_Footer"), 0);
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 0);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0);
    return r;
}

}  // namespace vessels
