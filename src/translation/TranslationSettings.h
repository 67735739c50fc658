#pragma once

// Translation's own values, each in the form it is stored in (TranslationPreferences reads them with
// its defaults and bounds): whether copied text is translated automatically (through the cloud
// engines only when allowed), the engine list (JSON), the target and second languages, the history
// switch and retention (days), the card's layout, size and font size, the language hint's counters,
// the panel pane's height and whether the older selection was moved into the list. None: never
// stored.
//
// The "translation." keys are written only when their value differs from what is read from them, so
// a value stored in another form that reads the same stays as it is.

#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace tulvo {

struct TranslationSettings {
    // Copied text is translated automatically, through the cloud providers only when allowed.
    bool autoTranslateClipboard = false;
    bool autoTranslateAllowsCloud = false;
    std::optional<QByteArray> providers;
    std::optional<QString> targetLanguage;
    std::optional<QString> secondaryLanguage;
    bool historyEnabled = true;
    std::int64_t historyDays = 30;
    std::optional<QString> cardLayout;
    std::optional<double> cardWidth;
    std::optional<double> cardHeight;
    std::optional<double> cardFontSize;
    bool languageHintDismissed = false;
    std::int64_t languageHintShown = 0;
    std::optional<double> clipPaneHeight;
    bool providerOrderMigrated = false;
    // The single-engine choices of older versions, read to build the engine list until one is
    // stored; the older selection is removed once the list has taken it over.
    std::optional<QString> legacyEngine;
    std::optional<QString> legacyCloudPreset;
    bool legacyDeepLFree = true;
    std::optional<QString> legacyCloudEndpoint;
    std::optional<QString> legacyCloudModel;
    std::optional<QString> legacySelectedProvider;
    // Whether an engine account has an API key in the secret service, by account, kept under
    // "translation.hasKey.<account>" so that the answer needs no secret-service call.
    std::map<QString, bool> keyFlags;

    bool operator==(const TranslationSettings&) const = default;
    static std::span<const StoredField<TranslationSettings>> storedFields();
};

} // namespace tulvo
