#include "translationcard/DictionaryService.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/NameTable.h"
#include "core/TextRules.h"
#include "translation/DictionarySource.h"
#include "translation/TranslationPreferences.h"
#include "translation/WordLookup.h"
#include "translationpipeline/TranslationPipeline.h"

namespace tulvo {

DictionaryService::DictionaryService(Deps deps) : m_deps(std::move(deps)) {}

DictionaryService::~DictionaryService() = default;

void DictionaryService::entry(const QString& text, EntryCompletion done)
{
    const std::optional<QString> key = WordLookup::word(text);
    if (!key) return deliver(std::move(done), std::nullopt);
    if (const auto found = m_entries.constFind(*key); found != m_entries.cend())
        return deliver(std::move(done), *found);
    if (m_misses.contains(*key)) return deliver(std::move(done), std::nullopt);

    // A word already on its way is not looked up a second time.
    auto pending = m_pending.find(*key);
    if (pending != m_pending.end()) {
        pending->push_back(std::move(done));
        return;
    }
    m_pending.insert(*key, {std::move(done)});

    auto answer = m_lifetime.bind(
        [this, key = *key](std::optional<DictionaryEntry> found) { lookedUp(key, std::move(found)); });
    m_deps.executor.post([source = m_deps.source, mainQueue = m_deps.mainQueue, key = *key,
                          answer = std::move(answer)]() mutable {
        std::optional<DictionaryEntry> found = source->entry(key);
        // An entry with nothing but its headword says nothing.
        if (found && found->isEmpty()) found.reset();
        mainQueue->async([answer = std::move(answer), found = std::move(found)]() mutable { answer(found); });
    });
}

void DictionaryService::lookedUp(const QString& key, std::optional<DictionaryEntry> entry)
{
    if (entry)
        m_entries.insert(key, *entry);
    else
        m_misses.insert(key);
    const std::vector<EntryCompletion> waiting = m_pending.take(key);
    for (const EntryCompletion& done : waiting)
        done(entry);
}

void DictionaryService::deliver(EntryCompletion done, std::optional<DictionaryEntry> entry)
{
    m_deps.mainQueue->async(m_lifetime, [done = std::move(done), entry = std::move(entry)] { done(entry); });
}

void DictionaryService::bilingualEntry(DictionaryEntry entry, QString target,
                                       std::optional<TranslationProviderConfiguration> provider,
                                       BilingualCompletion done)
{
    const BilingualKey key{entry.headword, target};
    if (const auto found = m_bilingual.constFind(key); found != m_bilingual.cend()) {
        m_deps.mainQueue->async(m_lifetime,
                                [done = std::move(done), translated = *found] { done(translated); });
        return;
    }
    std::vector<TranslationRequest> requests = DictionaryBilingual::requestTexts(entry);
    if (requests.empty()) {
        m_deps.mainQueue->async(m_lifetime,
                                [done = std::move(done), entry = std::move(entry)] { done(entry); });
        return;
    }

    qsizetype characters = 0;
    for (const TranslationRequest& request : requests)
        characters += text::graphemeCount(request.text);
    const TranslationProviderConfiguration selected = m_deps.preferences.selectedProvider();
    const std::shared_ptr<TranslationDiagnostics::Run> run = TranslationDiagnostics::begin(
        QStringLiteral("dictionary.bilingual"),
        {selected.id, rawName(selected.kind), m_deps.preferences.targetLanguage(),
         m_deps.preferences.secondaryLanguage()},
        m_deps.log);
    run->stage(QStringLiteral("bilingual.start"),
               QStringLiteral("%1 string(s), %2 char(s)").arg(requests.size()).arg(characters));

    TranslationOptions options;
    options.configuration = bilingualProvider(std::move(provider));
    options.target = target;
    options.userInitiated = true;
    options.records = false;
    // The service writes its own stages into the run bound while it is called.
    const TranslationDiagnostics::Binding binding(run);
    m_deps.translator.translate(
        std::move(requests), std::move(options),
        m_lifetime.bind([this, key, entry = std::move(entry), run, done = std::move(done)](
                            std::expected<TranslationService::Outcome, TranslationError> outcome) {
            if (!outcome) {
                run->end(QStringLiteral("failed: ") + outcome.error().logDescription());
                return done(entry);
            }
            QHash<QString, QString> answers;
            for (const TranslationResult& result : outcome->results)
                answers.insert(result.id, result.targetText);
            DictionaryEntry translated = DictionaryBilingual::applying(answers, entry);
            m_bilingual.insert(key, translated);
            run->end(QStringLiteral("ok via ") + outcome->engineName);
            done(std::move(translated));
        }));
}

bool DictionaryService::hasBilingual(const DictionaryEntry& entry, const QString& target) const
{
    return m_bilingual.contains(BilingualKey{entry.headword, target});
}

void DictionaryService::clearCache()
{
    m_entries.clear();
    m_bilingual.clear();
    m_misses.clear();
}

std::optional<TranslationProviderConfiguration>
DictionaryService::bilingualProvider(std::optional<TranslationProviderConfiguration> fallback)
{
    return fallback;
}

} // namespace tulvo
