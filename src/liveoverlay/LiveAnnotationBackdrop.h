#pragma once

// What a presentation surface shows behind the ink: nothing (the live screen), a dimming veil, a
// whiteboard or a blackboard. Stored by its raw name ("none", "dim", "whiteboard", "blackboard").

#include "core/NameTable.h"

#include <QStringView>

namespace tulvo {

enum class LiveAnnotationBackdrop { none, dim, whiteboard, blackboard };

inline constexpr auto kLiveAnnotationBackdropNames = makeNameTable<LiveAnnotationBackdrop>({
    {LiveAnnotationBackdrop::none, u"none"},
    {LiveAnnotationBackdrop::dim, u"dim"},
    {LiveAnnotationBackdrop::whiteboard, u"whiteboard"},
    {LiveAnnotationBackdrop::blackboard, u"blackboard"},
});
constexpr const auto& nameTable(std::type_identity<LiveAnnotationBackdrop>)
{
    return kLiveAnnotationBackdropNames;
}

// The backdrop of a stored name; any other text reads as none.
inline LiveAnnotationBackdrop backdropFromRaw(QStringView raw)
{
    return fromRaw<LiveAnnotationBackdrop>(raw).value_or(LiveAnnotationBackdrop::none);
}

} // namespace tulvo
