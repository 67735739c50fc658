#pragma once

// Which features this build of the program has. The application fills one set from the modules it
// makes and hands it to every part that offers controls: a menu entry, button, key command, tray row
// or global shortcut of a feature that is not in the set is not shown (or not grabbed), so no control
// is ever enabled while nothing answers it.

#include "core/NameTable.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace tulvo {

enum class Feature : std::uint8_t {
    pasteQueue,
    textExpansion,
    // The preview window of a clip (View, Ctrl+I).
    quickLook,
    // Content pinned as windows on the desktop, and hiding or showing them all.
    pinning,
    // The annotation editor (Annotate, Ctrl+E on an image).
    annotation,
    settingsWindow,
    // The settings window's clipboard page (categories, excluded applications): where "Manage…" leads.
    clipboardSettings,
    sync,
    translation,
    screenCapture,
    scrollingCapture,
    textCapture,
    screenRecording,
    audioRecording,
    presentation,
    // The floating panel of the clipboard history: its list, its menus and its keys.
    clipboardPanel,
};

inline constexpr auto kFeatureNames = makeNameTable<Feature>({
    {Feature::pasteQueue, u"pasteQueue"},
    {Feature::textExpansion, u"textExpansion"},
    {Feature::quickLook, u"quickLook"},
    {Feature::pinning, u"pinning"},
    {Feature::annotation, u"annotation"},
    {Feature::settingsWindow, u"settingsWindow"},
    {Feature::clipboardSettings, u"clipboardSettings"},
    {Feature::sync, u"sync"},
    {Feature::translation, u"translation"},
    {Feature::screenCapture, u"screenCapture"},
    {Feature::scrollingCapture, u"scrollingCapture"},
    {Feature::textCapture, u"textCapture"},
    {Feature::screenRecording, u"screenRecording"},
    {Feature::audioRecording, u"audioRecording"},
    {Feature::presentation, u"presentation"},
    {Feature::clipboardPanel, u"clipboardPanel"},
});

constexpr const auto& nameTable(std::type_identity<Feature>)
{
    return kFeatureNames;
}

class FeatureSet {
public:
    constexpr FeatureSet() = default;
    constexpr FeatureSet(std::initializer_list<Feature> features)
    {
        for (Feature feature : features)
            add(feature);
    }

    constexpr bool has(Feature feature) const { return (m_bits & bit(feature)) != 0; }
    constexpr void add(Feature feature) { m_bits |= bit(feature); }
    constexpr void remove(Feature feature) { m_bits &= ~bit(feature); }

    constexpr bool operator==(const FeatureSet&) const = default;

private:
    static constexpr std::uint32_t bit(Feature feature)
    {
        return std::uint32_t{1} << static_cast<int>(feature);
    }

    std::uint32_t m_bits = 0;
};

} // namespace tulvo
