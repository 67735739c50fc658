#include "HistoryEditing.h"

namespace tulvo {

const ClipItem* ImportOutcome::insertedClip() const
{
    if (const auto* inserted = std::get_if<Inserted>(&value)) return &inserted->clip;
    return nullptr;
}

} // namespace tulvo
