#pragma once

// The translation of the selected clip that the preview's translation pane shows (and, in the bar
// modes, a floating card): its state, the per-clip memory of the chosen engine and of the results
// each engine produced, the word's dictionary entry, and the operations that start, switch, retry
// and dismiss a translation, including the automatic translation of previewed text.
//
// One translation "task" at a time: a translation run, the delayed automatic start of one, or a
// pack retry. Every start, and dismissTranslation(), moves the run generation on; everything a run
// hands back later (store reads, recognised text, partial texts, the service's answer) carries the
// generation it was started with and is dropped when that is no longer current, so a late answer for
// a clip the user has left never overwrites what is shown.
//
// Threads: main thread only. Store reads run on the background executor; every answer comes back
// through the main queue or the host's own main-thread completion, bound to the owner's Lifetime.

#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "translation/DictionaryEntry.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationService.h"
#include "translation/TranslationTypes.h"

#include <QImage>
#include <QMap>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class ClipTranslationHost;
class Localizer;
class MainQueue;
struct PanelSettings;
struct TranslationSettings;

// A finished translation of one clip by one engine.
struct ClipTranslation {
    std::int64_t itemID = 0;
    // The engine configuration that produced it.
    QString providerID;
    // The text that was sent (the clip's text, or the text recognised in its image).
    QString source;
    // The target texts of all results, joined with line breaks.
    QString translation;
    QString pairLabel;
    TranslationLanguagePair pair;
    // The display name of the engine that answered.
    QString engine;
    // Whether another engine answered in place of the one of `providerID` (a pair the on-device
    // engine lacks).
    bool answeredByAnother = false;

    bool operator==(const ClipTranslation&) const = default;
};

// What the translation pane shows. Every state but idle names its clip.
struct ClipTranslationState {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Running {
        std::int64_t itemID = 0;
        bool operator==(const Running&) const = default;
    };
    struct Ready {
        ClipTranslation translation;
        bool operator==(const Ready&) const = default;
    };
    // The on-device engine lacks the language data of the pair.
    struct NeedsPack {
        std::int64_t itemID = 0;
        std::optional<QString> source;
        QString target;
        // The system package that provides the pair; empty when none is known.
        QString package = {};
        bool operator==(const NeedsPack&) const = default;
    };
    // The clip already is in the target language and no second language is set.
    struct NeedsTarget {
        std::int64_t itemID = 0;
        QString detected;
        bool operator==(const NeedsTarget&) const = default;
    };
    struct Failed {
        std::int64_t itemID = 0;
        // Already in the interface language.
        QString message;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Running, Ready, NeedsPack, NeedsTarget, Failed> value;

    bool operator==(const ClipTranslationState&) const = default;

    bool isIdle() const { return std::holds_alternative<Idle>(value); }
    bool isRunning() const { return std::holds_alternative<Running>(value); }
    // The finished translation, when the state is ready.
    const ClipTranslation* ready() const;
    // The clip the state belongs to; none when idle.
    std::optional<std::int64_t> itemID() const;
    // The state belongs to `id` (idle belongs to nobody).
    bool belongsTo(std::int64_t id) const { return itemID() == id; }
};

// Which engine is chosen for a clip and what each engine already produced for it.
struct ClipTranslationSelection {
    std::optional<std::int64_t> itemID;
    QString providerID;
    // Only translations of the clip `itemID`, by engine id.
    QMap<QString, ClipTranslation> cached;

    bool operator==(const ClipTranslationSelection&) const = default;
};

class ClipTranslations {
public:
    // Clips longer than this are translated from their first characters, and a toast says so.
    static constexpr int kSourceTextLimit = 12000;
    // Images with more pixels are not worth recognising.
    static constexpr std::int64_t kMaximumRecognizedPixels = 30'000'000;
    // The wait between a preview and the automatic translation it may start, so that browsing the
    // list does not start a translation per clip passed.
    static constexpr double kAutomaticTranslationDelay = 0.35;

