/*
 * Builds report layouts in memory: sections hold their controls in a deque, so the references the
 * add methods return stay valid as more controls are added, and lookups by name ignore case.
 * Report fonts become QFonts whose pixel is a twip, with some common family names mapped to
 * installed ones. The page helper centres a report across the page and raises errOverflow when the
 * difference leaves the 32-bit range.
 */
#include "ReportDesign.h"

#include "platform/RuntimeError.h"

#include <cmath>
#include <limits>

namespace report {

QString installedFamily(const QString& name)
{
    // Three family names are matched case-insensitively; any other name passes through unchanged.
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return name;
}

QFont ReportFont::toQFont() const
{
    QFont font(installedFamily(name));
    // Points times 20 gives twips, used as the pixel size: 8.25 pt becomes 165. The floor of 1
    // keeps a zero or negative size valid.
    font.setPixelSize(qMax(1, qRound(size * 20)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Unhinted metrics are the same on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Kerning is off too, so a string's advance does not depend on the letter pairs in it.
    font.setKerning(false);
    return font;
}

ReportControl& ReportSection::add(ReportControl control)
{
    controls_.push_back(std::move(control));
    return controls_.back();
}

namespace {
ReportControl makeControl(ControlKind kind, const QString& name, const QRect& rect)
{
    ReportControl c;
    c.kind = kind;
    c.name = name;
    c.rect = rect;
    return c;
}
}  // namespace

ReportControl& ReportSection::addLabel(const QString& name, const QRect& rect, const QString& caption)
{
    ReportControl c = makeControl(ControlKind::Label, name, rect);
    c.caption = caption;
    // A designed caption may hold page placeholders to be expanded later; setCaption clears this
    // flag.
    c.designCaption = true;
    return add(std::move(c));
}

ReportControl& ReportSection::addField(const QString& name, const QRect& rect, const QString& dataField)
{
    ReportControl c = makeControl(ControlKind::Field, name, rect);
    c.dataField = dataField;
    return add(std::move(c));
}

ReportControl& ReportSection::addLine(const QString& name, const QPoint& from, const QPoint& to)
{
    // Stored from its upper end, so that a vertical line drawn upwards spans its section too.
    const bool upwards = to.y() < from.y();
    const QPoint start = upwards ? to : from;
    const QPoint end = upwards ? from : to;
    // Only the vertical direction is normalised: from (100,500) to (40,200) gives start (40,200)
    // and size (60,300), while a line drawn leftwards keeps a negative width.
    return add(makeControl(ControlKind::Line, name, QRect(start, QSize(end.x() - start.x(), end.y() - start.y()))));
}

ReportControl& ReportSection::addRectangle(const QString& name, const QRect& rect)
{
    return add(makeControl(ControlKind::Rectangle, name, rect));
}

ReportControl& ReportSection::addImage(const QString& name, const QRect& rect, const QImage& image)
{
    ReportControl c = makeControl(ControlKind::Image, name, rect);
    c.image = image;
    return add(std::move(c));
}

ReportControl* ReportSection::findControl(const QString& name)
{
    for (ReportControl& c : controls_) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

ReportControl& ReportSection::control(const QString& name)
{
    if (ReportControl* c = findControl(name))
        return *c;
    // Raises errUnknownName naming both the section and the control.
    throw RuntimeError(errUnknownName, QStringLiteral("Section %1 has no control %2").arg(name_, name),
                       QStringLiteral("ReportSection.control"));
}

const ReportControl& ReportSection::control(const QString& name) const
{
    // Reuses the non-const lookup; the cast is only there to share the code and changes nothing.
    return const_cast<ReportSection*>(this)->control(name);
}

int centredLeftMargin(int pageWidth, int reportWidth)
{
    // Subtracting in 64 bits keeps results such as INT_MIN minus 1 exact, so the range check can
    // catch them.
    const qint64 difference = qint64(pageWidth) - qint64(reportWidth);
    if (difference < std::numeric_limits<qint32>::min() || difference > std::numeric_limits<qint32>::max())
        throw RuntimeError(errOverflow, QStringLiteral("Overflow"), QStringLiteral("DataReport.setUpPage"));
    // Page 11906 and report 9000 give 1453; a difference of 5 gives 2 and one of 7 gives 4.
    return int(std::nearbyint(double(difference) / 2.0));  // default rounding mode: halves to even
}

}  // namespace report
