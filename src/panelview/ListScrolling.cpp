#include "panelview/ListScrolling.h"

#include <algorithm>
#include <cmath>

namespace tulvo::listscroll {

int topRowIndex(double scrollY)
{
    // std::round rounds halves away from zero.
    return std::max(0, static_cast<int>(std::round((scrollY - kTopInset) / kRowPitch)));
}

int rowsPerPage(double viewportHeight)
{
    return std::max(1, static_cast<int>(std::floor(viewportHeight / kRowPitch)));
}

std::optional<int> pageTarget(bool up, std::optional<double> scrollY, std::optional<double> viewportHeight,
                              int rowCount)
{
    if (!scrollY || !viewportHeight || *viewportHeight <= 1 || rowCount <= 0) return std::nullopt;
    const int top = topRowIndex(*scrollY);
    const int page = rowsPerPage(*viewportHeight);
    return up ? std::max(0, top - page) : std::min(top + page, rowCount - 1);
}

double ReorderDrag::pitch() const
{
    return std::max(1.0, rowHeight + 2);
}

int ReorderDrag::targetIndex(int fromIndex, double dragTranslation) const
{
    const int last = std::max(0, rowCount - 1);
    const int moved = fromIndex + static_cast<int>(std::round(dragTranslation / pitch()));
    return std::clamp(moved, 0, last);
}

double ReorderDrag::rowOffset(int index) const
{
    if (!from) return 0;
    if (index == *from) return translation;
    const int f = *from;
    const int g = targetIndex(f, translation);
    if (f < index && index <= g) return -pitch();
    if (g <= index && index < f) return pitch();
    return 0;
}

ReorderDrag::Move ReorderDrag::commit(int index) const
{
    const int f = from.value_or(index);
    return {f, targetIndex(f, translation)};
}

} // namespace tulvo::listscroll
