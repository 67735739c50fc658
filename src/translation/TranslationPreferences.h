#pragma once

// The stored translation preferences: the ordered list of engines (its first entry is the selected
// one), the target and secondary languages, the history switch and retention, the translation card's
// layout, size and font size, the language hint's counters and the height of the clipboard panel's
// translation pane. They are fields of translation's record (TranslationSettings.h) kept under
// "translation." keys, beside the older single-engine keys, which are read to build the engine list
// until one has been stored.
//
// Values that cannot be read fall back to their defaults; nothing here reports an error. The setters
// that others must hear of (the engine list, the languages, the history switch and retention, the
// card layout) tell the subscribers after writing, synchronously; the card size, font size, pane
// height and language hint tell nobody.
//
// Made once by the application and handed to the availability rules, the translation service, the
// settings pages and the translation card. Main thread (the settings service's).

#include "core/Lifetime.h"
#include "core/Observers.h"
#include "core/Subscription.h"
#include "product/BuildTarget.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class LocalizationManager;
class SettingsService;
class TranslationHistoryStore;

// The bounds of the translation pane's height in the clipboard panel, in points.
namespace TranslationPaneHeight {
// The height when none is stored.
inline constexpr double automatic = 220;
inline constexpr double minimum = 80;
inline constexpr double maximum = 720;
// The room kept above the pane when the panel is short.
inline constexpr double minimumContentAbove = 110;

// `height` clamped to minimum ... maximum.
double clamped(double height);
// The clamped height; when `available` is above 0, no more than `available` less the room kept
// above, unless that would make the pane lower than the minimum.
double resolved(double height, double available);
} // namespace TranslationPaneHeight

class TranslationPreferences {
public:
    // The stored secondary language of "ask every time", also the picker's tag for it.
    static constexpr auto askEveryTimeTag = "ask";
    // The retention choices in days, in picker order; 0 keeps entries for ever.
    static constexpr std::array<int, 5> historyDayOptions{7, 30, 90, 365, 0};
    static constexpr int kDefaultHistoryDays = 30;
    static constexpr double kDefaultCardFontSize = 13;
    static constexpr double kMinimumCardFontSize = 9;
    static constexpr double kMaximumCardFontSize = 30;
    // A stored card size smaller than this is no size.
    static constexpr double kMinimumCardWidth = 200;
    static constexpr double kMinimumCardHeight = 120;
    // The language hint is shown at most this many times.
    static constexpr int kLanguageHintShowings = 3;

    // The target languages the pickers offer, in their order (20 codes).
    static const QStringList& offeredLanguages();

    // Everything given by reference must outlive the preferences.
    struct Deps {
        SettingsService& settings;
        // Builds of a product other than the main one offer only the on-device engine.
        BuildProduct product = BuildProduct::tulvo;
        // The interface language (the default target follows it) and the names of languages.
        const LocalizationManager& localization;
        // The desktop's preferred languages, most preferred first.
        std::function<QStringList()> preferredLanguages;
        // Pruned when the retention changes; must outlive the preferences.
        TranslationHistoryStore& history;
        // Where the pruning runs, off the main thread; must outlive the preferences.
        BackgroundExecutor& executor;
        // The pairs (source, target) the on-device engine has installed, asked anew at every use so
        // that a pair installed meanwhile counts; none: no on-device pairs.
        std::function<std::vector<std::pair<QString, QString>>()> onDevicePairs = {};
    };

    explicit TranslationPreferences(Deps deps);
    ~TranslationPreferences();
    TranslationPreferences(const TranslationPreferences&) = delete;
    TranslationPreferences& operator=(const TranslationPreferences&) = delete;

    // --- Engines

    // The engine list in the user's order: the stored list, or the one built from the older
    // settings when none is stored or it cannot be read; always cleaned (one on-device entry, no
    // repeated ids). The first read of an installation moves the engine selected by the older
    // settings to the front, once, and stores the list so reordered.
    std::vector<TranslationProviderConfiguration> providers() const;
    // Stores the list cleaned. Tells the subscribers (also when nothing could be stored).
    void setProviders(std::vector<TranslationProviderConfiguration> providers);
    // The first engine of the list; the on-device configuration when the list is empty.
    TranslationProviderConfiguration selectedProvider() const;
    QString selectedProviderID() const;
    std::optional<TranslationProviderConfiguration> provider(const QString& id) const;
    // Moves one engine in the list (see TranslationProviderList::moved) and tells the subscribers.
    void moveProvider(int from, int to);

    // --- Languages

    // The stored target, or the default from the preferred languages and the interface language.
    QString targetLanguage() const;
    // Stored normalised.
    void setTargetLanguage(const QString& code);
    // None: ask every time. The stored value, or the default for the current target.
    std::optional<QString> secondaryLanguage() const;
    // Stored normalised; none is stored as "ask".
    void setSecondaryLanguage(const std::optional<QString>& code);
    // Makes `code` the target; the old target becomes the secondary when the two would swap. Also
    // dismisses the language hint.
    void makeDefaultTarget(const QString& code);
    // The target languages the pickers and menus offer: offeredLanguages(), then every other language
    // of an installed on-device pair.
    QStringList targetLanguages() const;
    // The installed on-device pairs (source, target).
    std::vector<std::pair<QString, QString>> onDevicePairs() const;
    // Up to `limit` of targetLanguages(), none of them the language `excluding`: the preferred
    // languages first, then English, then the rest in order; targets the engines can reach from
    // `excluding` (any with a cloud engine in the list, else those of an installed on-device pair)
    // come before the others.
    QStringList suggestedTargets(const QString& excluding, int limit) const;
    // The name of a language code in the interface language.
    QString displayName(const QString& code) const;

    // --- History

    bool historyEnabled() const;
    void setHistoryEnabled(bool enabled);
    // One of historyDayOptions; any other stored value reads as 30.
    int historyDays() const;
    // Stores `days` as given, has the history store pruned to it on the background executor (this
    // never waits for the store) and tells the subscribers.
    void setHistoryDays(int days);

    // --- Translation card

    TranslationCardLayout cardLayout() const;
    void setCardLayout(TranslationCardLayout layout);
    // A size only when it is at least 200 × 120.
    std::optional<QSizeF> cardSize() const;
    // None forgets the size; a size is stored as given.
    void setCardSize(const std::optional<QSizeF>& size);
    // A whole number in 9 ... 30; 13 when none is stored.
    double cardFontSize() const;
    // Stored rounded (halves away from zero) and clamped to 9 ... 30.
    void setCardFontSize(double size);
    bool languageHintDismissed() const;
    void setLanguageHintDismissed(bool dismissed);
    // The hint is neither dismissed nor shown three times yet.
    bool showsLanguageHint() const;
    void languageHintWasShown();

    // --- Clipboard panel

    // None: the automatic height. Otherwise clamped to the pane's bounds.
    std::optional<double> clipPaneHeight() const;
    void setClipPaneHeight(const std::optional<double>& height);

    // Tells `onChange` after every change of the engines, languages, history or card layout, until
    // the subscription ends.
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);

private:
    std::vector<TranslationProviderConfiguration> migratedFromLegacyEngineSettings() const;
    std::vector<TranslationProviderConfiguration>
    migrateSelectionIntoOrder(std::vector<TranslationProviderConfiguration> providers) const;
    void notify();

    Deps m_deps;
    // The selection migration has been looked at in this process.
    mutable bool m_selectionMigrationChecked = false;
    Observers<> m_changed;
    // Last: ends first, so a pruning not yet started never starts once the preferences are gone.
    Lifetime m_lifetime;
};

} // namespace tulvo
