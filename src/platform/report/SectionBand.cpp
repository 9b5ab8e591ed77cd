/*
 * Turns one report section and the current data rows into a Band of positioned page items, and
 * cuts bands at page breaks. layOutSection turns each visible control into an item, fills text
 * from a caption or a formatted field value, breaks it into lines with cached font metrics, then
 * pushDown moves controls below growing ones and sets the band's height. When a band does not fit,
 * cutPosition finds a cut that divides no rectangle or image and no line of text, and splitBand
 * divides the items into the part above it and the part below. A band's items and its numbered
 * flags stay index-parallel throughout.
 */
#include "SectionBand.h"

#include "ReportData.h"
#include "ValueFormat.h"
#include "platform/RuntimeError.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace report {
namespace {

constexpr int spanTolerance = 30;  // a vertical line this close to the section's bottom spans it

QVariant fieldValue(const RowContext& context, const QString& field)
{
    // Searches from the innermost row outwards, so a nested level's column hides an outer one with
    // the same name. An empty context gives an invalid value, but a field missing from a non-empty
    // context raises errUnknownName.
    for (auto it = context.crbegin(); it != context.crend(); ++it) {
        const int column = it->data->columnIndex(field);
        if (column >= 0)
            return it->data->value(it->row, column);
    }
    if (context.isEmpty())
        return {};
    throw RuntimeError(errUnknownName, QStringLiteral("The data have no field %1").arg(field),
                       QStringLiteral("DataReport"));
}


QString trimmedRight(const QString& s)
{
    // Only trailing spaces and line separators go; leading indentation stays.
    int end = int(s.size());
    while (end > 0 && (s[end - 1].isSpace() || s[end - 1] == QChar::LineSeparator))
        --end;
    return s.left(end);
}

// Characters that break or move text on their own, whatever the width.
bool breaksByItself(QChar c)
{
    return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar::SoftHyphen;
}

// True when the whole paragraph certainly fits on one line of the width; a twip short of the
// width, so that rounding never decides.
bool fitsOnOneLine(const QString& paragraph, const QFontMetricsF& metrics, int width)
{
    if (std::any_of(paragraph.cbegin(), paragraph.cend(), breaksByItself))
        return false;
    // Advances are in twips because the font's pixel is a twip: at width 2000, an advance of
    // 1998.7 fits and one of 1999.2 does not.
    return metrics.horizontalAdvance(paragraph) <= width - 1;
}

void wrapParagraph(const QString& paragraph, const QFont& font, const QFontMetricsF& metrics, int width, QStringList& lines)
{
    if (fitsOnOneLine(paragraph, metrics, width)) {
        lines.append(trimmedRight(paragraph));
        return;
    }
    // Longer paragraphs go through QTextLayout, which breaks at word boundaries and, for a word
    // wider than the box, within the word.
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trailing spaces are dropped from each line so that right and centred alignment are not
        // pushed left.
        lines.append(trimmedRight(paragraph.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
}

QStringList breakIntoLines(const QString& text, const QFont& font, const QFontMetricsF& metrics, int width, bool wordWrap)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalised = text;
    // CRLF and a lone CR both become LF first, so "a\r\nb" gives two paragraphs, not three with an
    // empty one between them.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        // An empty paragraph keeps its blank line; without word wrap each paragraph is one line,
        // however long.
        if (!wordWrap || paragraph.isEmpty())
            lines.append(paragraph);
        else
            wrapParagraph(paragraph, font, metrics, width, lines);
    }
    return lines;
}

ItemKind itemKindOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Line: return ItemKind::Line;
    case ControlKind::Rectangle: return ItemKind::Rectangle;
    case ControlKind::Image: return ItemKind::Image;
    // Labels and fields both become text items.
    default: return ItemKind::Text;
    }
}

PageItem itemOf(const ReportControl& c, const QString& section, const ReportFont& reportFont)
{
    PageItem item;
    item.kind = itemKindOf(c.kind);
    item.section = section;
    item.name = c.name;
    item.rect = c.rect;
    item.font = c.font.value_or(reportFont);
    item.alignment = c.alignment;
    item.foreColor = c.foreColor;
    // A control that is not opaque gets an invalid back colour, which the renderer leaves
    // unfilled.
    item.backColor = c.opaque ? c.backColor : QColor();
    item.fillColor = c.fillColor;
    item.doubleBorder = c.doubleBorder;
    item.lineWidth = c.lineWidth;
    item.image = c.image;
    return item;
}

