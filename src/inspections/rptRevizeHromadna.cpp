/*
 * Builds the layout of the batch defect report in twips on a 9600-wide portrait page. The report
 * header holds four firm labels and a centred title. A framed group header then opens each report:
 * its caption and field pairs come from kHeaderPairs, followed by the column headings "Č." and
 * "Zjištěný stav". Below that comes a detail row per state line, then page numbering and a closing
 * "Konec seznamu" band between two rules.
 */
#include "rptRevizeHromadna.h"

#include "core/DocumentLayout.h"

namespace inspections {

namespace {

// Width of the printable band; the title, the frame, the rules and the stav field all span it.
constexpr int kWidth = 9600;
// Height of every text row; the header rows are set 300 apart, so a 255 row leaves a 45 gap.
constexpr int kRow = 255;

// One caption and field pair of the group header; the field control and its bound column share one
// name.
struct Pair {
    const char* label;
    const char* caption;
    const char* field;
    int x;
    int y;
    int captionWidth;
    int fieldWidth;
};

// The report's header block: caption and bound field side by side, in twips.
const Pair kHeaderPairs[] = {
    {"lblProvozovatel", "Provozovatel:", "provozovatel_nazev", 120, 150, 1300, 3600},
    {"lblStredisko", "Středisko:", "nazev_strediska", 5150, 150, 1350, 2980},
    {"lblCislo", "Revize č.:", "cislo", 120, 450, 1300, 1900},
    {"lblDne", "Dne:", "dne", 3400, 450, 500, 1300},
    {"lblProvedl", "Provedl:", "provedl", 5150, 450, 1350, 2980},
    {"lblTNS", "TNS:", "nazev_specifikace", 120, 750, 1300, 3600},
    {"lblVyrEvCislo", "Výr./ev. číslo:", "vyr_c_ev_cislo_specifikace", 5150, 750, 1350, 2980},
};

}  // namespace

report::DataReport rptRevizeHromadna()
{
    using namespace documents;
    using report::SectionKind;
    // The same text serves as the report's title and as the visible lblTitul.
    const QString title = QStringLiteral("ZÁVADY Z  REVIZÍ A ZKOUŠEK TLAKOVÝCH NÁDOB STABILNÍCH");
    report::DataReport r = portraitReport(QStringLiteral("rptRevizeHromadna"), title, kWidth);

    report::ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2100);
    // These labels are created with empty text: three rows 270 apart, with lblICO and lblDIC side
    // by side on the third.
    text(rh, QStringLiteral("lblFirma"), 0, 0, 6000, kRow, QString(), kBold);
    text(rh, QStringLiteral("lblAdresa"), 0, 270, 6000, kRow, QString());
    text(rh, QStringLiteral("lblICO"), 0, 540, 2800, kRow, QString());
    text(rh, QStringLiteral("lblDIC"), 3000, 540, 3000, kRow, QString());
    text(rh, QStringLiteral("lblTitul"), 0, 1050, kWidth, 330, title, report::ReportFont{QStringLiteral("Arial"), 12, true})
        .setAlignment(Qt::AlignHCenter);
    text(rh, QStringLiteral("lblPodtitul"), 0, 1440, kWidth, kRow, QStringLiteral("(revize a zkoušky provedeny  dle ČSN 69 0012)"))
        .setAlignment(Qt::AlignHCenter);

    r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0);

    // The frame spans y 60 to 1020 and holds the three pair rows at 150, 450 and 750, which end by
    // 1005. The headings at 1110 and the rule at 1390 stay inside the 1440 height.
    report::ReportSection& head = r.addSection(SectionKind::GroupHeader, QStringLiteral("sqlRevizeHromadna_Header"), 1440);
    head.addRectangle(QStringLiteral("Shape1"), QRect(0, 60, kWidth, 960));
    for (const Pair& p : kHeaderPairs) {
        text(head, QLatin1String(p.label), p.x, p.y, p.captionWidth, kRow, QString::fromUtf8(p.caption));
        // A field starts 30 twips right of its caption. For Provozovatel the caption spans
        // 120..1420 and the field 1450..5050, which ends before the Středisko caption at 5150.
        report::ReportControl& field = head.addField(QLatin1String(p.field), QRect(p.x + p.captionWidth + 30, p.y, p.fieldWidth, kRow),
                                                     QLatin1String(p.field));
        field.setFont(kBold).setWordWrap(false);
    }
    // The control is found by the field name given in kHeaderPairs, so renaming that entry breaks
    // this lookup. The date prints without leading zeros.
    head.control(QStringLiteral("dne")).setFormat(QStringLiteral("d.M.yyyy"));
    text(head, QStringLiteral("lblC"), 120, 1110, 450, kRow, QStringLiteral("Č."), kBold);
    text(head, QStringLiteral("lblZjistenyStav"), 700, 1110, 3000, kRow, QStringLiteral("Zjištěný stav"), kBold);
    head.addLine(QStringLiteral("Line1"), QPoint(0, 1390), QPoint(kWidth, 1390));

    // cislo is right-aligned in the same 120..570 span as the "Č." heading. stav starts at 700
    // under "Zjištěný stav", runs to the right edge and grows for long texts.
    report::ReportSection& line = r.addSection(SectionKind::Detail, QStringLiteral("revize_stav_Detail"), 285);
    line.addField(QStringLiteral("cislo"), QRect(120, 15, 450, kRow), QStringLiteral("cislo")).setAlignment(Qt::AlignRight);
    line.addField(QStringLiteral("stav"), QRect(700, 15, kWidth - 700, kRow), QStringLiteral("stav")).setCanGrow(true);

    // An empty footer that leaves 240 twips between one report and the next.
    r.addSection(SectionKind::GroupFooter, QStringLiteral("sqlRevizeHromadna_Footer"), 240);

    report::ReportSection& pf = r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 400);
    text(pf, QStringLiteral("lblStrana"), 0, 100, kWidth, kRow, QStringLiteral("Strana: %p z %P")).setAlignment(Qt::AlignHCenter);

    report::ReportSection& rf = r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 420);
    rf.addLine(QStringLiteral("linKonec1"), QPoint(0, 60), QPoint(kWidth, 60));
    text(rf, QStringLiteral("lblKonec"), 0, 105, kWidth, kRow, QStringLiteral("Konec seznamu"), kTiny).setAlignment(Qt::AlignHCenter);
    rf.addLine(QStringLiteral("linKonec2"), QPoint(0, 390), QPoint(kWidth, 390));
    return r;
}

}  // namespace inspections
