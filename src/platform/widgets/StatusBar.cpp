/*
 * Keeps a list of framed QLabel panels on a QStatusBar and addresses them by 1-based number. A
 * positive width in twips becomes a fixed pixel width and a permanent widget. Zero or less makes a
 * stretching panel.
 */
#include "platform/widgets/StatusBar.h"

#include "platform/Twips.h"

#include <QLabel>

namespace data {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(const QString& text, int widthTwips)
{
    auto* panel = new QLabel(text, this);
    panel->setFrameShape(QFrame::StyledPanel);
    if (widthTwips > 0) {
        panel->setFixedWidth(twips::toPixels(widthTwips));
        addPermanentWidget(panel);
    } else {
        addWidget(panel, 1);
    }
    panels_.append(panel);
    // The new panel's number equals the new count, so the first panel is 1.
    return int(panels_.size());
}

int StatusBar::panelCount() const
{
    return int(panels_.size());
}

QLabel* StatusBar::label(int panel) const
{
    // Number n maps to list index n - 1. A number of 0, a negative number or one past the end
    // gives nullptr, so the getters return empty or false and the setters do nothing.
    return panels_.value(panel - 1, nullptr);
}

QString StatusBar::panelText(int panel) const
{
    QLabel* l = label(panel);
    return l ? l->text() : QString();
}

void StatusBar::setPanelText(int panel, const QString& text)
{
    if (QLabel* l = label(panel))
        l->setText(text);
}

bool StatusBar::panelVisible(int panel) const
{
    QLabel* l = label(panel);
    return l && !l->isHidden();
}

void StatusBar::setPanelVisible(int panel, bool visible)
{
    if (QLabel* l = label(panel))
        l->setVisible(visible);
}

}  // namespace data