// Growth of one control: how far its text reaches below its designed height.
int fillText(PageItem& item, const ReportControl& c, const QString& text, FontCache& fonts)
{
    const FontCache::Measured& measured = fonts.of(item.font);
    item.lineHeight = measured.lineHeight;
    QStringList lines = breakIntoLines(text, measured.font, measured.metrics, c.rect.width(), c.wordWrap);
    // Capacity is at least one line: a 200-twip box with 195-twip lines holds 1, so three lines in
    // a control that can grow give a growth of 2 * 195 = 390.
    const int capacity = std::max(1, c.rect.height() / item.lineHeight);
    if (lines.size() <= capacity)
        item.lines = lines;
    else if (c.canGrow) {
        item.lines = lines;
        return int(lines.size() - capacity) * item.lineHeight;
    } else {
        item.lines = lines.mid(0, capacity);  // a fixed label shows what fits
    }
    return 0;
}

// Controls below a growing one move down by its growth; lines spanning the section stretch.
void pushDown(Band& band, const QList<const ReportControl*>& controls, const QList<int>& growth, int designHeight)
{
    const int n = int(controls.size());
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // A stable sort keeps the design order among controls with the same top.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return controls[a]->rect.y() < controls[b]->rect.y(); });
    QList<int> shift(n, 0);
    int deepest = 0;
    for (int i : order) {
        const int top = controls[i]->rect.y();
        // A control moves by the largest growth piled up above it: if A (0 to 200) grows 100 and B
        // (300 to 400) grows 50, C at 600 moves 150.
        for (int g : order) {
            if (growth[g] > 0 && g != i && controls[g]->rect.y() + controls[g]->rect.height() <= top)
                shift[i] = std::max(shift[i], shift[g] + growth[g]);
        }
        deepest = std::max(deepest, shift[i] + growth[i]);
    }
    band.height = designHeight + deepest;
    QList<bool> spans(n, false);
    for (int i = 0; i < n; ++i) {
        PageItem& item = band.items[i];
        item.rect.translate(0, shift[i]);
        const QRect& r = controls[i]->rect;
        const bool vertical = controls[i]->kind == ControlKind::Line && r.width() == 0 && r.height() > 0;
        // A vertical line ending within 30 twips of the designed bottom spans the section: with
        // height 1000, one that ends at 975 spans it.
        spans[i] = vertical && r.y() + r.height() >= designHeight - spanTolerance;
        // A moved bottom can raise the height further, e.g. a control designed to reach below the
        // section.
        if (!spans[i])
            band.height = std::max(band.height, item.bottom());
    }
    // The band's final height is known only now: spanning lines reach it whatever their order.
    const int grown = band.height - designHeight;
    for (int i = 0; i < n; ++i) {
        if (!spans[i])
            continue;
        PageItem& item = band.items[i];
        // A spanning line stretches by the band's growth less its own shift, so its bottom follows
        // the grown band: growth 300 and shift 100 add 200.
        item.rect.setHeight(item.rect.height() + grown - shift[i]);
        band.height = std::max(band.height, item.bottom());
    }
}

}  // namespace

const FontCache::Measured& FontCache::of(const ReportFont& font)
{
    for (const auto& [key, measured] : fonts_) {
        if (key == font)
            return measured;
    }
    const QFont qfont = font.toQFont();
    const QFontMetricsF metrics(qfont);
    // Each distinct ReportFont is measured once, and its line height is the line spacing rounded
    // up, so 195.2 becomes 196.
    return fonts_.emplace_back(font, Measured{qfont, metrics, int(std::ceil(metrics.lineSpacing()))}).second;
}

