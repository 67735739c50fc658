#include "settings/SettingsStore.h"

#include "settings/StoredFieldKinds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tulvo::settings_store_detail {

using namespace stored_field;
using Field = SettingsStore::Field;

// The rows of the record's table carry their descriptor and group and the member's name.
Field described(const SettingDescriptor& setting, StoredField<AppSettings> row)
{
    row.name = setting.name;
    return Field{std::move(row), &setting, setting.group};
}

template <typename Codec, bool isRegistered = false, typename T>
Field field(const Setting<T>& setting, const char* key, Rules<AppSettings, T> rules = {})
{
    return described(setting, stored_field::field<Codec, isRegistered>(setting.member, key, rules));
}

template <typename Codec, typename T> Field kept(const Setting<T>& setting, const char* key)
{
    return described(setting, stored_field::kept<Codec>(setting.member, key));
}

template <bool isRegistered = false>
Field hotkey(const Setting<std::optional<GlobalHotkeyBinding>>& setting, const char* enabledKey,
             const char* keyCodeKey, const char* modifiersKey, HotkeyFallback fallbackRule)
{
    return described(setting, stored_field::hotkey<isRegistered>(setting.member, enabledKey, keyCodeKey,
                                                                 modifiersKey, fallbackRule));
}

Field cameraFramings(const Setting<std::map<QString, RecordingCameraStoredFraming>>& setting)
{
    return described(setting, stored_field::cameraFramings(setting.member));
}

Field keyedFlags(const Setting<std::map<QString, bool>>& setting, const char* prefixKey)
{
    return described(setting, stored_field::keyedFlags(setting.member, prefixKey));
}


// The rules of single fields.

// The field's default whatever is stored or set.
template <typename T> T theDefault(T, const T& fallback)
{
    return fallback;
}

// A stored height that is not above zero (or not a number) gives the default; others are clamped.
double barHeightOnLoad(double read, const double& fallback)
{
    return read > 0 ? AppSettings::clampedBarHeight(read) : fallback; // NaN is not > 0
}

double barHeightOnSave(double value, const double&)
{
    return AppSettings::clampedBarHeight(value);
}

// The bubble is never smaller than this when a size is chosen; 0 (or less) is the automatic size.
constexpr std::int64_t kMinCameraSize = 72;

std::int64_t cameraSizeOnLoad(std::int64_t read, const std::int64_t&)
{
    return read > 0 ? std::max(kMinCameraSize, read) : 0;
}

