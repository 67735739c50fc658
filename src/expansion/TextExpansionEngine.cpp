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
    m_tap->onKeyDown = [this](const ObservedEvent& event) { keyDown(event); };
}

TextExpansionEngine::~TextExpansionEngine()
{
    // No result is applied from here on; the store call under way finishes. The user's keys held
    // for the expansions it was fetching go out.
    m_lifetime.end();
    m_worker.reset();
    m_tap->stop();
    for (; m_fetching > 0; --m_fetching)
        m_posting.releaseUserKeys();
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

void TextExpansionEngine::setExcludedApplications(std::vector<BlockedAppEntry> applications)
{
    m_excludedApplications = std::move(applications);
}

bool TextExpansionEngine::isBlocked(const QString& bundleID) const
{
    return std::any_of(m_excludedApplications.begin(), m_excludedApplications.end(),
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
    // Keys typed during an expansion are held and reach the application only after it: an
    // abbreviation among them is not there yet to be replaced, so it stays as typed.
    if (m_fetching > 0 || m_posting.isHoldingUserKeys()) return;
    expand(*match);
}

void TextExpansionEngine::expand(const TextExpansionMatch& match)
{
    // From the match on, what the user types goes into the application after the expansion: held
    // while the snippet is fetched, then by the injector until its content is in.
    m_posting.holdUserKeys();
    ++m_fetching;
    const std::uint64_t generation = ++m_pendingGeneration;
    // Assigned, not emplaced: clang judges the nested type not default-constructible here.
    m_pending = Pending{};
    m_pending->match = match;
    m_pending->generation = generation;
    m_pending->marked = m_posting.postHoldMarker();
    if (m_pending->marked) {
        // Without the marker the keys that slipped in before the hold cannot be told: nothing is
        // deleted then.
        m_mainQueue.after(kMaxMarkerWait, m_lifetime, [this, generation] {
            if (m_pending && m_pending->generation == generation && !m_pending->markerSeen)
                finishPending(std::nullopt, 0, {});
        });
    }
    auto fetched = m_lifetime.bind([this, generation](const std::optional<Snippet>& snippet) {
        if (!m_pending || m_pending->generation != generation) return;
        m_pending->fetched = true;
        m_pending->snippet = snippet;
        proceed();
    });
    m_worker->async([store = m_store, fetched, match, &mainQueue = m_mainQueue]() mutable {
        const auto answer = [&](std::optional<Snippet> snippet) {
            mainQueue.async([fetched, snippet = std::move(snippet)]() mutable { fetched(snippet); });
        };
        auto item = store->item(match.clipID);
        if (!item || !*item || !(*item)->isSnippet || !(*item)->snippetExpansionEnabled) return answer({});
        // Without the content there is nothing to insert, so the typed abbreviation stays.
        auto representations = store->representations(match.clipID);
        if (!representations) return answer({});
        answer(Snippet{std::move(**item), std::move(*representations)});
    });
}

void TextExpansionEngine::keyDown(const ObservedEvent& event)
{
    if (!m_pending || !m_pending->marked || m_pending->markerSeen) return;
    if (event.userData == EventTags::holdMarker) {
        m_pending->markerSeen = true;
        proceed();
        return;
    }
    if (!EventTags::isOwn(event.userData)) m_pending->keysAfter.push_back(event);
}

void TextExpansionEngine::proceed()
{
    if (!m_pending || !m_pending->fetched || (m_pending->marked && !m_pending->markerSeen)) return;
    if (!m_pending->snippet || !m_pending->marked) {
        finishPending(m_pending->snippet, 0, {});
        return;
    }
    // The hold received the last of the keys typed since the match; the ones before reached the
    // application after the abbreviation.
    const std::optional<int> held = m_posting.keysHeldBeforeMarker();
    const std::vector<ObservedEvent>& after = m_pending->keysAfter;
    if (!held) {
        finishPending(std::nullopt, 0, {});
        return;
    }
    const auto slipped = std::max<std::ptrdiff_t>(std::ptrdiff_t(after.size()) - *held, 0);
    const std::optional<QString> retype =
        retypeText(std::vector<ObservedEvent>(after.begin(), after.begin() + slipped));
    if (!retype) {
        finishPending(std::nullopt, 0, {});
        return;
    }
    finishPending(m_pending->snippet, int(slipped), *retype);
}

void TextExpansionEngine::finishPending(std::optional<Snippet> snippet, int extraDeletes,
                                        const QString& retype)
{
    const std::optional<Pending> pending = std::move(m_pending);
    m_pending.reset();
    if (snippet && pending)
        m_injector->expand(pending->match.deleteCount + extraDeletes, snippet->first, snippet->second,
                           m_settings.textExpansionDirectTextLimit, retype);
    --m_fetching;
    m_posting.releaseUserKeys();
}

std::optional<QString> TextExpansionEngine::retypeText(const std::vector<ObservedEvent>& keys)
{
    QString text;
    for (const ObservedEvent& key : keys) {
        const KeystrokeTap::Report report = KeystrokeTap::classify(key, {});
        if (report.kind == KeystrokeTap::Report::Kind::character)
            text += report.character;
        else if (key.keyCode == KeyCodes::space && report.kind == KeystrokeTap::Report::Kind::reset &&
                 (key.flags & (KeyFlags::command | KeyFlags::control | KeyFlags::option)) == 0)
            text += u' ';
        else
            return std::nullopt;
    }
    return text;
}

} // namespace tulvo
