// Renders a ten-page list into a PDF, as a print does: laid out once, then drawn.
//   bench_report [output.pdf]          the report engine
//   bench_report --floor [output.pdf]  the floor: the same rows drawn by a plain QPdfWriter as the
//                                      same text lines, rules and boxes on the same pages
#include "platform/report/DataReport.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ValueFormat.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstdio>

using namespace report;

namespace {

// Builds count rows of seven columns in the order of the field list below, each derived from i;
// e.g. i = 9 gives "Vzdušník V-1009", "4720/1999", pressure 0.6 + 2 * 0.1 = 0.8 and the date
// 10.10.2026. Every ninth row (i % 9 == 0) carries a longer revision kind than the rest.
std::shared_ptr<TableData> planRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        rows.append({i, QStringLiteral("Kotelna %1, 2. patro").arg(i), QStringLiteral("Vzdušník V-%1").arg(1000 + i),
                     QStringLiteral("%1/%2").arg(4711 + i).arg(1990 + i % 30), 0.6 + i % 7 * 0.1,
                     QDate(2026, 1 + i % 12, 1 + i % 28),
                     i % 9 == 0 ? QStringLiteral("Provozní revize, vnitřní revize a tlaková zkouška") : QStringLiteral("Provozní revize")});
    }
    return std::make_shared<TableData>(QStringList{QStringLiteral("porcis"), QStringLiteral("umisteni"), QStringLiteral("nazev"),
                                                   QStringLiteral("vyr_cis"), QStringLiteral("tlak"), QStringLiteral("termin"),
                                                   QStringLiteral("druh")},
                                       rows);
}

// Caption and left edge in twips of each column. Both the engine's header labels and detail fields
// and the plain PlainPlan drawing read it, so the two renderers put columns at the same x.
const QList<std::pair<QString, int>>& columnCaptions()
{
    static const QList<std::pair<QString, int>> columns{{QStringLiteral("Poř.č."), 56}, {QStringLiteral("Umístění"), 624},
                                                        {QStringLiteral("Název"), 2300}, {QStringLiteral("Výr. číslo"), 4000},
                                                        {QStringLiteral("Tlak"), 5300}, {QStringLiteral("Termín"), 6100},
                                                        {QStringLiteral("Druh revize"), 7300}};
    return columns;
}

// Detail field widths in twips, index for index with columnCaptions and the table's columns.
const QList<int> kFieldWidths{500, 1600, 1600, 1200, 700, 1100, 1900};
// main expects these 400 rows to come out as exactly ten pages.
constexpr int kRows = 400;

DataReport planReport()
{
    DataReport r(QStringLiteral("rptPlan"));
    r.setCaption(QStringLiteral("Plán revizí"));
    // 9270 twips wide; centred on A4 that gives (11906 - 9270) / 2 = 1318, the left edge PlainPlan
    // uses as kLeft.
    r.setReportWidth(9270);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 507)
        .addLabel(QStringLiteral("lblTitul"), QRect(0, 0, 9241, 450), QStringLiteral("PLÁN REVIZÍ TLAKOVÝCH NÁDOB"))
        .setFont(ReportFont{QStringLiteral("Arial"), 14.25, true})
        .setAlignment(Qt::AlignHCenter);
    auto& header = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 600);
    header.addRectangle(QStringLiteral("shpHlavicka"), QRect(0, 60, 9241, 450)).setFillColor(QColor(224, 224, 224));
    const auto& columns = columnCaptions();
    for (const auto& [caption, left] : columns) {
        header.addLabel(QStringLiteral("lbl") + caption, QRect(left, 170, 1500, 240), caption)
            .setFont(ReportFont{QStringLiteral("Arial"), 8.25, true});
    }
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 285);
    const QStringList fields{QStringLiteral("porcis"), QStringLiteral("umisteni"), QStringLiteral("nazev"), QStringLiteral("vyr_cis"),
                             QStringLiteral("tlak"), QStringLiteral("termin"), QStringLiteral("druh")};
    const QList<int>& widths = kFieldWidths;
    for (int i = 0; i < fields.size(); ++i) {
        // Each field starts at its column's edge and may grow; its vertical rule sits 40 twips to
        // the left, e.g. at x = 16 for the first column at 56.
        detail.addField(QStringLiteral("txt") + fields[i], QRect(columns[i].second, 20, widths[i], 240), fields[i]).setCanGrow(true);
        detail.addLine(QStringLiteral("lin") + fields[i], QPoint(columns[i].second - 40, 0), QPoint(columns[i].second - 40, 285));
    }
    // Closing rule on the right edge, then a rule along the band's bottom, both spanning the
    // 285-twip design height.
    detail.addLine(QStringLiteral("linKonec"), QPoint(9241, 0), QPoint(9241, 285));
    detail.addLine(QStringLiteral("linRadek"), QPoint(0, 285), QPoint(9241, 285));
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 400)
        .addLabel(QStringLiteral("lblStrana"), QRect(3600, 100, 2000, 240), QStringLiteral("Strana: %p z %P"))
        .setAlignment(Qt::AlignHCenter);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 360)
        .addLabel(QStringLiteral("lblKonec"), QRect(7000, 60, 2000, 240), QStringLiteral("Konec seznamu"));
    r.setData(planRows(kRows));
    return r;
}

