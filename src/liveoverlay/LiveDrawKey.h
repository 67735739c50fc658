#pragma once

// The hold-to-draw rule of live drawing (presentation mode and the recording session): whether the
// draw modifier counts as held, given the modifiers held now.

#include <cstdint>

namespace tulvo::LiveDrawKey {

// `held` and `drawModifier` are modifier flags with the device bits masked off. Starting to draw
// needs the draw modifier alone (with another modifier it is a shortcut, not drawing); while
// drawing with it, adding a modifier (Shift to constrain) keeps drawing on.
constexpr bool countsAsHeld(std::uint64_t held, std::uint64_t drawModifier, bool drawingWithIt)
{
    return drawingWithIt ? (held & drawModifier) == drawModifier : held == drawModifier;
}

} // namespace tulvo::LiveDrawKey
