#pragma once
#include <QtGlobal>

// Twips are 1/1440 inch; forms are drawn at 15 twips a pixel.
namespace twips {
constexpr int perInch = 1440;
constexpr int perPixel = 15;

constexpr int toPixels(int t) { return (t + (t >= 0 ? perPixel / 2 : -perPixel / 2)) / perPixel; }
constexpr int fromPixels(int px) { return px * perPixel; }
}  // namespace twips
