#pragma once

// The colour that stands for an application in a clip card's header, derived once per application
// from its icon: the icon shrunk to 16 × 16 pixels, its clearly coloured pixels averaged with
// weights that favour opaque, saturated ones, and the mean pulled into a band of saturation
// (0.55 to 0.85) and brightness (0.72 to 0.88). An icon without enough colour gives none, and the
// card keeps its kind colour.
//
// Main thread: the cache has no lock.

#include "core/ClipItem.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tulvo::SourceAppHeaderColor {

inline constexpr int kSide = 16;
inline constexpr double kMinAlpha = 0.5;
inline constexpr double kMinBrightness = 0.2;
inline constexpr double kMinSaturation = 0.15;
inline constexpr double kMinTotalWeight = 1.5;
inline constexpr double kSaturationLow = 0.55;
inline constexpr double kSaturationHigh = 0.85;
inline constexpr double kBrightnessLow = 0.72;
inline constexpr double kBrightnessHigh = 0.88;

// The colour of 16 × 16 pixels, four bytes each (red, green, blue, alpha, the colours premultiplied
// by alpha); none without enough colour, or when the buffer is not that size.
std::optional<QColor> dominantColor(std::span<const std::uint8_t> premultipliedRGBA);
// The same of an icon of any size, drawn into 16 × 16 pixels first.
std::optional<QColor> dominantColor(const QImage& icon);

// The application's cache key: its bundle identifier, else its name, else the empty text.
QString appKey(const SourceApp& source);

using IconSource = std::function<std::optional<QImage>(const SourceApp&)>;

// The colour of the application, measured on the first lookup of its key and kept (the answer
// "none" too) for the life of the process.
std::optional<QColor> color(const SourceApp& source, const IconSource& icon);
// How many keys the process-wide cache holds, for tests.
std::size_t cachedCount();

} // namespace tulvo::SourceAppHeaderColor