// The floor: the plan drawn straight onto the PDF, page by page.
class PlainPlan {
public:
    // A4 with zero margins at 1440 dots per inch makes one device unit one twip, so all
    // coordinates below are twips with the margins added by hand. The painter begins here and draw
    // ends it, so draw is meant for one call per object.
    explicit PlainPlan(const QString& path) : writer_(path)
    {
        writer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer_.setResolution(1440);
        painter_.begin(&writer_);
    }

    // Draws title, repeated page header, rows with their rules, report footer and page footers,
    // breaking pages as the engine does, and returns the number of pages drawn.
    int draw(const TableData& rows)
    {
        const QFont title = fontOf(14.25, true);
        const QFont bold = fontOf(8.25, true);
        const QFont plain = fontOf(8.25, false);
        // Rounded up exactly as textLines steps between lines, so a row's height and its drawn
        // lines agree.
        const int lineHeight = int(std::ceil(QFontMetricsF(plain).lineSpacing()));
        const QFontMetricsF metrics(plain);
        QList<QStringList> cells(kFieldWidths.size());
        y_ = kTop;
        textLines(title, kLeft + 2000, y_, {QStringLiteral("PLÁN REVIZÍ TLAKOVÝCH NÁDOB")});
        y_ += 507;
        pageHeader(bold);
        for (int row = 0; row < rows.rowCount(); ++row) {
            int tallest = 1;
            for (int c = 0; c < cells.size(); ++c) {
                // Each cell is formatted with no pattern, like a field, then wrapped to its column
                // width; tallest ends as the largest line count of the row.
                cells[c] = wrapped(metrics, formatValue(rows.value(row, c), QString()), kFieldWidths[c]);
                tallest = std::max(tallest, int(cells[c].size()));
            }
            // With a line spacing of 191 twips, a row whose tallest cell has two lines is 285 +
            // 191 = 476 twips high.
            const int height = 285 + (tallest - 1) * lineHeight;
            // A row that would cross kBodyLimit moves whole to a new page: the old page gets its
            // footer first, the new one gets the column header again.
            if (y_ + height > kBodyLimit) {
                pageFooter(plain);
                writer_.newPage();
                ++page_;
                y_ = kTop;
                pageHeader(bold);
            }
            for (int c = 0; c < cells.size(); ++c) {
                textLines(plain, kLeft + columnCaptions()[c].second, y_ + 20, cells[c]);
                rule(kLeft + columnCaptions()[c].second - 40, y_, 0, height);
            }
            // The right closing rule and the bottom rule, stretched like the engine's rules to the
            // grown row height.
            rule(kLeft + 9241, y_, 0, height);
            rule(kLeft, y_ + height, 9241, 0);
            y_ += height;
        }
        // The report footer is drawn only once, 60 twips below the last row, like lblKonec in the
        // report footer section.
        textLines(plain, kLeft + 7000, y_ + 60, {QStringLiteral("Konec seznamu")});
        pageFooter(plain);
        painter_.end();
        return page_;
    }

private:
    // 1318 is the centred margin for a 9270-twip report on A4, and 1440 twips is one inch of top
    // margin.
    static constexpr int kLeft = 1318;
    static constexpr int kTop = 1440;
    // A4 height minus the 1440 bottom margin minus the 400-twip page footer: 14998 twips is the
    // lowest a row may end.
    static constexpr int kBodyLimit = 16838 - 1440 - 400;

