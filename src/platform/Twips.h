#pragma once
#include <QRect>
#include <QtGlobal>

// Twips are 1/1440 inch; forms are drawn at 15 twips a pixel.
namespace twips {
constexpr int perInch = 1440;
constexpr int perPixel = 15;

constexpr int toPixels(int t) { return (t + (t >= 0 ? perPixel / 2 : -perPixel / 2)) / perPixel; }
constexpr int fromPixels(int px) { return px * perPixel; }

// A control's place given in twips, as the form designs give it.
inline QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// A rectangle given in twips, in pixels.
inline QRect rect(const QRect& t) { return rect(t.x(), t.y(), t.width(), t.height()); }
}  // namespace twips
