#include "shared/settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tulvo::settings_store_detail {

inline QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// The three keys of one global shortcut and the field they fill.
struct HotkeyKeys {
    std::optional<GlobalHotkeyBinding> AppSettings::*field;
    const char* enabled;
    const char* keyCode;
    const char* modifiers;
    // Whether an unusable or missing binding falls back to the field's default (else to off).
    bool hasDefault;
};

// In field order.
const HotkeyKeys kHotkeys[] = {
    {&AppSettings::openPanelHotkey, "openPanelHotkeyEnabled", "globalHotkeyKeyCode", "globalHotkeyModifiers",
     true},
    {&AppSettings::pinFirstItemHotkey, "pinFirstItemHotkeyEnabled", "pinFirstItemHotkeyKeyCode",
     "pinFirstItemHotkeyModifiers", true},
    {&AppSettings::screenshotHotkey, "screenshotHotkeyEnabled", "screenshotHotkeyKeyCode",
     "screenshotHotkeyModifiers", true},
    {&AppSettings::captureTextHotkey, "captureTextHotkeyEnabled", "captureTextHotkeyKeyCode",
     "captureTextHotkeyModifiers", false},
    {&AppSettings::scrollCaptureHotkey, "scrollCaptureHotkeyEnabled", "scrollCaptureHotkeyKeyCode",
     "scrollCaptureHotkeyModifiers", false},
    {&AppSettings::delayedScreenshotHotkey, "delayedScreenshotHotkeyEnabled",
     "delayedScreenshotHotkeyKeyCode", "delayedScreenshotHotkeyModifiers", false},
    {&AppSettings::recordingHotkey, "recordingHotkeyEnabled", "recordingHotkeyKeyCode",
     "recordingHotkeyModifiers", true},
    {&AppSettings::recordingPauseHotkey, "recordingPauseHotkeyEnabled", "recordingPauseHotkeyKeyCode",
     "recordingPauseHotkeyModifiers", false},
    {&AppSettings::audioRecordingHotkey, "audioRecordingHotkeyEnabled", "audioRecordingHotkeyKeyCode",
     "audioRecordingHotkeyModifiers", false},
    {&AppSettings::audioRecordingPauseHotkey, "audioRecordingPauseHotkeyEnabled",
     "audioRecordingPauseHotkeyKeyCode", "audioRecordingPauseHotkeyModifiers", false},
    {&AppSettings::presentationHotkey, "presentationHotkeyEnabled", "presentationHotkeyKeyCode",
     "presentationHotkeyModifiers", false},
    {&AppSettings::presentationAnnotateHotkey, "presentationAnnotateHotkeyEnabled",
     "presentationAnnotateHotkeyKeyCode", "presentationAnnotateHotkeyModifiers", false},
    {&AppSettings::pasteQueueHotkey, "pasteQueueHotkeyEnabled", "pasteQueueHotkeyKeyCode",
     "pasteQueueHotkeyModifiers", false},
    {&AppSettings::translateRegionHotkey, "translateRegionHotkeyEnabled", "translateRegionHotkeyKeyCode",
     "translateRegionHotkeyModifiers", true},
};

const HotkeyKeys& hotkeyKeys(std::optional<GlobalHotkeyBinding> AppSettings::*field)
{
    for (const HotkeyKeys& keys : kHotkeys)
        if (keys.field == field) return keys;
    std::abort(); // every shortcut field is in the table
}

// A shortcut needs at least one of these; Shift alone is no shortcut.
constexpr std::uint32_t kRequiredModifiers =
    GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption | GlobalHotkeyBinding::kControl;

// The typed reads of the store, each with its fallback.
class Reader {
public:
    explicit Reader(const UserDefaults& defaults) : m_defaults(defaults) {}

    bool boolean(const char* key) const { return m_defaults.boolForKey(keyName(key)); }
    std::int64_t integer(const char* key) const { return m_defaults.integerForKey(keyName(key)); }
    double real(const char* key) const { return m_defaults.doubleForKey(keyName(key)); }

    template <typename E>
    E choice(const char* key, std::optional<E> (*fromRaw)(QStringView), E fallback) const
    {
        const std::optional<QString> raw = m_defaults.stringForKey(keyName(key));
        if (!raw) return fallback;
        return fromRaw(*raw).value_or(fallback);
    }