    // Pixel size is points times 20, i.e. twips at this resolution: 8.25 pt gives 165 and 14.25 pt
    // gives 285. Hinting and kerning are off so that advances come from the unhinted outlines.
    static QFont fontOf(double points, bool bold)
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(qRound(points * 20));
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        return font;
    }

    // Greedy word wrap; a text that fits stays one line.
    static QStringList wrapped(const QFontMetricsF& metrics, const QString& text, int width)
    {
        // A text that fits returns unchanged, even if it contains spaces; only wider texts are
        // split.
        if (metrics.horizontalAdvance(text) <= width)
            return {text};
        QStringList lines;
        QString line;
        // Splits on single spaces; the first word of a line is always taken, so a word wider than
        // width stays whole on its own line.
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        return lines << line;
    }

    void textLines(const QFont& font, int x, int top, const QStringList& lines)
    {
        painter_.setFont(font);
        const QFontMetricsF metrics(font);
        // Lines are ceil(lineSpacing) apart, and each baseline sits one ascent below its line's
        // top.
        const double step = std::ceil(metrics.lineSpacing());
        for (int i = 0; i < lines.size(); ++i)
            painter_.drawText(QPointF(x, top + i * step + metrics.ascent()), lines[i]);
    }

    void rule(int x, int y, int w, int h) { painter_.drawLine(x, y, x + w, y + h); }

    void pageHeader(const QFont& bold)
    {
        // Same box as the report's shpHlavicka: filled grey, then outlined, 60 twips below the
        // header's top.
        painter_.fillRect(QRect(kLeft, y_ + 60, 9241, 450), QColor(224, 224, 224));
        painter_.drawRect(QRect(kLeft, y_ + 60, 9241, 450));
        for (const auto& [caption, left] : columnCaptions())
            textLines(bold, kLeft + left, y_ + 170, {caption});
        y_ += 600;
    }

    void pageFooter(const QFont& plain)
    {
        // Placed where lblStrana's top falls, 100 twips into the footer zone; the page total is
        // written as a fixed 10.
        textLines(plain, kLeft + 4000, kBodyLimit + 100, {QStringLiteral("Strana: %1 z 10").arg(page_)});
    }

    QPdfWriter writer_;
    QPainter painter_;
    // Counts pages: starts at 1 and rises with each newPage, so draw's result is the page count.
    int page_ = 1;
    int y_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // removeAll drops the flag wherever it appears, leaving the optional output path as the first
    // remaining argument.
    const bool floor = arguments.removeAll(QStringLiteral("--floor")) > 0;
    const QString path = arguments.value(0, QDir::temp().filePath(QStringLiteral("bench_report.pdf")));
    int pages = 0;
    if (floor) {
        pages = PlainPlan(path).draw(*planRows(kRows));
    } else {
        // Laid out once, then drawn from the finished layout, so the page count is read from the
        // same layout that was written.
        const PageLayout layout = planReport().layOut();
        writePdf(layout, path);
        pages = layout.pageCount();
    }
    std::printf("%d pages -> %s\n", pages, qPrintable(path));
    // The exit status is 0 only for exactly ten pages.
    return pages == 10 ? 0 : 1;
}
