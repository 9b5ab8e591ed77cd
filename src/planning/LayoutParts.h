#pragma once
#include "platform/report/DataReport.h"

// Small pieces shared by the layouts of the due list and of the plan.
namespace planning::layout {

inline const report::ReportFont& reportFont()
{
    static const report::ReportFont font{QStringLiteral("Arial"), 8.25};
    return font;
}

// A fresh report on its own A4 page in the given orientation, centred, in the report font.
inline report::DataReport newReport(const QString& name, const QString& caption, int width,
                                    QPageLayout::Orientation orientation)
{
    report::DataReport r(name);
    r.setCaption(caption);
    r.setReportWidth(width);
    r.setFont(reportFont());
    r.setUpPage(orientation);
    return r;
}

inline void label(report::ReportSection& s, const QString& name, const QRect& rect, const QString& caption,
                  const report::ReportFont& font = reportFont(), Qt::Alignment alignment = Qt::AlignLeft)
{
    s.addLabel(name, rect, caption).setFont(font).setAlignment(alignment);
}

inline void verticalRule(report::ReportSection& s, const QString& name, int left, int top, int bottom)
{
    s.addLine(name, QPoint(left, top), QPoint(left, bottom));
}

}  // namespace planning::layout
