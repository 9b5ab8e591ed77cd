#pragma once
#include <QtGlobal>

// Twips are 1/1440 inch; forms are drawn at 15 twips a pixel.
namespace twips {
constexpr int perInch = 1440;
constexpr int perPixel = 15;
constexpr int perPoint = 20;

constexpr int toPixels(int t) { return (t + (t >= 0 ? perPixel / 2 : -perPixel / 2)) / perPixel; }
constexpr int fromPixels(int px) { return px * perPixel; }
constexpr double toPoints(double t) { return t / perPoint; }
constexpr double fromPoints(double pt) { return pt * perPoint; }
constexpr double toMillimetres(double t) { return t * 25.4 / perInch; }
constexpr double fromMillimetres(double mm) { return mm * perInch / 25.4; }
}  // namespace twips
