#pragma once

// The stroke-size presets of the live canvas: a width from a tool's base size (thin half, regular the
// base, bold twice, heavy three times). Presets always apply to the base size, never to an element's
// current size, so `regular` brings an element back to its tool's standard size. The menus that offer
// them add their titles and matching with the context menu.

#include "core/NameTable.h"

#include <cmath>

namespace tulvo {

enum class LiveSizePreset { thin, regular, bold, heavy };

inline constexpr auto kLiveSizePresetNames = makeNameTable<LiveSizePreset>({
    {LiveSizePreset::thin, u"thin"},
    {LiveSizePreset::regular, u"regular"},
    {LiveSizePreset::bold, u"bold"},
    {LiveSizePreset::heavy, u"heavy"},
});
constexpr const auto& nameTable(std::type_identity<LiveSizePreset>)
{
    return kLiveSizePresetNames;
}

constexpr double multiplier(LiveSizePreset preset)
{
    switch (preset) {
    case LiveSizePreset::thin: return 0.5;
    case LiveSizePreset::regular: return 1;
    case LiveSizePreset::bold: return 2;
    case LiveSizePreset::heavy: return 3;
    }
    return 1;
}

// The base times the multiplier, rounded half away from zero.
inline double value(LiveSizePreset preset, double base)
{
    return std::round(base * multiplier(preset));
}

} // namespace tulvo
