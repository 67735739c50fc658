#pragma once

// The places of the settings window: a section of the sidebar with its page, the sub-pages of the
// clipboard and translation sections, one group of a page (an anchor), and a target that combines
// them with an optional row of the shortcuts page. Every jump inside the window is a target; the
// back and forward history records locations (a section with both sub-tabs). They live beside the
// settings rather than in the window so that the rest of the program (the panel's menus) can name a
// place to open the window at.

#include "core/Features.h"
#include "core/NameTable.h"

#include <QString>

#include <array>
#include <optional>

namespace tulvo {

enum class SettingsSection {
    general,
    clipboard,
    screenshot,
    recording,
    audio,
    presentation,
    pin,
    translation,
    shortcuts,
    about,
    privacy,
};
inline constexpr auto kSettingsSectionNames = makeNameTable<SettingsSection>({
    {SettingsSection::general, u"general"},
    {SettingsSection::clipboard, u"clipboard"},
    {SettingsSection::screenshot, u"screenshot"},
    {SettingsSection::recording, u"recording"},
    {SettingsSection::audio, u"audio"},
    {SettingsSection::presentation, u"presentation"},
    {SettingsSection::pin, u"pin"},
    {SettingsSection::translation, u"translation"},
    {SettingsSection::shortcuts, u"shortcuts"},
    {SettingsSection::about, u"about"},
    {SettingsSection::privacy, u"privacy"},
});
constexpr const auto& nameTable(std::type_identity<SettingsSection>)
{
    return kSettingsSectionNames;
}

// The sidebar's sections in order; privacy has no row (its page is the about page).
inline constexpr std::array<SettingsSection, 10> kMainSettingsSections{
    SettingsSection::general,   SettingsSection::clipboard,   SettingsSection::screenshot,
    SettingsSection::recording, SettingsSection::audio,       SettingsSection::presentation,
    SettingsSection::pin,       SettingsSection::translation, SettingsSection::shortcuts,
    SettingsSection::about,
};

// "tab." and the raw name.
QString titleKey(SettingsSection section);
// The name of the section's symbol: one the symbol registry of the ui area draws.
QString symbolName(SettingsSection section);
// Degrees the symbol is turned by: the pin leans.
double symbolRotation(SettingsSection section);
// The feature a section's page belongs to; none for the sections every build has.
std::optional<Feature> requiredFeature(SettingsSection section);

enum class ClipboardSubTab { panel, history, categories, favorites, sync };
inline constexpr auto kClipboardSubTabNames = makeNameTable<ClipboardSubTab>({
    {ClipboardSubTab::panel, u"panel"},
    {ClipboardSubTab::history, u"history"},
    {ClipboardSubTab::categories, u"categories"},
    {ClipboardSubTab::favorites, u"favorites"},
    {ClipboardSubTab::sync, u"sync"},
});
constexpr const auto& nameTable(std::type_identity<ClipboardSubTab>)
{
    return kClipboardSubTabNames;
}
QString titleKey(ClipboardSubTab tab);

enum class TranslationSubTab { settings, history };
inline constexpr auto kTranslationSubTabNames = makeNameTable<TranslationSubTab>({
    {TranslationSubTab::settings, u"settings"},
    {TranslationSubTab::history, u"history"},
});
constexpr const auto& nameTable(std::type_identity<TranslationSubTab>)
{
    return kTranslationSubTabNames;
}
QString titleKey(TranslationSubTab tab);

enum class SettingsAnchor {
    generalBehavior,
    generalAppearance,
    panelWindow,
    panelBehavior,
    historyRetention,
    historySync,
    historySyncAssets,
    historyBackup,
    historyExcluded,
    historyCleanup,
    captureScreenshot,
    capturePin,
    captureRecording,
    captureCamera,
    captureAudio,
    captureOCR,
    translationShortcuts,
    translationEngines,
    translationLanguages,
    translationBehavior,
    translationHistory,
    presentationShortcuts,
    presentationGeneral,
    presentationEffects,
    presentationInk,
    captureDelay,
    captureSaveFolder,
    captureCard,
    shortcutsGlobal,
    shortcutsInPanel,
    aboutUpdates,
    aboutPermissions,
    aboutLinks,
};
inline constexpr auto kSettingsAnchorNames = makeNameTable<SettingsAnchor>({
    {SettingsAnchor::generalBehavior, u"generalBehavior"},
    {SettingsAnchor::generalAppearance, u"generalAppearance"},
    {SettingsAnchor::panelWindow, u"panelWindow"},
    {SettingsAnchor::panelBehavior, u"panelBehavior"},
    {SettingsAnchor::historyRetention, u"historyRetention"},
    {SettingsAnchor::historySync, u"historySync"},
    {SettingsAnchor::historySyncAssets, u"historySyncAssets"},
    {SettingsAnchor::historyBackup, u"historyBackup"},
    {SettingsAnchor::historyExcluded, u"historyExcluded"},
    {SettingsAnchor::historyCleanup, u"historyCleanup"},
    {SettingsAnchor::captureScreenshot, u"captureScreenshot"},
    {SettingsAnchor::capturePin, u"capturePin"},
    {SettingsAnchor::captureRecording, u"captureRecording"},
    {SettingsAnchor::captureCamera, u"captureCamera"},
    {SettingsAnchor::captureAudio, u"captureAudio"},
    {SettingsAnchor::captureOCR, u"captureOCR"},
    {SettingsAnchor::translationShortcuts, u"translationShortcuts"},
    {SettingsAnchor::translationEngines, u"translationEngines"},
    {SettingsAnchor::translationLanguages, u"translationLanguages"},
    {SettingsAnchor::translationBehavior, u"translationBehavior"},
    {SettingsAnchor::translationHistory, u"translationHistory"},
    {SettingsAnchor::presentationShortcuts, u"presentationShortcuts"},
    {SettingsAnchor::presentationGeneral, u"presentationGeneral"},
    {SettingsAnchor::presentationEffects, u"presentationEffects"},
    {SettingsAnchor::presentationInk, u"presentationInk"},
    {SettingsAnchor::captureDelay, u"captureDelay"},
    {SettingsAnchor::captureSaveFolder, u"captureSaveFolder"},
    {SettingsAnchor::captureCard, u"captureCard"},
    {SettingsAnchor::shortcutsGlobal, u"shortcutsGlobal"},
    {SettingsAnchor::shortcutsInPanel, u"shortcutsInPanel"},
    {SettingsAnchor::aboutUpdates, u"aboutUpdates"},
    {SettingsAnchor::aboutPermissions, u"aboutPermissions"},
    {SettingsAnchor::aboutLinks, u"aboutLinks"},
});
constexpr const auto& nameTable(std::type_identity<SettingsAnchor>)
{
    return kSettingsAnchorNames;
}

// A place to open.
struct SettingsTarget {
    SettingsSection section = SettingsSection::general;
    std::optional<ClipboardSubTab> clipboardSubTab;
    std::optional<TranslationSubTab> translationSubTab;
    std::optional<SettingsAnchor> anchor;
    // A row of the shortcuts page to flash ("openPanel", "audioRecording", ...).
    std::optional<QString> shortcutID;

    bool operator==(const SettingsTarget&) const = default;
};

// One entry of the back and forward history.
struct NavLocation {
    SettingsSection section = SettingsSection::general;
    ClipboardSubTab clipboard = ClipboardSubTab::panel;
    TranslationSubTab translation = TranslationSubTab::settings;

    bool operator==(const NavLocation&) const = default;
};

} // namespace tulvo