    std::optional<double> optionalReal(const char* key) const
    {
        const auto value = m_defaults.objectForKey(keyName(key));
        if (!value) return std::nullopt;
        return UserDefaults::doubleValue(*value);
    }

    std::optional<QString> optionalText(const char* key) const
    {
        return m_defaults.stringForKey(keyName(key));
    }

    // A stored integer (or a number without a fraction that fits); a text, a Boolean, data or a
    // number with a fraction is none.
    std::optional<std::int64_t> integerObject(const char* key) const
    {
        const auto value = m_defaults.objectForKey(keyName(key));
        if (!value) return std::nullopt;
        if (const auto* integer = std::get_if<std::int64_t>(&*value)) return *integer;
        if (const auto* real = std::get_if<double>(&*value)) {
            constexpr double kBeyondRange = 9223372036854775808.0; // 2^63
            if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -kBeyondRange &&
                *real < kBeyondRange)
                return static_cast<std::int64_t>(*real);
        }
        return std::nullopt;
    }

    // A stored Boolean; any other kind of value is none.
    std::optional<bool> booleanObject(const char* key) const
    {
        const auto value = m_defaults.objectForKey(keyName(key));
        if (!value) return std::nullopt;
        if (const auto* boolean = std::get_if<bool>(&*value)) return *boolean;
        return std::nullopt;
    }

    std::optional<GlobalHotkeyBinding> hotkey(const HotkeyKeys& keys) const
    {
        const std::optional<GlobalHotkeyBinding> fallback =
            keys.hasDefault ? AppSettings::defaults().*keys.field : std::nullopt;
        // An enabled flag that was never written does not turn the shortcut off.
        const auto enabled = m_defaults.objectForKey(keyName(keys.enabled));
        if (enabled && !UserDefaults::boolValue(*enabled)) return std::nullopt;
        const auto storedKeyCode = m_defaults.objectForKey(keyName(keys.keyCode));
        if (!storedKeyCode) return fallback;
        const std::int64_t keyCode = UserDefaults::integerValue(*storedKeyCode);
        const std::int64_t modifiers = m_defaults.integerForKey(keyName(keys.modifiers));
        // Numbers a key code or modifier mask cannot be are as unusable as missing modifiers.
        constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
        if (keyCode < 0 || keyCode > kMax || modifiers < 0 || modifiers > kMax) return fallback;
        if ((std::uint32_t(modifiers) & kRequiredModifiers) == 0) return fallback;
        return GlobalHotkeyBinding{std::uint32_t(keyCode), std::uint32_t(modifiers)};
    }

private:
    const UserDefaults& m_defaults;
};

// The stored JSON array of a list key, as far as it can be read.
struct StoredList {
    enum class State { absent, readable, unreadable };
    State state = State::absent;
    // Every element of the array, when readable.
    std::vector<nlohmann::ordered_json> elements;
};

StoredList storedList(const UserDefaults& defaults, const QString& key)
{
    StoredList list;
    const auto value = defaults.objectForKey(key);
    if (!value) return list;
    list.state = StoredList::State::unreadable;
    const auto* data = std::get_if<QByteArray>(&*value);
    if (!data) return list;
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(data->constBegin(), data->constEnd(), nullptr,
                                      /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_array()) return list;
    list.state = StoredList::State::readable;
    list.elements.assign(json.begin(), json.end());
    return list;
}

// The elements of a stored list that this version reads, in stored order.
template <typename T> std::vector<T> readableElements(const StoredList& list)
{
    std::vector<T> result;
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        auto element = T::fromJson(nlohmann::json(list.elements[i]), coding::appending({}, i));
        if (element) result.push_back(std::move(*element));
    }
    return result;
}

