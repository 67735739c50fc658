#pragma once

// The model behind one translation card: what the card shows and what it can do.
//
// A card is made over a captured screen region (the model reads the text of the image, then
// translates it with every open engine at once) or from a finished translation (the model only shows
// it). It holds the phase of recognition, the source text and whether the user edited it, one text
// and one status per engine, the open engine sections and the selected engine, the language pair, the
// dictionary entries of single words, the copy feedback, the text size, the layout and the language
// hint. Engines are keyed by their configuration's id; the user's engine list gives the one order,
// and its first engine is the primary one.
//
// Every change is told to the subscribers (subscribe()), who read the model again. Main thread only:
// waiting work (recognition, translation, look-ups) answers on the main thread and is dropped when it
// was cancelled, superseded or the model is gone. The card's owner calls cancel() when it closes the
// card. Work is traced as diagnostic runs labelled "region" and "region.engine".

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Observers.h"
#include "core/Subscription.h"
#include "pin/PinnedContentPayload.h"
#include "translation/DictionaryEntry.h"
#include "translation/TextBlockGrouping.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translationpipeline/TranslationPipeline.h"

#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class DictionaryService;
class LocalizationManager;
class MainQueue;
class TranslationCardWork;
class TranslationPreferences;

// The host's callbacks every card holds.
struct TranslationCardActions {
    // Puts the text on the clipboard.
    std::function<void(const QString&)> copyText;
    // Pins the payload in a pinned window, starting from the rectangle when one is given (screen
    // coordinates, origin at the bottom left).
    std::function<void(const PinnedContentPayload&, const std::optional<QRectF>&)> pin;
};

class TranslationResultModel {
public:
    enum class Phase { recognizing, ready, empty };

    struct EngineStatus {
        enum class Kind {
            // Nothing running and nothing shown.
            idle,
            running,
            // The engine's text is final.
            ready,
            // The run failed or the engine is not set up: `message` says so.
            failed,
            // The on-device engine lacks the language pack for `source` (none: detected) → `target`;
            // `message` is the package that provides it, when known.
            needsPack,
            // The text is already in the target language (`detected`) and no second language is
            // set: the user has to pick a target.
            needsTarget,
        };
        Kind kind = Kind::idle;
        std::optional<QString> source;
        QString target;
        QString detected;
        QString message;

        static EngineStatus idle() { return {}; }
        static EngineStatus running() { return {Kind::running, {}, {}, {}, {}}; }
        static EngineStatus ready() { return {Kind::ready, {}, {}, {}, {}}; }
        static EngineStatus failed(QString message) { return {Kind::failed, {}, {}, {}, std::move(message)}; }
        static EngineStatus needsPack(std::optional<QString> source, QString target, QString package = {})
        {
            return {Kind::needsPack, std::move(source), std::move(target), {}, std::move(package)};
        }
        static EngineStatus needsTarget(QString detected)
        {
            return {Kind::needsTarget, {}, {}, std::move(detected), {}};
        }

        bool operator==(const EngineStatus&) const = default;
    };

    enum class CopiedColumn { source, translation };

    // How long a copy's "copied" flag shows.
    static constexpr double kCopiedSeconds = 1.5;
    // The elapsed-seconds timer's interval.
    static constexpr double kTickSeconds = 1.0;
    // A pin starts this far below the region, at least this wide.
    static constexpr double kPinDrop = 24;
    static constexpr double kMinimumPinWidth = 240;

