#pragma once
#include "platform/report/DataReport.h"

// What the findings and the handover protocol share: the report with its empty headers, the
// firm lines, the left column of the protocol header, the column headings and the detail line.
namespace inspections::protocol {

inline const report::ReportFont kBody{QStringLiteral("Arial"), 8};
inline const report::ReportFont kBold{QStringLiteral("Arial"), 8, true};
inline const report::ReportFont kTitle{QStringLiteral("Arial"), 16, true};

inline constexpr int kReportWidth = 9015;
inline constexpr int kLine = 225;   // height of one text line

// A fresh portrait report with the empty "ReportHeader" and "PageHeader" and the group
// section "firma" (3285 twips) holding the firm lines, lblIco and the title.
report::DataReport protocolReport(const QString& name, const QString& title);
report::ReportSection& firmaSection(report::DataReport& r);

// A right-aligned caption ending at valueLeft and the bound value from valueLeft on.
void captionedField(report::ReportSection& s, const QString& caption, const QString& field, int top,
                    int valueLeft, int valueWidth, int height = kLine);

// The protocol header both protocols share: operator, centre and responsible person on the left
// with the work order at orderTop, date and order on the right, the column headings up to the
// report number's at reportNumberLeft, and the line below them.
void protocolHeader(report::ReportSection& s, int orderTop, int orderWidth, int reportNumberLeft);

// A column heading.
void heading(report::ReportSection& s, const QString& name, const QString& caption, int left, int top, int width);

// The detail section of one item with the fields shared by both protocols; the report
// number at reportNumberLeft.
report::ReportSection& itemDetail(report::DataReport& r, int reportNumberLeft);

// The group footer with its line across the report.
report::ReportSection& groupFooter(report::DataReport& r);

// A plain text of the page footer.
void footerText(report::ReportSection& s, const QString& name, const QString& caption, int left, int top, int width);

}  // namespace inspections::protocol
