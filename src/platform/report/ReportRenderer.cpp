/*
 * Draws finished pages with QPainter and sends them to a PDF file or a printer. paintPage works in
 * twips; writePdf and printOnto scale the painter by the device resolution over 1440 so that a
 * twip maps to device units, and start a new page before every page but the first. Each item is
 * drawn by its kind: text line by line, cut off at its box's bottom; lines and rectangles with a
 * flat-capped pen; images stretched into their rectangle. When the output device cannot be opened,
 * errCannotWrite is raised.
 */
#include "ReportRenderer.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {
namespace {

QPen penOf(const PageItem& item, const QColor& color)
{
    QPen pen(color);
    // The width is in twips because the painter is, and is never below 1; flat caps keep a line's
    // ends exactly at its points.
    pen.setWidthF(std::max(1, item.lineWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintText(QPainter& painter, const PageItem& item)
{
    // An invalid back colour means a transparent background.
    if (item.backColor.isValid())
        painter.fillRect(item.rect, item.backColor);
    if (item.lines.isEmpty())
        return;
    painter.setFont(item.font.toQFont());
    painter.setPen(item.foreColor);
    // Only the horizontal alignment is used; lines always stack from the box's top, one per row.
    const Qt::Alignment horizontal = item.alignment & Qt::AlignHorizontal_Mask;
    const int flags = int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine;
    for (int i = 0; i < item.lines.size(); ++i) {
        const int top = item.top() + i * item.lineHeight;
        const int height = std::min(item.lineHeight, item.bottom() - top);
        if (height <= 0)
            break;
        painter.drawText(QRectF(item.rect.x(), top, item.rect.width(), height), flags, item.lines.at(i));
    }
}

void paintRectangle(QPainter& painter, const PageItem& item)
{
    const QRectF outer(item.rect);
    if (item.fillColor.isValid())
        painter.fillRect(outer, item.fillColor);
    painter.setPen(penOf(item, item.foreColor));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer);
    if (item.doubleBorder) {
        // The inner outline sits two line widths inside, counting at least 15 twips: a width of 15
        // insets it by 30 on each side.
        const double gap = 2.0 * std::max(15, item.lineWidth);
        painter.drawRect(outer.adjusted(gap, gap, -gap, -gap));
    }
}

void paintItem(QPainter& painter, const PageItem& item)
{
    switch (item.kind) {
    case ItemKind::Text:
        paintText(painter, item);
        break;
    case ItemKind::Line:
        painter.setPen(penOf(item, item.foreColor));
        // The line runs between opposite corners of its rect, so a negative width or height draws
        // leftwards or upwards.
        painter.drawLine(QPointF(item.rect.topLeft()), QPointF(item.rect.x() + item.rect.width(), item.rect.y() + item.rect.height()));
        break;
    case ItemKind::Rectangle:
        paintRectangle(painter, item);
        break;
    case ItemKind::Image:
        painter.drawImage(QRectF(item.rect), item.image);
        break;
    }
}

void paintScaled(QPainter& painter, const Page& page, double unitsPerTwip)
{
    painter.save();
    painter.scale(unitsPerTwip, unitsPerTwip);
    paintPage(painter, page);
    painter.restore();
}

}  // namespace

void paintPage(QPainter& painter, const Page& page)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageItem& item : page.items)
        paintItem(painter, item);
}

QPageLayout paperLayout(const PageSetup& setup)
{
    // Margins are zero because item positions are measured from the paper's corner.
    return QPageLayout(QPageSize(QPageSize::A4), setup.orientation, QMarginsF(0, 0, 0, 0));
}

void writePdf(const PageLayout& pages, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(paperLayout(pages.setup));
    writer.setResolution(1440);
    writer.setTitle(pages.caption);
    writer.setCreator(QStringLiteral("Revize"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw RuntimeError(errCannotWrite, QStringLiteral("Cannot write %1").arg(messagetext::shortenedOutsideText(path)),
                           QStringLiteral("DataReport.exportPdf"));
    // The resolution is read back from the writer rather than assumed; at 1440 a PDF unit is one
    // twip.
    const double unitsPerTwip = writer.resolution() / 1440.0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        paintScaled(painter, pages.pages.at(p), unitsPerTwip);
    }
    painter.end();
}

void printOnto(const PageLayout& pages, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeError(errCannotWrite, QStringLiteral("The printer cannot be opened"), QStringLiteral("DataReport.PrintReport"));
    // The printer's range is 1-based, and 0 means unset: from 2 to 99 on a 5-page report prints
    // pages 2 to 5, and a start beyond the last page prints nothing.
    const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pages.pageCount()) : pages.pageCount();
    const double unitsPerTwip = printer.resolution() / 1440.0;
    for (int p = first; p <= last; ++p) {
        if (p > first)
            printer.newPage();
        paintScaled(painter, pages.pages.at(p - 1), unitsPerTwip);
    }
    painter.end();
}

bool printPages(const PageLayout& pages, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(paperLayout(pages.setup));
    // Full-page mode puts the painter's origin at the paper's corner, matching the zero-margin
    // layout.
    printer.setFullPage(true);
    printer.setDocName(pages.caption);
    // The dialog hook may change the printer and its page range, which printOnto then reads.
    if (!dialogs::printDialog(&printer, owner))
        return false;
    printOnto(pages, printer);
    return true;
}

}  // namespace report