    // Everything given by reference must outlive the model.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        TranslationPreferences& preferences;
        TranslationCardWork& work;
        DictionaryService& dictionary;
        // Texts, language names and failure messages.
        const LocalizationManager& localization;
        // Where the diagnostic runs are written.
        TranslationDiagnostics::RunEnvironment log;
    };

    // A card over a captured region: recognising until start() has read the image.
    TranslationResultModel(Deps deps, QImage image, QRectF screenRect, TranslationCardActions actions);
    // A card showing a finished translation of `source`; `engine` is the display name of the engine
    // that made it. Ready at once; nothing runs.
    TranslationResultModel(Deps deps, QString source, QString translation, TranslationLanguagePair pair,
                           QString engine, QRectF screenRect, TranslationCardActions actions);
    ~TranslationResultModel();
    TranslationResultModel(const TranslationResultModel&) = delete;
    TranslationResultModel& operator=(const TranslationResultModel&) = delete;

    // Told after every change of what the card shows.
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);

    // --- Lifecycle
    // Reads the image and translates the open sections; a card without an image only translates.
    void start();
    // Stops recognition, every engine run and the timer; nothing observable changes. The owner calls
    // it when it closes the card.
    void cancel();

    // --- What the card shows
    Phase phase() const { return m_phase; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    bool isTimerRunning() const { return m_tickerRunning; }
    std::optional<CopiedColumn> copied() const { return m_copied; }
    std::optional<QString> copiedEngineID() const { return m_copiedEngineID; }
    bool isKeptOnScreen() const { return m_keptOnScreen; }
    // Tells onKeptOnScreenChanged when the value changes.
    void setKeptOnScreen(bool kept);
    const QString& sourceDraft() const { return m_sourceDraft; }
    bool sourceWasEdited() const { return m_sourceWasEdited; }
    const std::optional<DictionaryEntry>& dictionary() const { return m_dictionary; }
    const std::optional<DictionaryEntry>& targetDictionary() const { return m_targetDictionary; }
    bool isLoadingBilingual() const { return m_loadingBilingual; }
    TranslationCardLayout layout() const { return m_layout; }
    // Stores a changed layout as the card layout preference.
    void setLayout(TranslationCardLayout layout);
    double fontSize() const { return m_fontSize; }
    double scrollRemainder() const { return m_scrollRemainder; }
    const QImage& image() const { return m_image; }
    QRectF screenRect() const { return m_screenRect; }
    const TranslationCardActions& actions() const { return m_actions; }
    // Asks the owner to close the card.
    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }
    void setOnKeptOnScreenChanged(std::function<void(bool)> handler)
    {
        m_onKeptOnScreenChanged = std::move(handler);
    }
    const std::vector<TextBlock>& blocks() const { return m_blocks; }
    const std::map<QString, TranslationPipeline::Output>& outputs() const { return m_outputs; }
    bool contentScrolls() const { return m_contentScrolls; }
    // Set by the card window when the content is taller than the card may grow.
    void setContentScrolls(bool scrolls);
    const QSet<QString>& expanded() const { return m_expanded; }
    const std::map<QString, QString>& drafts() const { return m_drafts; }
    const std::map<QString, EngineStatus>& statuses() const { return m_statuses; }
    std::optional<EngineStatus> status(const QString& id) const;
    const QString& selectedProviderID() const { return m_selectedProviderID; }
    const std::optional<TranslationLanguagePair>& lastPair() const { return m_lastPair; }
    // The last pair's languages in the interface language ("German → English"); empty before any.
    QString pairLabel() const;
    bool showsLanguageHint() const { return m_showsLanguageHint; }

    // The selected engine's text; empty when it has none.
    QString translationDraft() const;
    // The same trimmed; none when that is empty.
    std::optional<QString> translationText() const;
    // The blocks' texts joined by line breaks.
    QString recognizedText() const;
    // The selected engine's last result, if any.
    const TranslationPipeline::Output* output() const;
    bool isTranslatingAnything() const;
    bool hasResult(const QString& id) const;
    // The primary engine's text, which the translated-word look-up uses.
    QString dictionaryTranslation() const;

    // --- Engine sections and runs
    // Whether this system has the on-device engine of a configuration.
    using OnDeviceSupport = std::function<bool(const TranslationProviderConfiguration&)>;
    // The section a fresh card opens first and selects: the first engine, passing over on-device
    // engines this system lacks (they would only fail); the first engine when nothing else is left.
    // Empty for an empty list.
    static QString leadingProviderID(const std::vector<TranslationProviderConfiguration>& providers,
                                     const OnDeviceSupport& onDeviceSupported);
    // The leading engine's id and every supported on-device engine's. The engine order stays as the
    // user stored it; an unsupported on-device engine opens only when the user opens it.
    static QSet<QString> initialExpansion(const std::vector<TranslationProviderConfiguration>& providers,
                                          const OnDeviceSupport& onDeviceSupported);
    // Opens a closed section (selecting it, and running its engine when it has no result) or closes an
    // open one (selecting the first one still open when it was selected).
    void toggleSection(const QString& id);
    // Selects the engine and opens its section, running it when it has no result.
    void selectProvider(const TranslationProviderConfiguration& configuration);
    // Translates every open section again; the first receives `run`. A run under way is cancelled and
    // started again, so the current text is what gets translated.
    void translateExpanded(std::shared_ptr<TranslationDiagnostics::Run> run = nullptr);
    // Starts one engine's run, cancelling one under way.
    void translate(const QString& id, std::shared_ptr<TranslationDiagnostics::Run> run = nullptr);

    // --- What the card's editors and menus do
    // The source editor changed the text.
    void editSource(const QString& text);
    // The source edit was submitted: every open engine translates it afresh.
    void submitSource();
    // The translation editor changed the selected engine's text.
    void editTranslation(const QString& text);
    // One engine's own box changed its text: only that text changes; no engine is selected, opened
    // or run.
    void editDraft(const QString& id, const QString& text);
    // A target language was picked on the card: it becomes the session's target and every open
    // engine translates afresh.
    void chooseTarget(const QString& code);

    // --- Copy and pin
    void copySource();
    void copyTranslation(const QString& id);
    void flashCopied(CopiedColumn column);
    void pinTranslation(const QString& id, bool bilingual);
    void pinText(CopiedColumn column, bool bilingual);

    // --- Text size
    // Rounded to a whole point and held within 9 ... 30; a change is stored.
    void setFontSize(double size);
    // One step per 6 points of scrolling; the rest is kept for the next scroll.
    void scrollFontSize(double delta);

    // --- Language hint
    void dismissLanguageHint();

    // --- Dictionary
    // Looks the source up when it is one word; clears the entry otherwise.
    void lookUpWord();
    // Looks the primary engine's text up when it is one word; clears the entry otherwise.
    void lookUpTranslatedWord();
    // Asks for the bilingual form of the source entry.
    void requestBilingualDictionary();

