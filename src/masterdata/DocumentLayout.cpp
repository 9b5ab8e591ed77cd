/*
 * Supplies the decree layouts with a font-setting label maker and a blank portrait report.
 */
#include "DocumentLayout.h"

namespace masterdata::documents {

report::ReportControl& text(report::ReportSection& s, const QString& name, int x, int y, int w, int h,
                            const QString& caption, const report::ReportFont& font)
{
    return s.addLabel(name, QRect(x, y, w, h), caption).setFont(font);
}

// Sets the name, caption, width, kBody as default font, and portrait orientation; the caller adds
// the sections.
report::DataReport portraitReport(const QString& name, const QString& caption, int width)
{
    report::DataReport r(name);
    r.setCaption(caption);
    r.setReportWidth(width);
    r.setFont(kBody);
    r.setUpPage(QPageLayout::Portrait);
    return r;
}

}  // namespace masterdata::documents
