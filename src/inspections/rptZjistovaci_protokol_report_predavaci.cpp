/*
 * Builds the handover protocol from the same shared parts as the findings protocol. It passes
 * other header and item widths and adds no number, account, price or total. Its page footer states
 * the electronic handover and holds captions for the receiver and the supplier.
 */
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
    protocolHeader(f, 2381, 7155, 7370);

    // The item line and the group footer are used exactly as the shared parts build them.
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