private:
    struct EngineRun {
        // Bumped by every start and cancellation: answers of an older generation are dropped.
        std::uint64_t generation = 0;
        bool active = false;
        std::shared_ptr<TranslationDiagnostics::Run> run;
    };

    void setDefaults();
    void changed();
    std::shared_ptr<TranslationDiagnostics::Run> beginRun(const QString& label) const;
    QString text(const QString& key) const;
    QString displayName(const TranslationProviderConfiguration& configuration) const;
    QString primaryID() const;
    OnDeviceSupport onDeviceSupport() const;
    void openLeadingSection();
    void cancelEngine(const QString& id);
    void runTranslation(const QString& id, std::uint64_t generation);
    void partial(const QString& id, std::uint64_t generation, const QString& text);
    void succeeded(const QString& id, std::uint64_t generation, TranslationPipeline::Output output);
    void failed(const QString& id, std::uint64_t generation, const TranslationError& error);
    void endRun(const QString& id, const QString& outcome);
    void startTimer();
    void scheduleTick();
    void stopTimerIfIdle();
    void stopTimer();
    void countLanguageHintShowing();
    void lookUp(const QString& text, std::optional<DictionaryEntry>& entry, std::uint64_t& generation,
                bool translated);
    void pin(const QString& text);

    Deps m_deps;
    Observers<> m_changed;

    Phase m_phase = Phase::recognizing;
    int m_elapsedSeconds = 0;
    std::optional<CopiedColumn> m_copied;
    std::optional<QString> m_copiedEngineID;
    bool m_keptOnScreen = false;
    QString m_sourceDraft;
    bool m_sourceWasEdited = false;
    std::optional<DictionaryEntry> m_dictionary;
    std::optional<DictionaryEntry> m_targetDictionary;
    bool m_loadingBilingual = false;
    std::uint64_t m_dictionaryGeneration = 0;
    std::uint64_t m_targetDictionaryGeneration = 0;
    TranslationCardLayout m_layout = TranslationCardLayout::vertical;
    double m_fontSize = 13;
    double m_scrollRemainder = 0;
    QImage m_image;
    QRectF m_screenRect;
    TranslationCardActions m_actions;
    std::function<void()> m_onDismiss;
    std::function<void(bool)> m_onKeptOnScreenChanged;
    std::vector<TextBlock> m_blocks;
    std::map<QString, TranslationPipeline::Output> m_outputs;
    bool m_contentScrolls = false;
    QSet<QString> m_expanded;
    std::map<QString, QString> m_drafts;
    std::map<QString, EngineStatus> m_statuses;
    QString m_selectedProviderID;
    std::map<QString, EngineRun> m_engineRuns;
    // Bumped by every start() and cancel(): a recognition of an older one is dropped.
    std::uint64_t m_recognitionGeneration = 0;
    std::shared_ptr<TranslationDiagnostics::Run> m_recognitionRun;
    bool m_tickerRunning = false;
    Cancellable m_ticker;
    std::optional<TranslationLanguagePair> m_lastPair;
    bool m_showsLanguageHint = false;
    bool m_languageHintCounted = false;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
