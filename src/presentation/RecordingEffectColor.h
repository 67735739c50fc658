#pragma once

// The colour of the pointer effects (the highlight around the pointer and the click ripples), shared
// by screen recording and presentation mode and stored by its raw name.

#include "annotation/RGBAColor.h"
#include "core/NameTable.h"

namespace tulvo {

enum class RecordingEffectColor { yellow, red, green, blue, white };

inline constexpr auto kRecordingEffectColorNames = makeNameTable<RecordingEffectColor>({
    {RecordingEffectColor::yellow, u"yellow"},
    {RecordingEffectColor::red, u"red"},
    {RecordingEffectColor::green, u"green"},
    {RecordingEffectColor::blue, u"blue"},
    {RecordingEffectColor::white, u"white"},
});
constexpr const auto& nameTable(std::type_identity<RecordingEffectColor>)
{
    return kRecordingEffectColorNames;
}

// The annotation colour of the same name.
constexpr annotation::RGBAColor color(RecordingEffectColor effectColor)
{
    switch (effectColor) {
    case RecordingEffectColor::yellow: return annotation::colors::yellow;
    case RecordingEffectColor::red: return annotation::colors::red;
    case RecordingEffectColor::green: return annotation::colors::green;
    case RecordingEffectColor::blue: return annotation::colors::blue;
    case RecordingEffectColor::white: return annotation::colors::white;
    }
    return annotation::colors::yellow;
}

} // namespace tulvo
