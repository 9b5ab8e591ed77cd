/*
 * Builds the layout of a centre's vessel list, 8565 twips wide. It has a centred 14-point bold
 * title and a centred bold Label7 line for the operator and centre. The page header repeats the
 * vessel column titles at height 60, and addVesselListBody adds the body sections.
 */
#include "rptTNS_seznam.h"

#include "core/DocumentLayout.h"

namespace vessels {

report::DataReport rptTNS_seznam()
{
    using namespace documents;
    using report::SectionKind;
    report::DataReport r = portraitReport(QStringLiteral("rptTNS_seznam"), QStringLiteral("Seznam TNS ve středisku"), 8565);
    report::ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 1020);
    text(rh, QStringLiteral("Label1"), 0, 0, 8200, 390, QStringLiteral("Seznam TNS"),
         report::ReportFont{QStringLiteral("Arial"), 14, true})
        .setAlignment(Qt::AlignHCenter);
    text(rh, QStringLiteral("Label7"), 0, 510, 8200, 285, QStringLiteral("Funkce"), kBold).setAlignment(Qt::AlignHCenter);

    report::ReportSection& ph = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 480);
    addVesselColumnTitles(ph, 60);
    addVesselListBody(r);
    return r;
}

}  // namespace vessels
