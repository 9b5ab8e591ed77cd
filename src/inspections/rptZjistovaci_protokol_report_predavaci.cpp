#include "rptZjistovaci_protokol_report_predavaci.h"

#include "ProtocolLayoutParts.h"

namespace inspections {

report::DataReport rptZjistovaci_protokol_report_predavaci()
{
    using namespace protocol;
    using report::SectionKind;
    report::DataReport r = protocolReport(QStringLiteral("rptZjistovaci_protokol_report_predavaci"),
                                          QStringLiteral("PŘEDÁVACÍ PROTOKOL"));
    report::ReportSection& f = firmaSection(r);
    leftColumn(f, 2381, 7155);
    captionedField(f, QStringLiteral("Datum vystavení:"), QStringLiteral("datum_vystaveni"), 1587, 7370, 1645);
    captionedField(f, QStringLiteral("Objednávka: "), QStringLiteral("objednavka"), 1814, 7370, 1645);
    heading(f, QStringLiteral("lblPolozka"), QStringLiteral("Položka ceníku"), 0, 2834, 1134);
    heading(f, QStringLiteral("lblUkon"), QStringLiteral("Úkon"), 1134, 2835, 1701);
    heading(f, QStringLiteral("lblEvid"), QStringLiteral("Evid. číslo"), 2835, 2835, 793);
    heading(f, QStringLiteral("lblNazev"), QStringLiteral("Název TNS"), 3628, 2835, 1701);
    heading(f, QStringLiteral("lblVyrCislo"), QStringLiteral("Výr.č. TNS"), 5329, 2835, 1021);
    heading(f, QStringLiteral("lblCisloRev"), QStringLiteral("Číslo rev. zpr."), 7370, 2834, 1120);
    f.addLine(QStringLiteral("Line1"), QPoint(0, 3175), QPoint(9000, 3175));

    itemDetail(r, 7370);
    groupFooter(r);

    report::ReportSection& pf = r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 890);
    footerText(pf, QStringLiteral("lblElektronicky"),
               QStringLiteral("Revizní zprávy dle výše uvedeného sezamu předány i v elektronické verzi"), 0, 0, 8850);
    footerText(pf, QStringLiteral("lblPrevzal"), QStringLiteral("Revizní zprávy dle výše uvedeného seznamu převzal:"), 0,
               680, 5000);
    footerText(pf, QStringLiteral("lblDodavatel"), QStringLiteral("Dodavatel:"), 6463, 680, 2500);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0);
    return r;
}

}  // namespace inspections