// The expansion prefix is never empty.
QString nonEmptyOrDefault(QString value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The origin is a pair: half of one keeps the last whole origin.
bool hasWholeWindowOrigin(const AppSettings& settings)
{
    return settings.windowOriginX && settings.windowOriginY;
}

std::vector<Field> makeFields()
{
    using enum HotkeyFallback;
    return {
        field<Choice, registered>(setting::panelDisplayMode, "panelDisplayMode"),
        field<Real, registered>(setting::barHeight, "barHeight",
                                {.onLoad = barHeightOnLoad, .onSave = barHeightOnSave}),
        field<Choice, registered>(setting::openWindowPosition, "openWindowPosition"),
        field<OptionalReal>(setting::windowOriginX, "windowOriginX", {.writes = hasWholeWindowOrigin}),
        field<OptionalReal>(setting::windowOriginY, "windowOriginY", {.writes = hasWholeWindowOrigin}),
        field<Flag, registered>(setting::returnToTopAfterPaste, "returnToTopAfterPaste"),
        field<Real, registered>(setting::windowWidth, "windowWidth"),
        field<Real, registered>(setting::windowHeight, "windowHeight"),
        field<Real, registered>(setting::listWidth, "listWidth"),
        // The panel shortcut's key code and modifiers keep the names of the first release.
        hotkey<registered>(setting::openPanelHotkey, "openPanelHotkeyEnabled", "globalHotkeyKeyCode",
                           "globalHotkeyModifiers", toDefault),
        hotkey<registered>(setting::pinFirstItemHotkey, "pinFirstItemHotkeyEnabled",
                           "pinFirstItemHotkeyKeyCode", "pinFirstItemHotkeyModifiers", toDefault),
        hotkey<registered>(setting::screenshotHotkey, "screenshotHotkeyEnabled", "screenshotHotkeyKeyCode",
                           "screenshotHotkeyModifiers", toDefault),
        hotkey(setting::captureTextHotkey, "captureTextHotkeyEnabled", "captureTextHotkeyKeyCode",
               "captureTextHotkeyModifiers", toOff),
        hotkey(setting::scrollCaptureHotkey, "scrollCaptureHotkeyEnabled", "scrollCaptureHotkeyKeyCode",
               "scrollCaptureHotkeyModifiers", toOff),
        hotkey(setting::delayedScreenshotHotkey, "delayedScreenshotHotkeyEnabled",
               "delayedScreenshotHotkeyKeyCode", "delayedScreenshotHotkeyModifiers", toOff),
        field<ExactInteger>(setting::screenshotDelaySeconds, "screenshotDelaySeconds"),
        field<ExactFlag>(setting::captureCardEnabled, "captureCardEnabled"),
        field<Choice>(setting::captureCardCorner, "captureCardCorner"),
        field<ExactInteger>(setting::captureCardDismissSeconds, "captureCardDismissSeconds"),
        field<ExactInteger>(setting::captureLibraryLimit, "captureLibraryLimit"),
        field<Flag>(setting::captureHandledBySiblingApp, "captureHandledBySiblingApp"),
        field<Flag, registered>(setting::screenshotElementSnap, "screenshotElementSnap"),
        field<Flag>(setting::screenshotDropShadow, "screenshotDropShadow"),
        field<Flag>(setting::captureProcessVisibleToOtherApps, "captureProcessVisibleToOtherApps"),
        field<Flag, registered>(setting::scrollCaptureAutoScroll, "scrollCaptureAutoScroll"),
        field<Flag>(setting::scrollCaptureForcePointerWarp, "scrollCaptureForcePointerWarp"),
        hotkey<registered>(setting::recordingHotkey, "recordingHotkeyEnabled", "recordingHotkeyKeyCode",
                           "recordingHotkeyModifiers", toDefault),
        field<Integer, registered>(setting::recordingFPS, "recordingFPS"),
        field<Integer, registered>(setting::recordingGIFFPS, "recordingGIFFPS"),
        field<Integer, registered>(setting::recordingScale, "recordingScale"),
        field<Flag, registered>(setting::recordingShowsCursor, "recordingShowsCursor"),
        field<Integer, registered>(setting::recordingCountdown, "recordingCountdown"),
        field<Flag>(setting::recordingCaptureSystemAudio, "recordingCaptureSystemAudio"),
        field<Flag>(setting::recordingCaptureMic, "recordingCaptureMic"),
        field<Flag>(setting::recordingCameraEnabled, "recordingCameraEnabled"),
        field<OptionalText>(setting::recordingCameraDeviceID, "recordingCameraDeviceID"),
        field<ExactInteger>(setting::recordingCameraSize, "recordingCameraSize",
                            {.onLoad = cameraSizeOnLoad}),
        field<Choice>(setting::recordingCameraShape, "recordingCameraShape"),
        field<Flag>(setting::recordingCameraMirrored, "recordingCameraMirrored"),
        field<Choice>(setting::recordingCameraBackground, "recordingCameraBackground"),
        field<Choice>(setting::recordingCameraQuality, "recordingCameraQuality"),
        hotkey(setting::recordingPauseHotkey, "recordingPauseHotkeyEnabled", "recordingPauseHotkeyKeyCode",
               "recordingPauseHotkeyModifiers", toOff),
        kept<OptionalText>(setting::recordingFormat, "recording.format"),
        hotkey(setting::audioRecordingHotkey, "audioRecordingHotkeyEnabled", "audioRecordingHotkeyKeyCode",
               "audioRecordingHotkeyModifiers", toOff),
        hotkey(setting::audioRecordingPauseHotkey, "audioRecordingPauseHotkeyEnabled",
               "audioRecordingPauseHotkeyKeyCode", "audioRecordingPauseHotkeyModifiers", toOff),
        field<OptionalText>(setting::audioRecordingInputDeviceID, "audioRecordingInputDeviceID"),
        field<Integer>(setting::audioRecordingMaxMinutes, "audioRecordingMaxMinutes"),
        field<Choice>(setting::audioRecordingQuality, "audioRecordingQuality"),
        field<Flag>(setting::audioRecordingCapturesSystemAudio, "audioRecordingCapturesSystemAudio"),
        field<Choice, registered>(setting::annotationDrawModifier, "annotationDrawModifier"),
        hotkey(setting::presentationHotkey, "presentationHotkeyEnabled", "presentationHotkeyKeyCode",
               "presentationHotkeyModifiers", toOff),
        hotkey(setting::presentationAnnotateHotkey, "presentationAnnotateHotkeyEnabled",
               "presentationAnnotateHotkeyKeyCode", "presentationAnnotateHotkeyModifiers", toOff),
        hotkey(setting::pasteQueueHotkey, "pasteQueueHotkeyEnabled", "pasteQueueHotkeyKeyCode",
               "pasteQueueHotkeyModifiers", toOff),
        field<Flag>(setting::pasteQueueKeepsListWhenDone, "pasteQueueKeepsListWhenDone"),
        hotkey(setting::translateRegionHotkey, "translateRegionHotkeyEnabled", "translateRegionHotkeyKeyCode",
               "translateRegionHotkeyModifiers", toDefault),
        field<Flag>(setting::autoTranslateClipboard, "autoTranslateClipboard"),
        field<Flag>(setting::autoTranslateAllowsCloud, "autoTranslateAllowsCloud"),
        field<Choice, registered>(setting::presentationDrawModifier, "presentationDrawModifier"),
        field<Choice, registered>(setting::doubleTapModifier, "doubleTapModifier"),
        field<Choice, registered>(setting::pinFirstItemDoubleTapModifier, "pinFirstItemDoubleTapModifier"),
        field<Flag, registered>(setting::textSnippetExpansionEnabled, "textSnippetExpansionEnabled"),
        field<Text, registered>(setting::textExpansionPrefix, "textExpansionPrefix",
                                {.onLoad = nonEmptyOrDefault, .onSave = nonEmptyOrDefault}),
        field<Flag, registered>(setting::textExpansionCaseSensitive, "textExpansionCaseSensitive"),
        // Fixed: a load ignores the stored value and a save writes the default.
        field<Integer, registered>(setting::textExpansionDirectTextLimit, "textExpansionDirectTextLimit",
                                   {.onLoad = theDefault<std::int64_t>, .onSave = theDefault<std::int64_t>}),
        field<Categories>(setting::categories, SettingsStore::kFilterCategoriesKey),
        field<Flag, registered>(setting::previewVisible, "previewVisible"),
        field<Flag, registered>(setting::resetSearchOnPanelHide, "resetSearchOnPanelHide"),
        field<Flag, registered>(setting::syncEnabled, "syncEnabled"),
        field<Integer, registered>(setting::syncImageAssetLimitMB, "syncImageAssetLimitMB"),
        field<Integer, registered>(setting::syncAssetPrefetchMB, "syncAssetPrefetchMB"),
        field<Integer, registered>(setting::syncFileContentMB, "syncFileContentMB"),
        field<Text>(setting::syncServerHost, "sync.server.host"),
        field<ExactInteger>(setting::syncServerPort, "sync.server.port"),
        field<Text>(setting::syncServerDatabase, "sync.server.database"),
        field<Text>(setting::syncServerUser, "sync.server.user"),
        kept<OptionalNumber>(setting::screenshotLoupeZoom, "screenshot.loupeZoom"),
        kept<OptionalText>(setting::screenshotLastRegionGlobal, "screenshot.lastRegionGlobal"),
        kept<Flag>(setting::screenshotHintPanelHidden, "screenshot.hintPanelHidden"),
        kept<OptionalData>(setting::annotationStyleDefaults, "annotationStyleDefaults"),
        kept<DataOrText>(setting::annotationRecentColors, "annotationRecentColors"),
        kept<OptionalData>(setting::captureSaveFolderBookmark, "capture.saveFolderBookmark"),
        kept<OptionalText>(setting::captureSaveFolderLegacyPath, "capture.saveFolder"),
        kept<Flag>(setting::captureDeleteSkipsConfirmation, "capture.delete.skipConfirmation"),
        kept<OptionalData>(setting::syncPublishedCategories, "syncPublishedCategories"),
        // Presentation mode's keys, read by the presentation area with its own defaults and clamps.
        kept<OptionalText>(setting::presentationScope, "presentation.scope"),
        kept<Flag>(setting::presentationMagnifier, "presentation.magnifier"),
        kept<OptionalReal>(setting::presentationMagnifierZoom, "presentation.magnifierZoom"),
        kept<OptionalReal>(setting::presentationSpotlightRadius, "presentation.spotlightRadius"),
        kept<FlagOr>(setting::presentationStartsAnnotating, "presentation.startsAnnotating"),
        kept<OptionalText>(setting::presentationBackdrop, "presentation.backdrop"),
        kept<OptionalText>(setting::presentationLastTool, "presentation.lastTool"),
        kept<ExactInteger>(setting::presentationLastColor, "presentation.lastColor"),
        kept<OptionalText>(setting::presentationEffectColor, "presentation.effects.color"),
        kept<Flag>(setting::presentationEffectCursor, "presentation.effects.cursor"),
        kept<Flag>(setting::presentationEffectSpotlight, "presentation.effects.spotlight"),
        kept<Flag>(setting::presentationEffectRipple, "presentation.effects.ripple"),
        kept<Flag>(setting::presentationEffectKeyDisplay, "presentation.effects.keyDisplay"),
        kept<Integer>(setting::presentationInkLifetime, "presentation.inkLifetime"),
        kept<OptionalReal>(setting::presentationToolbarRelX, "presentation.toolbar.relX"),
        kept<OptionalReal>(setting::presentationToolbarRelY, "presentation.toolbar.relY"),
        kept<OptionalText>(setting::presentationToolbarDock, "presentation.toolbar.dock"),
        kept<OptionalReal>(setting::presentationToolbarDockAlong, "presentation.toolbar.dockAlong"),
        // Screen recording's keys, read by the recording areas with their own defaults.
        kept<Flag>(setting::recordingPinAfterGIF, "recording.pinAfterGIF"),
        kept<OptionalFlag>(setting::recordingEffectSpotlight, "recording.effects.spotlight"),
        kept<OptionalFlag>(setting::recordingEffectRipple, "recording.effects.ripple"),
        kept<OptionalFlag>(setting::recordingEffectKeyDisplay, "recording.effects.keyDisplay"),
        kept<OptionalFlag>(setting::recordingEffectDimSpotlight, "recording.effects.dimSpotlight"),
        kept<OptionalText>(setting::recordingEffectColor, "recording.effects.color"),
        kept<OptionalReal>(setting::recordingCameraRelativeX, "recording.camera.relativeX"),
        kept<OptionalReal>(setting::recordingCameraRelativeY, "recording.camera.relativeY"),
        kept<OptionalText>(setting::recordingCameraBorder, "recording.camera.border"),
        kept<ExactFlag>(setting::recordingCameraShadow, "recording.camera.shadow"),
        kept<Flag>(setting::recordingCameraCenterStage, "recording.camera.centerStage"),
        cameraFramings(setting::recordingCameraFramings),
        // Translation's keys, read by the translation area with its own defaults and bounds.
        kept<OptionalData>(setting::translationProviders, "translation.providers"),
        kept<OptionalText>(setting::translationTargetLanguage, "translation.targetLanguage"),
        kept<OptionalText>(setting::translationSecondaryLanguage, "translation.secondaryLanguage"),
        kept<FlagOr>(setting::translationHistoryEnabled, "translation.history.enabled"),
        kept<IntegerOr>(setting::translationHistoryDays, "translation.history.days"),
        kept<OptionalText>(setting::translationCardLayout, "translation.card.layout"),
        kept<OptionalReal>(setting::translationCardWidth, "translation.card.width"),
        kept<OptionalReal>(setting::translationCardHeight, "translation.card.height"),
        kept<OptionalReal>(setting::translationCardFontSize, "translation.card.fontSize"),
        kept<Flag>(setting::translationLanguageHintDismissed, "translation.languageHint.dismissed"),
        kept<Integer>(setting::translationLanguageHintShown, "translation.languageHint.shown"),
        kept<OptionalReal>(setting::translationClipPaneHeight, "translation.clipPane.height"),
        kept<Flag>(setting::translationProviderOrderMigrated, "translation.providerOrder.migrated"),
        kept<OptionalText>(setting::translationLegacyEngine, "translation.engine"),
        kept<OptionalText>(setting::translationLegacyCloudPreset, "translation.cloud.preset"),
        kept<FlagOr>(setting::translationLegacyDeepLFree, "translation.deepl.free"),
        kept<OptionalText>(setting::translationLegacyCloudEndpoint, "translation.cloud.endpoint"),
        kept<OptionalText>(setting::translationLegacyCloudModel, "translation.cloud.model"),
        kept<OptionalText>(setting::translationLegacySelectedProvider, "translation.selectedProvider"),
        keyedFlags(setting::translationKeyFlags, "translation.hasKey."),
    };
}

} // namespace tulvo::settings_store_detail

