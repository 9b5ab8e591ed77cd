/*
 * Wraps QTabBar with 1-based tab numbers and re-emits every current-tab change as Click.
 * SelectedItem is currentIndex + 1, so no selection (-1) reads as 0.
 */
#include "platform/widgets/TabStrip.h"

namespace data {

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, [this] { emit Click(); });
}

void TabStrip::setCaptions(const QStringList& captions)
{
    // Blocks signals so that removing, adding and reselecting tabs fires no Click.
    const QSignalBlocker quiet(this);
    while (count() > 0)
        removeTab(0);
    for (const QString& caption : captions)
        addTab(caption);
    setCurrentIndex(captions.isEmpty() ? -1 : 0);
}

QString TabStrip::caption(int item) const
{
    return tabText(item - 1);
}

int TabStrip::SelectedItem() const
{
    return currentIndex() + 1;
}

void TabStrip::setSelectedItem(int item)
{
    setCurrentIndex(item - 1);
}

}  // namespace data