// Writes `elements` as the JSON array of `key`, followed by the stored elements this version cannot
// read. A stored value that is no readable array is first kept under the first free backup key.
template <typename T>
void writeList(UserDefaults& defaults, const QString& key, const std::vector<T>& elements)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T& element : elements)
        array.push_back(element.toJson());

    const StoredList stored = storedList(defaults, key);
    if (stored.state == StoredList::State::unreadable) {
        QString backupKey = key + QLatin1String(SettingsStore::kUnreadableSuffix);
        for (int n = 2; defaults.persistentObjectForKey(backupKey); ++n)
            backupKey = key + QLatin1String(SettingsStore::kUnreadableSuffix) + u'.' + QString::number(n);
        defaults.setObject(backupKey, *defaults.objectForKey(key));
    } else {
        for (std::size_t i = 0; i < stored.elements.size(); ++i)
            if (!T::fromJson(nlohmann::json(stored.elements[i]), coding::appending({}, i)))
                array.push_back(stored.elements[i]);
    }
    // The library never fails on our own values; invalid UTF-8 cannot come out of a QString.
    defaults.setData(key, QByteArray::fromStdString(
                              array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

UserDefaults::Dictionary makeRegisteredDefaults()
{
    const AppSettings& d = AppSettings::defaults();
    UserDefaults::Dictionary values;
    auto add = [&](const char* key, UserDefaults::Value value) {
        values.emplace(keyName(key), std::move(value));
    };
    add("launchAtLogin", d.launchAtLogin);
    add("showPanelAtStartup", d.showPanelAtStartup);
    add("playSoundOnCopy", d.playSoundOnCopy);
    add("panelDisplayMode", rawName(d.panelDisplayMode));
    add("barHeight", d.barHeight);
    add("openWindowPosition", rawName(d.openWindowPosition));
    add("returnToTopAfterPaste", d.returnToTopAfterPaste);
    add("historyLimit", d.historyLimit);
    add("retentionDays", d.retentionDays);
    add("ocrEnabled", d.ocrEnabled);
    add("paused", d.paused);
    add("windowWidth", d.windowWidth);
    add("windowHeight", d.windowHeight);
    add("listWidth", d.listWidth);
    add("screenshotElementSnap", d.screenshotElementSnap);
    add("scrollCaptureAutoScroll", d.scrollCaptureAutoScroll);
    add("recordingFPS", d.recordingFPS);
    add("recordingGIFFPS", d.recordingGIFFPS);
    add("recordingScale", d.recordingScale);
    add("recordingShowsCursor", d.recordingShowsCursor);
    add("recordingCountdown", d.recordingCountdown);
    add("annotationDrawModifier", rawName(d.annotationDrawModifier));
    add("presentationDrawModifier", rawName(d.presentationDrawModifier));
    add("doubleTapModifier", rawName(d.doubleTapModifier));
    add("pinFirstItemDoubleTapModifier", rawName(d.pinFirstItemDoubleTapModifier));
    add("textSnippetExpansionEnabled", d.textSnippetExpansionEnabled);
    add("textExpansionPrefix", d.textExpansionPrefix);
    add("textExpansionCaseSensitive", d.textExpansionCaseSensitive);
    add("textExpansionDirectTextLimit", d.textExpansionDirectTextLimit);
    add("previewVisible", d.previewVisible);
    add("resetSearchOnPanelHide", d.resetSearchOnPanelHide);
    add("syncEnabled", d.syncEnabled);
    add("syncImageAssetLimitMB", d.syncImageAssetLimitMB);
    add("syncAssetPrefetchMB", d.syncAssetPrefetchMB);
    add("syncFileContentMB", d.syncFileContentMB);
    // The key code and modifiers of the four registered shortcuts; never their enabled flags.
    for (auto field : {&AppSettings::openPanelHotkey, &AppSettings::pinFirstItemHotkey,
                       &AppSettings::screenshotHotkey, &AppSettings::recordingHotkey}) {
        const HotkeyKeys& keys = hotkeyKeys(field);
        const GlobalHotkeyBinding& binding = *(d.*field);
        add(keys.keyCode, std::int64_t{binding.keyCode});
        add(keys.modifiers, std::int64_t{binding.carbonModifiers});
    }
    return values;
}

} // namespace tulvo::settings_store_detail

namespace tulvo {

SettingsStore::SettingsStore(UserDefaults& defaults) : m_defaults(defaults)
{
    m_defaults.registerDefaults(registeredDefaults());
}

const UserDefaults::Dictionary& SettingsStore::registeredDefaults()
{
    static const UserDefaults::Dictionary values = settings_store_detail::makeRegisteredDefaults();
    return values;
}

std::vector<FilterCategory> SettingsStore::loadCategories()
{
    using settings_store_detail::keyName;
    namespace detail = settings_store_detail;
    const QString key = keyName(kFilterCategoriesKey);
    const detail::StoredList stored = detail::storedList(m_defaults, key);
    std::optional<std::vector<FilterCategory>> decoded;
    if (stored.state == detail::StoredList::State::readable) {
        std::vector<FilterCategory> categories = detail::readableElements<FilterCategory>(stored);
        // A list of which nothing could be read counts as no list, not as an empty one.
        if (!categories.empty() || stored.elements.empty()) decoded = std::move(categories);
    }
    std::vector<FilterCategory> resolved = CategorySeeding::resolve(decoded);
    if (m_defaults.boolForKey(keyName(kCategoriesSeededKey))) return resolved;

    std::vector<FilterCategory> seeded = CategorySeeding::injectingNewBuiltins(std::move(resolved));
    const UserDefaults::Batch batch(m_defaults);
    detail::writeList(m_defaults, key, seeded);
    m_defaults.setBool(keyName(kCategoriesSeededKey), true);
    return seeded;
}

AppSettings SettingsStore::load()
{
    using settings_store_detail::keyName;
    const settings_store_detail::Reader r(m_defaults);
    const AppSettings& d = AppSettings::defaults();
    auto hotkey = [&](std::optional<GlobalHotkeyBinding> AppSettings::*field) {
        return r.hotkey(settings_store_detail::hotkeyKeys(field));
    };

    AppSettings s;
    s.launchAtLogin = r.boolean("launchAtLogin");
    s.showPanelAtStartup = r.boolean("showPanelAtStartup");
    s.playSoundOnCopy = r.boolean("playSoundOnCopy");
    s.panelDisplayMode = r.choice("panelDisplayMode", panelDisplayModeFromRaw, d.panelDisplayMode);
    const double barHeight = r.real("barHeight");
    s.barHeight = barHeight > 0 ? AppSettings::clampedBarHeight(barHeight) : d.barHeight; // NaN is not > 0
    s.openWindowPosition = r.choice("openWindowPosition", openWindowPositionFromRaw, d.openWindowPosition);
    s.windowOriginX = r.optionalReal("windowOriginX");
    s.windowOriginY = r.optionalReal("windowOriginY");
    s.returnToTopAfterPaste = r.boolean("returnToTopAfterPaste");
    s.historyLimit = r.integer("historyLimit");
    s.retentionDays = r.integer("retentionDays");
    s.ocrEnabled = true; // text recognition is no longer optional; the stored value is ignored
    s.paused = r.boolean("paused");
    s.pausedUntil = r.optionalReal("pausedUntil");
    s.appearanceMode = r.choice("appearanceMode", appearanceModeFromRaw, d.appearanceMode);
    s.accentColor = r.choice("accentColor", accentColorFromRaw, d.accentColor);
    s.appLanguage = r.choice("appLanguage", appLanguageFromRaw, d.appLanguage);
    s.windowWidth = r.real("windowWidth");
    s.windowHeight = r.real("windowHeight");
    s.listWidth = r.real("listWidth");
    s.openPanelHotkey = hotkey(&AppSettings::openPanelHotkey);
    s.pinFirstItemHotkey = hotkey(&AppSettings::pinFirstItemHotkey);
    s.screenshotHotkey = hotkey(&AppSettings::screenshotHotkey);
    s.captureTextHotkey = hotkey(&AppSettings::captureTextHotkey);
    s.scrollCaptureHotkey = hotkey(&AppSettings::scrollCaptureHotkey);
    s.delayedScreenshotHotkey = hotkey(&AppSettings::delayedScreenshotHotkey);
    s.screenshotDelaySeconds = r.integerObject("screenshotDelaySeconds").value_or(d.screenshotDelaySeconds);
    s.captureCardEnabled = r.booleanObject("captureCardEnabled").value_or(d.captureCardEnabled);
    s.captureCardCorner = r.choice("captureCardCorner", captureCardCornerFromRaw, d.captureCardCorner);
    s.captureCardDismissSeconds =
        r.integerObject("captureCardDismissSeconds").value_or(d.captureCardDismissSeconds);
    s.captureLibraryLimit = r.integerObject("captureLibraryLimit").value_or(d.captureLibraryLimit);
    s.captureHandledBySiblingApp = r.boolean("captureHandledBySiblingApp");
    s.screenshotElementSnap = r.boolean("screenshotElementSnap");
    s.scrollCaptureAutoScroll = r.boolean("scrollCaptureAutoScroll");
    s.recordingHotkey = hotkey(&AppSettings::recordingHotkey);
    s.recordingFPS = r.integer("recordingFPS");
    s.recordingGIFFPS = r.integer("recordingGIFFPS");
    s.recordingScale = r.integer("recordingScale");
    s.recordingShowsCursor = r.boolean("recordingShowsCursor");
    s.recordingCountdown = r.integer("recordingCountdown");
    s.recordingCaptureSystemAudio = r.boolean("recordingCaptureSystemAudio");
    s.recordingCaptureMic = r.boolean("recordingCaptureMic");
    s.recordingCameraEnabled = r.boolean("recordingCameraEnabled");
    s.recordingCameraDeviceID = r.optionalText("recordingCameraDeviceID");
    // The bubble is never smaller than this when a size is chosen; 0 is the automatic size.
    constexpr std::int64_t kMinCameraSize = 72;
    const std::int64_t cameraSize = r.integerObject("recordingCameraSize").value_or(0);
    s.recordingCameraSize = cameraSize > 0 ? std::max(kMinCameraSize, cameraSize) : 0;
    s.recordingCameraShape =
        r.choice("recordingCameraShape", recordingCameraShapeFromRaw, d.recordingCameraShape);
    s.recordingCameraMirrored = r.boolean("recordingCameraMirrored");
    s.recordingCameraBackground =
        r.choice("recordingCameraBackground", recordingCameraBackgroundFromRaw, d.recordingCameraBackground);
    s.recordingCameraQuality =
        r.choice("recordingCameraQuality", recordingCameraQualityFromRaw, d.recordingCameraQuality);
    s.recordingPauseHotkey = hotkey(&AppSettings::recordingPauseHotkey);
    s.audioRecordingHotkey = hotkey(&AppSettings::audioRecordingHotkey);
    s.audioRecordingPauseHotkey = hotkey(&AppSettings::audioRecordingPauseHotkey);
    s.audioRecordingInputDeviceID = r.optionalText("audioRecordingInputDeviceID");
    s.audioRecordingMaxMinutes = r.integer("audioRecordingMaxMinutes");
    s.audioRecordingQuality =
        r.choice("audioRecordingQuality", audioRecordingQualityFromRaw, d.audioRecordingQuality);
    s.audioRecordingCapturesSystemAudio = r.boolean("audioRecordingCapturesSystemAudio");
    s.annotationDrawModifier =
        r.choice("annotationDrawModifier", doubleTapModifierFromRaw, d.annotationDrawModifier);
    s.presentationHotkey = hotkey(&AppSettings::presentationHotkey);
    s.presentationAnnotateHotkey = hotkey(&AppSettings::presentationAnnotateHotkey);
    s.pasteQueueHotkey = hotkey(&AppSettings::pasteQueueHotkey);
    s.pasteQueueKeepsListWhenDone = r.boolean("pasteQueueKeepsListWhenDone");
    s.translateRegionHotkey = hotkey(&AppSettings::translateRegionHotkey);
    s.autoTranslateClipboard = r.boolean("autoTranslateClipboard");
    s.autoTranslateAllowsCloud = r.boolean("autoTranslateAllowsCloud");
    s.presentationDrawModifier =
        r.choice("presentationDrawModifier", doubleTapModifierFromRaw, d.presentationDrawModifier);
    s.doubleTapModifier = r.choice("doubleTapModifier", doubleTapModifierFromRaw, d.doubleTapModifier);
    s.pinFirstItemDoubleTapModifier =
        r.choice("pinFirstItemDoubleTapModifier", doubleTapModifierFromRaw, d.pinFirstItemDoubleTapModifier);
    s.textSnippetExpansionEnabled = r.boolean("textSnippetExpansionEnabled");
    const QString prefix = r.optionalText("textExpansionPrefix").value_or(QString());
    s.textExpansionPrefix = prefix.isEmpty() ? d.textExpansionPrefix : prefix;
    s.textExpansionCaseSensitive = r.boolean("textExpansionCaseSensitive");
    s.textExpansionDirectTextLimit = d.textExpansionDirectTextLimit; // fixed; the stored value is ignored
    {
        const settings_store_detail::StoredList stored =
            settings_store_detail::storedList(m_defaults, keyName(kBlockedAppsKey));
        s.blockedApps = settings_store_detail::readableElements<BlockedAppEntry>(stored);
    }
    s.captureMode = r.choice("captureMode", captureModeFromRaw, d.captureMode);
    s.categories = loadCategories();
    s.previewVisible = r.boolean("previewVisible");
    s.resetSearchOnPanelHide = r.boolean("resetSearchOnPanelHide");
    s.syncEnabled = r.boolean("syncEnabled");
    s.syncImageAssetLimitMB = r.integer("syncImageAssetLimitMB");
    s.syncAssetPrefetchMB = r.integer("syncAssetPrefetchMB");
    s.syncFileContentMB = r.integer("syncFileContentMB");
    return s;
}

void SettingsStore::save(const AppSettings& s)
{
    using settings_store_detail::keyName;
    const AppSettings& d = AppSettings::defaults();
    UserDefaults& u = m_defaults;
    const UserDefaults::Batch batch(u);
    auto setBool = [&](const char* key, bool value) { u.setBool(keyName(key), value); };
    auto setInteger = [&](const char* key, std::int64_t value) { u.setInteger(keyName(key), value); };
    auto setDouble = [&](const char* key, double value) { u.setDouble(keyName(key), value); };
    auto setRaw = [&](const char* key, const QString& raw) { u.setString(keyName(key), raw); };
    auto setOptionalText = [&](const char* key, const std::optional<QString>& text) {
        if (text)
            u.setString(keyName(key), *text);
        else
            u.removeObject(keyName(key));
    };
    // Off writes only the flag: the key code and modifiers stay for when the shortcut comes back.
    auto setHotkey = [&](std::optional<GlobalHotkeyBinding> AppSettings::*field) {
        const settings_store_detail::HotkeyKeys& keys = settings_store_detail::hotkeyKeys(field);
        const std::optional<GlobalHotkeyBinding>& binding = s.*field;
        u.setBool(keyName(keys.enabled), binding.has_value());
        if (!binding) return;
        u.setInteger(keyName(keys.keyCode), binding->keyCode);
        u.setInteger(keyName(keys.modifiers), binding->carbonModifiers);
    };

    setBool("launchAtLogin", s.launchAtLogin);
    setBool("showPanelAtStartup", s.showPanelAtStartup);
    setBool("playSoundOnCopy", s.playSoundOnCopy);
    setRaw("panelDisplayMode", rawName(s.panelDisplayMode));
    setDouble("barHeight", AppSettings::clampedBarHeight(s.barHeight));
    setRaw("openWindowPosition", rawName(s.openWindowPosition));
    // The origin is a pair: half of one keeps the last whole origin.
    if (s.windowOriginX && s.windowOriginY) {
        setDouble("windowOriginX", *s.windowOriginX);
        setDouble("windowOriginY", *s.windowOriginY);
    }
    setBool("returnToTopAfterPaste", s.returnToTopAfterPaste);
    setInteger("historyLimit", s.historyLimit);
    setInteger("retentionDays", s.retentionDays);
    setBool("ocrEnabled", s.ocrEnabled);
    setBool("paused", s.paused);
    if (s.pausedUntil)
        setDouble("pausedUntil", *s.pausedUntil);
    else
        u.removeObject(QStringLiteral("pausedUntil"));
    setRaw("appearanceMode", rawName(s.appearanceMode));
    setRaw("accentColor", rawName(s.accentColor));
    setRaw("appLanguage", rawName(s.appLanguage));
    setDouble("windowWidth", s.windowWidth);
    setDouble("windowHeight", s.windowHeight);
    setDouble("listWidth", s.listWidth);
    setHotkey(&AppSettings::openPanelHotkey);
    setHotkey(&AppSettings::pinFirstItemHotkey);
    setHotkey(&AppSettings::screenshotHotkey);
    setHotkey(&AppSettings::captureTextHotkey);
    setHotkey(&AppSettings::scrollCaptureHotkey);
    setHotkey(&AppSettings::delayedScreenshotHotkey);
    setInteger("screenshotDelaySeconds", s.screenshotDelaySeconds);
    setBool("captureCardEnabled", s.captureCardEnabled);
    setRaw("captureCardCorner", rawName(s.captureCardCorner));
    setInteger("captureCardDismissSeconds", s.captureCardDismissSeconds);
    setInteger("captureLibraryLimit", s.captureLibraryLimit);
    setBool("captureHandledBySiblingApp", s.captureHandledBySiblingApp);
    setBool("screenshotElementSnap", s.screenshotElementSnap);
    setBool("scrollCaptureAutoScroll", s.scrollCaptureAutoScroll);
    setHotkey(&AppSettings::recordingHotkey);
    setInteger("recordingFPS", s.recordingFPS);
    setInteger("recordingGIFFPS", s.recordingGIFFPS);
    setInteger("recordingScale", s.recordingScale);
    setBool("recordingShowsCursor", s.recordingShowsCursor);
    setInteger("recordingCountdown", s.recordingCountdown);
    setBool("recordingCaptureSystemAudio", s.recordingCaptureSystemAudio);
    setBool("recordingCaptureMic", s.recordingCaptureMic);
    setBool("recordingCameraEnabled", s.recordingCameraEnabled);
    setOptionalText("recordingCameraDeviceID", s.recordingCameraDeviceID);
    setInteger("recordingCameraSize", s.recordingCameraSize);
    setRaw("recordingCameraShape", rawName(s.recordingCameraShape));
    setBool("recordingCameraMirrored", s.recordingCameraMirrored);
    setRaw("recordingCameraBackground", rawName(s.recordingCameraBackground));
    setRaw("recordingCameraQuality", rawName(s.recordingCameraQuality));
    setHotkey(&AppSettings::recordingPauseHotkey);
    setHotkey(&AppSettings::audioRecordingHotkey);
    setHotkey(&AppSettings::audioRecordingPauseHotkey);
    setOptionalText("audioRecordingInputDeviceID", s.audioRecordingInputDeviceID);
    setInteger("audioRecordingMaxMinutes", s.audioRecordingMaxMinutes);
    setRaw("audioRecordingQuality", rawName(s.audioRecordingQuality));
    setBool("audioRecordingCapturesSystemAudio", s.audioRecordingCapturesSystemAudio);
    setRaw("annotationDrawModifier", rawName(s.annotationDrawModifier));
    setHotkey(&AppSettings::presentationHotkey);
    setHotkey(&AppSettings::presentationAnnotateHotkey);
    setHotkey(&AppSettings::pasteQueueHotkey);
    setBool("pasteQueueKeepsListWhenDone", s.pasteQueueKeepsListWhenDone);
    setHotkey(&AppSettings::translateRegionHotkey);
    setBool("autoTranslateClipboard", s.autoTranslateClipboard);
    setBool("autoTranslateAllowsCloud", s.autoTranslateAllowsCloud);
    setRaw("presentationDrawModifier", rawName(s.presentationDrawModifier));
    setRaw("doubleTapModifier", rawName(s.doubleTapModifier));
    setRaw("pinFirstItemDoubleTapModifier", rawName(s.pinFirstItemDoubleTapModifier));
    setBool("textSnippetExpansionEnabled", s.textSnippetExpansionEnabled);
    setRaw("textExpansionPrefix",
           s.textExpansionPrefix.isEmpty() ? d.textExpansionPrefix : s.textExpansionPrefix);
    setBool("textExpansionCaseSensitive", s.textExpansionCaseSensitive);
    setInteger("textExpansionDirectTextLimit", d.textExpansionDirectTextLimit);
    settings_store_detail::writeList(u, keyName(kBlockedAppsKey), s.blockedApps);
    setRaw("captureMode", rawName(s.captureMode));
    // The seeding marker is the category read's business; a save leaves it alone.
    settings_store_detail::writeList(u, keyName(kFilterCategoriesKey), s.categories);
    setBool("previewVisible", s.previewVisible);
    setBool("resetSearchOnPanelHide", s.resetSearchOnPanelHide);
    setBool("syncEnabled", s.syncEnabled);
    setInteger("syncImageAssetLimitMB", s.syncImageAssetLimitMB);
    setInteger("syncAssetPrefetchMB", s.syncAssetPrefetchMB);
    setInteger("syncFileContentMB", s.syncFileContentMB);
}

} // namespace tulvo
