#pragma once
#include "ReportDesign.h"

#include <QList>
#include <QSize>
#include <QStringList>

namespace report {

class DataReport;
class ReportData;

enum class ItemKind { Text, Line, Rectangle, Image };

// One thing drawn on a page, in twips from the top left corner of the paper.
struct PageItem {
    ItemKind kind = ItemKind::Text;
    QString section;
    QString name;
    QRect rect;          // a line runs from topLeft to (x + w, y + h)
    QStringList lines;   // text, one entry per printed line (only the lines that show)
    int lineHeight = 0;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor foreColor = Qt::black;
    QColor backColor;    // invalid: transparent
    QColor fillColor;    // rectangles
    bool doubleBorder = false;
    int lineWidth = 15;
    QImage image;

    QString text() const { return lines.join(QLatin1Char('\n')); }
    int top() const { return rect.y(); }
    int bottom() const { return rect.y() + rect.height(); }
};

}  // namespace report

// Every member moves by its bytes: a growing page list moves its items without copying them.
Q_DECLARE_TYPEINFO(report::PageItem, Q_RELOCATABLE_TYPE);

namespace report {

struct Page {
    QList<PageItem> items;

    const PageItem* find(const QString& name) const;  // first item of that control; case-insensitive
    QList<const PageItem*> findAll(const QString& name) const;
    QStringList texts() const;  // the text items top to bottom
};

// The finished pages of one report: what the preview, the printer and the PDF draw.
struct PageLayout {
    QString caption;
    PageSetup setup;
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    QSize pageSize() const { return QSize(setup.pageWidth(), setup.pageHeight()); }
};

// Lays the report out over its data: growth, page breaks, groups, page numbers.
// Raises errSectionDoesNotFit for a section that cannot fit on an empty page.
PageLayout layOutReport(const DataReport& report, const ReportData* data);

}  // namespace report
