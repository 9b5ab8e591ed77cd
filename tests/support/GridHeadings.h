#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QStyle>

namespace gridheadings {

// The width a heading needs to show unclipped: its text between the section's two margins.
inline int headingWidth(const QHeaderView* header, const QString& text)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A highlighted section paints its heading bold.
    QFont font = header->font();
    font.setBold(header->highlightSections());
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
}

}  // namespace gridheadings
