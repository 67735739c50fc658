#include "expansion/TextExpansionEngine.h"

#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "expansion/ExpansionInjector.h"
#include "expansion/KeystrokeTap.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

TextExpansionEngine::TextExpansionEngine(std::shared_ptr<ClipStore> store, AppSettings settings,
                                         std::unique_ptr<KeystrokeTap> tap,
                                         std::unique_ptr<ExpansionInjector> injector,
                                         ApplicationControl& applications, EventPosting& posting,
                                         MainQueue& mainQueue, BackgroundExecutor& executor)
    : m_store(std::move(store)), m_tap(std::move(tap)), m_injector(std::move(injector)),
      m_settings(std::move(settings)), m_matcher(configFor(m_settings), {}), m_applications(applications),
      m_posting(posting), m_mainQueue(mainQueue),
      m_worker(std::make_unique<SerialQueue>(executor, "app.tulvo.expansion"))
{
    // The tap belongs to this engine, so its callbacks never outlive it.
    m_tap->onCharacter = [this](const QString& character) { handle(character); };
    m_tap->onBackspace = [this] { m_matcher.backspace(); };
    m_tap->onReset = [this] { m_matcher.reset(); };
}

TextExpansionEngine::~TextExpansionEngine()
{
    // No result is applied from here on; the store call under way finishes.
    m_lifetime.end();
    m_worker.reset();
    m_tap->stop();
}

TextExpansionConfig TextExpansionEngine::configFor(const AppSettings& settings)
{
    return TextExpansionConfig(settings.textSnippetExpansionEnabled, settings.textExpansionPrefix,
                               settings.textExpansionCaseSensitive);
}

void TextExpansionEngine::start()
{
    reloadTriggers();
    apply(m_settings);
}

void TextExpansionEngine::apply(const AppSettings& settings)
{
    m_settings = settings;
    m_matcher.update(configFor(m_settings), m_currentTriggers);

    if (m_settings.textSnippetExpansionEnabled && m_applications.isAccessibilityTrusted() &&
        m_posting.preflightPostEventAccess()) {
        if (!m_isTapRunning) m_isTapRunning = m_tap->start();
        return;
    }
    m_tap->stop();
    m_isTapRunning = false;
    m_matcher.reset();
}

void TextExpansionEngine::stop()
{
    m_tap->stop();
    m_isTapRunning = false;
    m_matcher.reset();
}

void TextExpansionEngine::reloadTriggers()
{
    // Bound here, on the main thread: the store call may outlive the engine.
    auto loaded = m_lifetime.bind([this](std::vector<TextExpansionTrigger> triggers) {
        m_currentTriggers = std::move(triggers);
        m_matcher.update(configFor(m_settings), m_currentTriggers);
    });
    m_worker->async([store = m_store, loaded, &mainQueue = m_mainQueue]() mutable {
        auto result = store->textExpansionTriggers();
        std::vector<TextExpansionTrigger> triggers =
            result ? std::move(*result) : std::vector<TextExpansionTrigger>{};
        mainQueue.async([loaded, triggers = std::move(triggers)]() mutable { loaded(std::move(triggers)); });
    });
}

bool TextExpansionEngine::isBlocked(const QString& bundleID) const
{
    return std::any_of(m_settings.blockedApps.begin(), m_settings.blockedApps.end(),
                       [&](const BlockedAppEntry& entry) { return entry.bundleID == bundleID; });
}

void TextExpansionEngine::handle(const QString& character)
{
    // Excluded applications never expand, whichever way the capture filter is set.
    if (const auto front = m_applications.frontmostApplication(); front && front->bundleID) {
        if (isBlocked(*front->bundleID)) {
            m_matcher.reset();
            return;
        }
    }
    const std::optional<TextExpansionMatch> match = m_matcher.feed(character);
    if (!match) return;
    // Whatever is typed next starts a new abbreviation.
    m_matcher.reset();
    expand(*match);
}

void TextExpansionEngine::expand(const TextExpansionMatch& match)
{
    auto fetched = m_lifetime.bind([this, match](const ClipItem& clip,
                                                const std::vector<Representation>& representations) {
        m_injector->expand(match.deleteCount, clip, representations, m_settings.textExpansionDirectTextLimit);
    });
    m_worker->async([store = m_store, fetched, match, &mainQueue = m_mainQueue]() mutable {
        auto item = store->item(match.clipID);
        if (!item || !*item) return;
        if (!(*item)->isSnippet || !(*item)->snippetExpansionEnabled) return;
        // Without the content there is nothing to insert, so the typed abbreviation stays.
        auto representations = store->representations(match.clipID);
        if (!representations) return;
        mainQueue.async(
            [fetched, clip = std::move(**item), representations = std::move(*representations)]() mutable {
                fetched(clip, representations);
            });
    });
}

} // namespace tulvo