namespace tulvo {

const std::vector<SettingsStore::Field>& SettingsStore::fields()
{
    static const std::vector<Field> table = settings_store_detail::makeFields();
    return table;
}

const SettingsStore::Field& SettingsStore::field(const SettingDescriptor& setting)
{
    const auto found = std::ranges::find(fields(), &setting, &Field::setting);
    // Every descriptor has its row: a check of the tests holds the two tables together.
    Q_ASSERT(found != fields().end());
    return *found;
}

SettingsStore::SettingsStore(UserDefaults& defaults) : m_defaults(defaults)
{
    m_defaults.registerDefaults(registeredDefaults());
}

const UserDefaults::Dictionary& SettingsStore::registeredDefaults()
{
    static const UserDefaults::Dictionary values = [] {
        UserDefaults::Dictionary registered;
        for (const Field& field : fields())
            field.registerDefaults(registered);
        return registered;
    }();
    return values;
}

std::vector<FilterCategory> SettingsStore::loadCategories()
{
    return stored_field::loadCategories(m_defaults);
}

AppSettings SettingsStore::load()
{
    AppSettings settings;
    for (const Field& field : fields())
        field.load(m_defaults, settings);
    return settings;
}

void SettingsStore::save(const AppSettings& settings)
{
    const UserDefaults::Batch batch(m_defaults);
    for (const Field& field : fields())
        field.save(m_defaults, settings);
}

} // namespace tulvo
