#pragma once
#include "platform/report/DataReport.h"

// What the decree and the staff records share: body fonts, dotted lines, labels and a fresh
// portrait report of a given width.
namespace masterdata::documents {

inline const report::ReportFont kBody{QStringLiteral("Arial"), 10};
inline const report::ReportFont kBold{QStringLiteral("Arial"), 10, true};
inline const QString kDots = QString(30, QLatin1Char('.'));

report::ReportControl& text(report::ReportSection& s, const QString& name, int x, int y, int w, int h,
                            const QString& caption, const report::ReportFont& font = kBody);

report::DataReport portraitReport(const QString& name, const QString& caption, int width);

}  // namespace masterdata::documents
