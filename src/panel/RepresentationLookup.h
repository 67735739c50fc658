#pragma once

// Finding a clip's representation of a given type.

#include "core/ClipItem.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace tulvo {

// The first representation of type `uti`; none when the clip has no such representation.
inline const Representation* firstOfType(const std::vector<Representation>& representations,
                                         const QString& uti)
{
    const auto found = std::ranges::find(representations, uti, &Representation::uti);
    return found == representations.end() ? nullptr : &*found;
}

} // namespace tulvo
