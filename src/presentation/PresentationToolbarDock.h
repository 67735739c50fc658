#pragma once

// The screen edge the presentation toolbar is docked to, stored by its raw name. A toolbar docked
// to the left or right edge is laid out as a column.

#include "core/NameTable.h"

namespace tulvo {

enum class PresentationToolbarDock { top, bottom, left, right };

inline constexpr auto kPresentationToolbarDockNames = makeNameTable<PresentationToolbarDock>({
    {PresentationToolbarDock::top, u"top"},
    {PresentationToolbarDock::bottom, u"bottom"},
    {PresentationToolbarDock::left, u"left"},
    {PresentationToolbarDock::right, u"right"},
});
constexpr const auto& nameTable(std::type_identity<PresentationToolbarDock>)
{
    return kPresentationToolbarDockNames;
}

constexpr bool isVertical(PresentationToolbarDock dock)
{
    return dock == PresentationToolbarDock::left || dock == PresentationToolbarDock::right;
}

// Where a docked toolbar sits: its edge and its position along that edge (0...1).
struct PresentationDockPlacement {
    PresentationToolbarDock edge = PresentationToolbarDock::top;
    double along = 0;

    bool operator==(const PresentationDockPlacement&) const = default;
};

} // namespace tulvo
