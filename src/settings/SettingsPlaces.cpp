#include "settings/SettingsPlaces.h"

namespace tulvo {

QString titleKey(SettingsSection section)
{
    return QStringLiteral("tab.") + rawName(section);
}

QString symbolName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general: return QStringLiteral("slider.horizontal.3");
    case SettingsSection::clipboard: return QStringLiteral("doc.on.clipboard");
    case SettingsSection::screenshot: return QStringLiteral("camera.viewfinder");
    case SettingsSection::recording: return QStringLiteral("record.circle");
    case SettingsSection::audio: return QStringLiteral("mic");
    case SettingsSection::presentation: return QStringLiteral("person.and.background.dotted");
    case SettingsSection::pin: return QStringLiteral("pin");
    case SettingsSection::translation: return QStringLiteral("translate");
    case SettingsSection::shortcuts: return QStringLiteral("keyboard");
    case SettingsSection::about: return QStringLiteral("info.circle");
    case SettingsSection::privacy: return QStringLiteral("shield");
    }
    return {};
}

double symbolRotation(SettingsSection section)
{
    return section == SettingsSection::pin ? 45.0 : 0.0;
}

std::optional<Feature> requiredFeature(SettingsSection section)
{
    switch (section) {
    case SettingsSection::screenshot: return Feature::screenCapture;
    case SettingsSection::recording: return Feature::screenRecording;
    case SettingsSection::audio: return Feature::audioRecording;
    case SettingsSection::presentation: return Feature::presentation;
    case SettingsSection::pin: return Feature::pinning;
    case SettingsSection::translation: return Feature::translation;
    default: return std::nullopt;
    }
}

QString titleKey(ClipboardSubTab tab)
{
    return QStringLiteral("clipboard.sub.") + rawName(tab);
}

QString titleKey(TranslationSubTab tab)
{
    return QStringLiteral("translate.sub.") + rawName(tab);
}

} // namespace tulvo
