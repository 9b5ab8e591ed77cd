/*
 * Gives the report tests shared helpers in three groups: reading a written PDF back through the
 * pdftotext and pdfinfo command-line tools, flattening a laid-out PageLayout into one text line
 * per item for golden-file comparison, and building small data tables plus a vessel-list
 * DataReport design. Every PDF helper builds an argument list and goes through runTool. A tool
 * that fails or times out therefore records a non-fatal gtest failure and yields an empty string,
 * and the parsing helpers turn that into an invalid size or -1.
 */
#pragma once
#include "platform/report/DataReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <gtest/gtest.h>

// Helpers shared by the report tests: reading PDFs back and small data sets.
namespace reporttest {

// Starts the program, waits up to 30 seconds and returns its standard output decoded as UTF-8. A
// timeout, a start failure or a nonzero exit code adds a non-fatal failure carrying the tool's
// stderr and returns an empty string, so the calling test goes on and fails on its own checks.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false on timeout or when the process never started, and the short circuit
    // reads exitCode only after a real finish.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfText(const QString& path, int page = 0)
{
    QStringList arguments;
    // Page 0, the default, extracts every page; a positive page is passed as both first (-f) and
    // last (-l) page, so exactly that one page is read.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The trailing "-" makes the tool write the text to stdout, where runTool captures it.
    arguments << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), arguments);
}

// One page's text line by line as laid out on the paper, blanks folded.
inline QString pdfLayoutText(const QString& path, int page = 1)
{
    // simplified() replaces every run of whitespace, newlines included, with a single space and
    // trims both ends, so the result compares as one string regardless of column padding.
    const QString p = QString::number(page);
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), p, QStringLiteral("-l"), p,
                                                 QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")})
        .simplified();
}

// Page size in points of the first page, and the number of pages.
inline QSizeF pdfPageSize(const QString& path)
{
    // Parses the "Page size: W x H pts" line; with no match, for example after runTool returned
    // empty, the result is an invalid QSizeF.
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline int pdfPageCount(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 instead of 0 on no match, so a test can tell a tool failure from an empty document.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page model as text, one item a line: kind, name, rect in twips, text.
inline QStringList describePages(const report::PageLayout& layout)
{
    // Indexed by int(item.kind), so this array's order follows the numeric values of that kind.
    static const char* const kinds[] = {"text", "line", "rect", "image"};
    QStringList out;
    for (int p = 0; p < layout.pageCount(); ++p) {
        out << QStringLiteral("page %1").arg(p + 1);
        for (const report::PageItem& item : layout.pages[p].items) {
            const QRect& r = item.rect;
            // The first arg call fills %1 and %2, and the following four calls fill %3 to %6 in
            // turn; e.g. a text item txtNazev at 100,200 of 3000x240 holding lines "a" and "b"
            // prints "  text txtNazev 100,200 3000x240 | a / b".
            QString line = QStringLiteral("  %1 %2 %3,%4 %5x%6")
                               .arg(QString::fromLatin1(kinds[int(item.kind)]), item.name)
                               .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            // Items without lines, such as rules and rectangles, end after their size.
            if (!item.lines.isEmpty())
                line += QStringLiteral(" | ") + item.lines.join(QStringLiteral(" / "));
            out << line;
        }
    }
    return out;
}

// A one-column table "nazev" with rows "TNS 1" .. "TNS n".
inline std::shared_ptr<report::TableData> numberedRows(int count)
{
    // A count of 0 gives a table with the column but no rows, which the empty-list test relies on.
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("TNS %1").arg(i)});
    return std::make_shared<report::TableData>(QStringList{QStringLiteral("nazev")}, rows);
}

// A list in the shape of the vessel list: headers, one detail line per row, "Strana: x z y".
inline report::DataReport vesselList(std::shared_ptr<const report::ReportData> data)
{
    using namespace report;
    // The footer's %p and %P become the current page and the page count, as the page tests read
    // "Strana: 1 z 2". Sections are added in the order report header, page header, detail, page
    // footer, report footer.
    DataReport r(QStringLiteral("rptSeznam"));
    r.setCaption(QStringLiteral("Seznam TNS ve středisku"));
    r.setReportWidth(8565);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 500)
        .addLabel(QStringLiteral("lblTitul"), QRect(0, 0, 8000, 400), QStringLiteral("Seznam TNS"));
    auto& pageHeader = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 400);
    pageHeader.addLabel(QStringLiteral("lblNazevTNS"), QRect(0, 50, 3000, 240), QStringLiteral("Název TNS"));
    pageHeader.addLine(QStringLiteral("linHlavicka"), QPoint(0, 350), QPoint(8500, 350));
    r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 300)
        .addField(QStringLiteral("txtNazev"), QRect(0, 0, 3000, 240), QStringLiteral("nazev"));
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 400)
        .addLabel(QStringLiteral("lblStrana"), QRect(3000, 100, 2500, 240), QStringLiteral("Strana: %p z %P"));
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 300)
        .addLabel(QStringLiteral("lblKonec"), QRect(6000, 0, 1500, 240), QStringLiteral("Konec seznamu"));
    r.setData(std::move(data));
    return r;
}

}  // namespace reporttest
