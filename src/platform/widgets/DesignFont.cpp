/*
 * Sets the whole application's default font to Arial at 8 points.
 */
#include "DesignFont.h"

#include <QApplication>
#include <QFont>

namespace designfont {

void apply()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    QApplication::setFont(font);
}

}  // namespace designfont