    struct Deps {
        // None: translation is not offered (nothing here starts).
        ClipTranslationHost* host = nullptr;
        std::shared_ptr<ClipStore> store;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        // The texts of the states and toasts; none: the keys.
        const Localizer* texts = nullptr;
        std::function<const PanelSettings&()> settings;
        std::function<const TranslationSettings&()> translationSettings;
        std::function<std::optional<ClipItem>()> selected;
        std::function<void(std::int64_t, std::function<void(std::optional<QImage>)>)> fullResolutionImage;
        std::function<void(const QString&)> showToast;
        // Told after every change of the published state below.
        std::function<void()> changed;
    };

    ClipTranslations(Deps deps, const Lifetime& owner);

    // --- Published state
    const ClipTranslationState& state() const { return m_state; }
    const ClipTranslationSelection& selection() const { return m_selection; }
    const std::optional<QString>& streamingText() const { return m_streamingText; }
    const std::optional<DictionaryEntry>& dictionary() const { return m_dictionary; }
    const std::optional<QString>& dictionaryLanguage() const { return m_dictionaryLanguage; }
    bool isLoadingDictionary() const { return m_loadingDictionary; }
    // Moves on with every start and cancellation of a translation: a new run of the same clip shows
    // the same state but a new number.
    std::uint64_t runGeneration() const { return m_generation; }

    // --- Reading and resetting
    bool hasTranslation(const QString& providerID) const { return m_selection.cached.contains(providerID); }
    void dismissTranslation();
    void copyTranslation();
    static bool canCopyRecognizedText(const ClipItem& clip);
    void copyRecognizedText(const ClipItem& clip);

    // --- Translating
    static bool isTranslatable(const ClipItem& clip);
    static bool hasImageSource(const ClipItem& clip);
    // Whether the panel offers translation now (a host that says translation is available).
    bool isAvailable() const;
    // The selected clip: in the pane, or, in the bar modes, in a floating card.
    void translateSelected();
    // Starts the translation of `clip`; none: the engine chosen for the clip, the target the service
    // resolves. `userInitiated` is false only for automatic translation.
    void translate(const ClipItem& clip, bool userInitiated,
                   const std::optional<TranslationProviderConfiguration>& provider = std::nullopt,
                   const std::optional<QString>& target = std::nullopt);
    // The panel's frame on the desktop, where an image card opens; none: under the pointer.
    void setPanelScreenFrame(std::function<std::optional<QRectF>()> frame)
    {
        m_panelScreenFrame = std::move(frame);
    }
    void translateInFloatingCard(const ClipItem& clip);

    // --- Engines, packs, automatic translation
    void selectTranslationProvider(const TranslationProviderConfiguration& provider, const ClipItem& clip);
    void autoTranslatePreviewedText(const ClipItem& clip, const QString& previewText);

    // --- Interface language
    // The interface language changed: the pair and engine names of the translations shown and kept
    // are named again in it, and the pane is told to show its texts anew.
    void languageChanged();

    // --- Dictionary
    void lookUpClipWord(const QString& text);
    void requestClipBilingualDictionary();

private:
    struct Run;
    void setState(ClipTranslationState state);
    void bringSelectionTo(std::int64_t itemID);
    // Ends the current task: a later answer of it applies nothing.
    void cancelTask();
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }
    void translateSource(std::shared_ptr<Run> run, const QString& source);
    // Tells the user that only the first kSourceTextLimit characters of the source go to the engine.
    void tellSourceCut() const;
    void fail(const std::shared_ptr<Run>& run, const QString& message, const QString& logLine);
    using Answer = std::expected<TranslationService::Outcome, TranslationError>;
    void finish(const std::shared_ptr<Run>& run, const QString& source, Answer answer);
    QString text(const QString& key) const;
    void followForCard(std::int64_t itemID);
    void cardFollowerSaw(const ClipTranslationState& state);

    Deps m_deps;
    const Lifetime& m_owner;
    ClipTranslationState m_state;
    ClipTranslationSelection m_selection;
    std::optional<QString> m_streamingText;
    std::optional<DictionaryEntry> m_dictionary;
    std::optional<QString> m_dictionaryLanguage;
    bool m_loadingDictionary = false;
    // Moves on with every start and cancellation of the task.
    std::uint64_t m_generation = 0;
    Cancellable m_pendingAutomaticStart;
    // The clip whose final state the bar mode's card waits for.
    std::optional<std::int64_t> m_cardFollows;
    std::function<std::optional<QRectF>()> m_panelScreenFrame;
};

} // namespace tulvo
