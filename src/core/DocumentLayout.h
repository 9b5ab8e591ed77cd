#pragma once
#include "platform/report/DataReport.h"

// What the printed documents of several subsystems share: body fonts, dotted lines, labels
// and a fresh portrait report of a given width.
namespace documents {

inline const report::ReportFont kBody{QStringLiteral("Arial"), 10};
inline const report::ReportFont kBold{QStringLiteral("Arial"), 10, true};
inline const report::ReportFont kTiny{QStringLiteral("Arial"), 8.25};
inline const QString kDots = QString(30, QLatin1Char('.'));

report::ReportControl& text(report::ReportSection& s, const QString& name, int x, int y, int w, int h,
                            const QString& caption, const report::ReportFont& font = kBody);

report::DataReport portraitReport(const QString& name, const QString& caption, int width);

// A list of a centre's vessels (the decree's annex, the register's list): the column titles
// and their line from top on in the page header, then one line per vessel of
// sqlTNS_specifikace_podle_osoby_zodp, "Strana x z y" and "Konec seznamu".
void addVesselColumnTitles(report::ReportSection& pageHeader, int top);
void addVesselListBody(report::DataReport& r);

}  // namespace documents