Band layOutSection(const ReportSection& section, const ReportFont& reportFont, const RowContext& context, FontCache& fonts)
{
    Band band;
    band.section = section.name();
    band.height = section.height();
    band.maySplit = section.maySplit();
    QList<const ReportControl*> controls;
    QList<int> growth;
    for (const ReportControl& c : section.controls()) {
        // Invisible controls are left out entirely, so they neither draw nor push others down.
        if (!c.visible)
            continue;
        PageItem item = itemOf(c, section.name(), reportFont);
        int grows = 0;
        bool numbered = false;
        if (c.isText()) {
            const QString text = c.kind == ControlKind::Label ? c.caption : formatValue(fieldValue(context, c.dataField), c.format);
            // Only designed captions holding '%' are flagged, for page numbers to be filled in
            // later; a caption set through setCaption prints as it is.
            numbered = c.kind == ControlKind::Label && c.designCaption && c.caption.contains(QLatin1Char('%'));
            grows = fillText(item, c, text, fonts);
            // The text box grows by its extra lines, so pushDown and page breaking see its real
            // bottom.
            item.rect.setHeight(c.rect.height() + grows);
        }
        controls.append(&c);
        growth.append(grows);
        band.items.append(std::move(item));
        band.numbered.append(numbered);
    }
    pushDown(band, controls, growth, section.height());
    return band;
}

// Raises the cut until nothing straddles it unless it may be divided, repeating because a raised
// cut can cross an item that lay wholly above it before. A line may be cut anywhere, text only
// below its last whole line above the cut, and any other item only at its top. With room 1000 and
// text of several 195-twip lines from 800, the cut becomes 995. It can fall as low as the top of
// the highest such item.
int cutPosition(const Band& band, int room)
{
    int cut = room;
    for (bool changed = true; changed;) {
        changed = false;
        for (const PageItem& item : band.items) {
            if (item.top() >= cut || item.bottom() <= cut)
                continue;
            int allowed = item.top();
            if (item.kind == ItemKind::Line)
                allowed = cut;
            else if (item.kind == ItemKind::Text && item.lineHeight > 0) {
                const int fit = (cut - item.top()) / item.lineHeight;
                // When all the lines fit above the cut, only empty box space is divided, which is
                // allowed.
                allowed = fit >= item.lines.size() ? cut : item.top() + fit * item.lineHeight;
            }
            if (allowed < cut) {
                cut = allowed;
                changed = true;
            }
        }
    }
    return cut;
}

std::pair<Band, Band> splitBand(const Band& band, int cut)
{
    // The first part is exactly cut tall and the rest keeps the remainder: 1500 cut at 995 gives
    // 995 and 505.
    Band first{band.section, cut, band.maySplit, {}, {}};
    Band rest{band.section, band.height - cut, band.maySplit, {}, {}};
    for (int i = 0; i < band.items.size(); ++i) {
        const PageItem& item = band.items[i];
        const bool numbered = band.numbered[i];
        // Rectangles and images crossing the cut stay whole in the first part, since cutPosition
        // keeps the cut above them.
        if (item.bottom() <= cut || (item.top() < cut && item.kind != ItemKind::Text && item.kind != ItemKind::Line)) {
            first.items.append(item);
            first.numbered.append(numbered);
            continue;
        }
        if (item.top() >= cut) {
            PageItem moved = item;
            moved.rect.translate(0, -cut);
            rest.items.append(moved);
            rest.numbered.append(numbered);
            continue;
        }
        PageItem upper = item;
        PageItem lower = item;
        upper.rect.setHeight(cut - item.top());
        int lowerTop = 0;
        if (item.kind == ItemKind::Text) {
            // The whole lines above the cut go up; with a line height of 0, every line stays
            // above.
            const int fit = item.lineHeight > 0 ? (cut - item.top()) / item.lineHeight : int(item.lines.size());
            upper.lines = item.lines.mid(0, fit);
            lower.lines = item.lines.mid(fit);
            lowerTop = std::max(0, item.top() + fit * item.lineHeight - cut);
        }
        // The lower box keeps what reached below the cut, so a divided line resumes at the rest's
        // top.
        lower.rect = QRect(item.rect.x(), lowerTop, item.rect.width(), item.bottom() - cut - lowerTop);
        first.items.append(upper);
        first.numbered.append(numbered);
        // A text whose remainder has no lines left is dropped from the rest; a line's remainder
        // always continues.
        if (item.kind == ItemKind::Line || !lower.lines.isEmpty()) {
            rest.items.append(lower);
            rest.numbered.append(numbered);
        }
    }
    return {first, rest};
}

}  // namespace report
