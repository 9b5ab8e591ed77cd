#pragma once
#include "PageLayout.h"

#include <QFontMetricsF>
#include <deque>
#include <utility>

// One section laid out for one row, and cut in two where a page ends.
namespace report {

class ReportData;

struct RowRef {
    const ReportData* data = nullptr;
    int row = 0;
};
using RowContext = QList<RowRef>;  // outermost group row first; fields are looked up innermost first

// The QFont and metrics of each report font, made once for a whole layout.
class FontCache {
public:
    struct Measured {
        QFont font;
        QFontMetricsF metrics;
        int lineHeight;
    };
    const Measured& of(const ReportFont& font);

private:
    std::deque<std::pair<ReportFont, Measured>> fonts_;  // a report uses a handful
};

// Items relative to the band's top and the report's left edge.
struct Band {
    QString section;
    int height = 0;
    bool maySplit = false;
    QList<PageItem> items;
    QList<bool> numbered;  // per item: carries page-number placeholders
};

// Text broken into lines; growing controls push the controls below them down and grow the
// band; vertical lines reaching the band's bottom stretch with it.
Band layOutSection(const ReportSection& section, const ReportFont& reportFont, const RowContext& context, FontCache& fonts);

// Where a band may be cut at or above `room`: between two lines of text, never through
// another item; lines are cut anywhere. 0 when nothing fits.
int cutPosition(const Band& band, int room);
std::pair<Band, Band> splitBand(const Band& band, int cut);

}  // namespace report
