/*
 * Builds the findings protocol from the shared protocol parts. To the firm group it adds the
 * protocol number, the account, the heading of the price column and a price field on each item
 * line. A group footer shows the total in a double frame. The page footer holds the handover
 * statements and two signature captions. The handover protocol uses the same parts without these
 * additions.
 */
#include "rptZjistovaci_protokol_report.h"

#include "ProtocolLayoutParts.h"

namespace inspections {

report::DataReport rptZjistovaci_protokol_report()
{
    using namespace protocol;
    using report::SectionKind;
    report::DataReport r = protocolReport(QStringLiteral("rptZjistovaci_protokol_report"),
                                          QStringLiteral("ZJIŠŤOVACÍ PROTOKOL"));
    report::ReportSection& f = firmaSection(r);
    f.addLabel(QStringLiteral("lblCislo"), QRect(5216, 0, 2100, kLine), QStringLiteral("Číslo zjišťovacího protokolu:"))
        .setAlignment(Qt::AlignRight)
        .setWordWrap(false);
    // The number field sits at the right edge, after its right-aligned caption that ends at 7316.
    f.addField(QStringLiteral("cislo"), QRect(7370, 0, 1645, kLine), QStringLiteral("cislo")).setFont(kBold);
    protocolHeader(f, 2268, 7143, 6350);
    captionedField(f, QStringLiteral("Konto:"), QStringLiteral("konto"), 2041, 7370, 1645);
    heading(f, QStringLiteral("lblCena"), QStringLiteral("Cena bez DPH [Kč]"), 7500, 2834, 1515);

    itemDetail(r, 6350)
        .addField(QStringLiteral("cena"), QRect(7937, 0, 1080, kLine), QStringLiteral("cena"))
        .setAlignment(Qt::AlignRight);

    report::ReportSection& g = groupFooter(r);
    // The inner frame is inset 15 twips on each side of the outer one: 5360+15 = 5375 and 3610−30
    // = 3580 across, 375+15 = 390 and 450−30 = 420 down.
    g.addRectangle(QStringLiteral("Shape1"), QRect(5360, 375, 3610, 450));
    g.addRectangle(QStringLiteral("Shape2"), QRect(5375, 390, 3580, 420));
    g.addLabel(QStringLiteral("lblCenaCelkem"), QRect(5640, 495, 2200, kLine), QStringLiteral("Cena celkem bez DPH [Kč]:"))
        .setFont(kBold)
        .setWordWrap(false);
    g.addField(QStringLiteral("cena_celkem"), QRect(7890, 495, 960, kLine), QStringLiteral("cena_celkem"))
        .setFont(kBold)
        .setAlignment(Qt::AlignRight);

    // Two statement lines at y 0 and 227, then the signature captions side by side at 794, the
    // right one starting at 5102.
    report::ReportSection& pf = r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 1005);
    footerText(pf, QStringLiteral("lblElektronicky"), QStringLiteral("Revizní zprávy předány v elektronické podobě."), 0, 0,
               8850);
    footerText(pf, QStringLiteral("lblPredany"), QStringLiteral("Revizní zprávy dle výše uvedeného seznamu předány OTS."),
               0, 227, 8850);
    footerText(pf, QStringLiteral("lblSchvalil"), QStringLiteral("Za Harvel a.s. EO schválil:"), 0, 794, 4500);
    footerText(pf, QStringLiteral("lblDodavatel"), QStringLiteral("Dodavatel:"), 5102, 794, 3000);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0);
    return r;
}

}  // namespace inspections
