#pragma once

// Dictionary entries of single words, and their bilingual form. Decides whether a text is one word at
// all (WordLookup::word), asks the offline dictionary off the main thread, keeps every entry found and
// every miss for the life of the process (one look-up per word: callers asking for a word already on
// its way wait for the same answer), and translates an entry's definitions, examples and phrases
// through the translation service, keeping each (headword, target) translation once it succeeded.
//
// Never fails towards its callers: a failed look-up gives no entry, a failed bilingual translation
// gives the entry unchanged (the log gets the failure under the run "dictionary.bilingual").
//
// Made once by the application and handed to the translation card, the clipboard panel and the
// editor. Main thread; every answer comes later, once, on the main thread, and never once the service
// is gone. The dictionary is asked on the background executor.

#include "core/Lifetime.h"
#include "translation/DictionaryEntry.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class DictionarySource;
class MainQueue;
class PipelineTranslating;
class TranslationPreferences;

class DictionaryService {
public:
    using EntryCompletion = std::function<void(std::optional<DictionaryEntry>)>;
    using BilingualCompletion = std::function<void(DictionaryEntry)>;

    // Everything given by reference must outlive the service.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        // Asked off the main thread; shared with the work under way.
        std::shared_ptr<DictionarySource> source;
        // The translation service, as the pipeline asks it.
        PipelineTranslating& translator;
        // The settings a diagnostic run's first line shows.
        const TranslationPreferences& preferences;
        // Where the diagnostic runs are written.
        TranslationDiagnostics::RunEnvironment log;
    };

    explicit DictionaryService(Deps deps);
    ~DictionaryService();
    DictionaryService(const DictionaryService&) = delete;
    DictionaryService& operator=(const DictionaryService&) = delete;

    // The entry of the one word in `text` (cached, or looked up), or none: also for a text that is
    // not one word, which is never looked up and never cached.
    void entry(const QString& text, EntryCompletion done);
    // `entry` with the translations for `target` filled in, using `provider` (none: the service's
    // choice); the unchanged entry when there is nothing to translate or the translation fails.
    void bilingualEntry(DictionaryEntry entry, QString target,
                        std::optional<TranslationProviderConfiguration> provider, BilingualCompletion done);
    // A bilingual entry for the entry's headword and `target` is kept.
    bool hasBilingual(const DictionaryEntry& entry, const QString& target) const;
    // Forgets the entries, misses and bilingual entries (answers under way still arrive).
    void clearCache();

    // The engine a bilingual request uses: `fallback`. This system has no on-device engine that a
    // language pack could make preferable.
    static std::optional<TranslationProviderConfiguration>
    bilingualProvider(std::optional<TranslationProviderConfiguration> fallback);

private:
    struct BilingualKey {
        QString word;
        QString target;
        bool operator==(const BilingualKey&) const = default;
    };
    friend size_t qHash(const BilingualKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.word, key.target);
    }

    void deliver(EntryCompletion done, std::optional<DictionaryEntry> entry);
    void lookedUp(const QString& key, std::optional<DictionaryEntry> entry);

    Deps m_deps;
    QHash<QString, DictionaryEntry> m_entries;
    QHash<BilingualKey, DictionaryEntry> m_bilingual;
    QSet<QString> m_misses;
    // Callers waiting for a word on its way, by look-up key.
    QHash<QString, std::vector<EntryCompletion>> m_pending;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
