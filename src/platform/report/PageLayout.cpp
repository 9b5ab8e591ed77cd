/*
 * Lays a DataReport out into finished pages in one forward pass. Paginator places the report
 * header, a page header, the rows and the report footer, in that order. The rows run recursively
 * through group headers, details and group footers. Each band is measured, put at the running y_,
 * and split or moved to the next page when it passes bodyLimit_, which keeps room for the page
 * footer. numbered_ records, page by page, which placed items take page numbers, so numberPages
 * can fill them in once the page count is known.
 */
#include "PageLayout.h"

#include "DataReport.h"
#include "ReportData.h"
#include "SectionBand.h"
#include "platform/RuntimeError.h"

#include <algorithm>

namespace report {

const PageItem* Page::find(const QString& name) const
{
    for (const PageItem& item : items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

QList<const PageItem*> Page::findAll(const QString& name) const
{
    QList<const PageItem*> found;
    for (const PageItem& item : items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            found.append(&item);
    }
    return found;
}

QStringList Page::texts() const
{
    QList<const PageItem*> textItems;
    for (const PageItem& item : items) {
        if (item.kind == ItemKind::Text && !item.lines.isEmpty())
            textItems.append(&item);
    }
    std::stable_sort(textItems.begin(), textItems.end(), [](const PageItem* a, const PageItem* b) {
        // Text items are ordered top to bottom, then left to right; stable_sort keeps items at the
        // same spot in the order they were placed.
        return a->top() != b->top() ? a->top() < b->top() : a->rect.x() < b->rect.x();
    });
    QStringList out;
    for (const PageItem* item : textItems)
        out.append(item->text());
    return out;
}


namespace {

[[noreturn]] void raiseDoesNotFit(const QString& section)
{
    throw RuntimeError(errSectionDoesNotFit,
                       QStringLiteral("Section %1 does not fit on the page").arg(section),
                       QStringLiteral("DataReport"));
}

class Paginator {
public:
    Paginator(const DataReport& report, const ReportData* data)
        : report_(report), data_(data), setup_(report.pageSetup())
    {
        out_.caption = report.caption();
        out_.setup = setup_;
    }

    PageLayout run()
    {
        // The report header sees the first row and the report footer the last; without rows both
        // get an empty context.
        const RowContext first = edgeRow(true);
        // The first page opens without its page header, which placeFirstPageHeader then places
        // below the report header.
        openPage(first, false);
        placeSection(sectionOf(SectionKind::ReportHeader), first);
        placeFirstPageHeader(first);
        if (data_)
            placeRows(data_, 0, {});
        else
            placeSection(sectionOf(SectionKind::Detail), {});
        placeSection(sectionOf(SectionKind::ReportFooter), edgeRow(false));
        closePage(current_);
        numberPages();
        return std::move(out_);
    }

private:
    Band bandOf(const ReportSection& section, const RowContext& context)
    {
        return layOutSection(section, report_.font(), context, fonts_);
    }

    const ReportSection* sectionOf(SectionKind kind, int level = 0) const
    {
        const ReportSection* s = report_.sectionOf(kind, level);
        return s && s->visible() ? s : nullptr;
    }

    const ReportSection* repeatingPageHeader() const
    {
        const ReportSection* s = sectionOf(SectionKind::PageHeader);
        // A page header set to print once and split appears only on page one, where it flows like
        // any section, and never repeats.
        return s && !s->printOnceMaySplit() ? s : nullptr;
    }

    RowContext edgeRow(bool first) const
    {
        if (!data_ || data_->rowCount() == 0)
            return {};
        return {RowRef{data_, first ? 0 : data_->rowCount() - 1}};
    }

    void placeRows(const ReportData* data, int level, const RowContext& outer)
    {
        const int depth = report_.groupDepth();
        for (int row = 0; row < data->rowCount(); ++row) {
            RowContext context = outer;
            context.append(RowRef{data, row});
            // Once level reaches the group depth the rows are details: with one group level, each
            // row places group header 0, its child rows as details, then group footer 0.
            if (level >= depth) {
                placeSection(sectionOf(SectionKind::Detail), context);
                continue;
            }
            placeSection(sectionOf(SectionKind::GroupHeader, level), context);
            if (const ReportData* child = data->child(row))
                placeRows(child, level + 1, context);
            placeSection(sectionOf(SectionKind::GroupFooter, level), context);
        }
    }

    void placeFirstPageHeader(const RowContext& context)
    {
        const ReportSection* header = sectionOf(SectionKind::PageHeader);
        if (!header)
            return;
        if (header->printOnceMaySplit()) {
            placeSection(header, context);
            return;
        }
        if (pageHeaderPlaced_)
            return;
        Band band = bandOf(*header, context);
        if (band.height > bodyLimit_ - y_) {
            if (bodyEmpty_)
                raiseDoesNotFit(band.section);
            nextPage(context);   // below a tall report header there is no room: page 2 opens with it
            return;
        }
        const int top = y_;
        y_ += band.height;
        put(std::move(band), top);
        pageHeaderPlaced_ = true;
    }

    void placeSection(const ReportSection* section, const RowContext& context)
    {
        if (!section)
            return;
        current_ = context;
        Band band = bandOf(*section, context);
        for (;;) {
            const int room = bodyLimit_ - y_;
            if (band.height <= room) {
                const int top = y_;
                y_ += band.height;
                // bodyEmpty_ stays true only while every band placed is zero high and has no
                // items, so an empty band does not make the page count as used.
                bodyEmpty_ = bodyEmpty_ && band.height == 0 && band.items.isEmpty();
                put(std::move(band), top);
                return;
            }
            if (band.maySplit) {
                // Only a positive cut splits the band; otherwise it is handled like a band that
                // cannot split.
                const int cut = cutPosition(band, room);
                if (cut > 0) {
                    auto [upper, lower] = splitBand(band, cut);
                    // The upper part fills the rest of this page, and the lower part is tried
                    // again from the top of the next page.
                    put(std::move(upper), y_);
                    band = std::move(lower);
                    nextPage(context);
                    continue;
                }
            }
            // A new page would give no more room than this empty body, so the band can fit nowhere
            // and layout stops with the error.
            if (bodyEmpty_)
                raiseDoesNotFit(band.section);
            nextPage(context);
        }
    }

    void openPage(const RowContext& context, bool withHeader)
    {
        const qsizetype previous = out_.pages.isEmpty() ? 0 : out_.pages.last().items.size();
        out_.pages.append(Page{});
        out_.pages.last().items.reserve(previous);  // pages of a list hold about as many items
        numbered_.append(QList<bool>{});
        y_ = setup_.topMargin;
        bodyEmpty_ = true;
        pageHeaderPlaced_ = false;
        const ReportSection* footer = sectionOf(SectionKind::PageFooter);
        // The footer's height is kept free using the context the page opens with; closePage lays
        // the footer out again with the context at the page's end and pins it to the bottom
        // margin.
        const int footerHeight = footer ? bandOf(*footer, context).height : 0;
        bodyLimit_ = setup_.pageHeight() - setup_.bottomMargin - footerHeight;
        // When the margins and the footer leave no body at all, the error names the footer, or the
        // report when there is no footer.
        if (y_ > bodyLimit_)
            raiseDoesNotFit(footer ? footer->name() : report_.name());
        const ReportSection* header = withHeader ? repeatingPageHeader() : nullptr;
        if (!header)
            return;
        Band band = bandOf(*header, context);
        // A repeating header taller than a fresh page's body could never fit, so this raises at
        // once.
        if (band.height > bodyLimit_ - y_)
            raiseDoesNotFit(band.section);
        const int top = y_;
        y_ += band.height;
        put(std::move(band), top);
        pageHeaderPlaced_ = true;
    }

    void closePage(const RowContext& context)
    {
        const ReportSection* footer = sectionOf(SectionKind::PageFooter);
        if (!footer)
            return;
        Band band = bandOf(*footer, context);
        const int top = setup_.pageHeight() - setup_.bottomMargin - band.height;
        put(std::move(band), top);
    }

    void nextPage(const RowContext& context)
    {
        closePage(context);
        openPage(context, true);
    }

    // The band's items move onto the page.
    void put(Band&& band, int top)
    {
        Page& page = out_.pages.last();
        for (PageItem& item : band.items) {
            // Band items are placed relative to the band, so they shift right by the left margin
            // and down by the band's top.
            item.rect.translate(setup_.leftMargin, top);
            page.items.append(std::move(item));
        }
        numbered_.last().append(band.numbered);
    }

    // Second pass: the page count is known now.
    void numberPages()
    {
        // %p becomes the page's number counted from 1 and %P the page total, so "%p/%P" on page 2
        // of 5 reads 2/5.
        const QString count = QString::number(out_.pages.size());
        for (int p = 0; p < out_.pages.size(); ++p) {
            QList<PageItem>& items = out_.pages[p].items;
            for (int i = 0; i < items.size(); ++i) {
                if (!numbered_[p][i])
                    continue;
                for (QString& line : items[i].lines)
                    line.replace(QLatin1String("%p"), QString::number(p + 1)).replace(QLatin1String("%P"), count);
            }
        }
    }

    const DataReport& report_;
    const ReportData* data_;
    PageSetup setup_;
    PageLayout out_;
    FontCache fonts_;
    QList<QList<bool>> numbered_;
    RowContext current_;
    int y_ = 0;
    int bodyLimit_ = 0;
    bool bodyEmpty_ = true;
    bool pageHeaderPlaced_ = false;
};

}  // namespace

PageLayout layOutReport(const DataReport& report, const ReportData* data)
{
    // Each call uses a fresh Paginator, so no layout state carries over from one layout to the
    // next.
    return Paginator(report, data).run();
}

}  // namespace report
