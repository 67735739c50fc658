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
    : store_(std::move(store)), tap_(std::move(tap)), injector_(std::move(injector)),
      settings_(std::move(settings)), matcher_(configFor(settings_), {}), applications_(applications),
      posting_(posting), mainQueue_(mainQueue),
      worker_(std::make_unique<SerialQueue>(executor, "app.tulvo.expansion"))
{
    // The tap belongs to this engine, so its callbacks never outlive it.
    tap_->onCharacter = [this](const QString& character) { handle(character); };
    tap_->onBackspace = [this] { matcher_.backspace(); };
    tap_->onReset = [this] { matcher_.reset(); };
}

TextExpansionEngine::~TextExpansionEngine()
{
    // No result is applied from here on; the store call under way finishes.
    lifetime_.end();
    worker_.reset();
    tap_->stop();
}

TextExpansionConfig TextExpansionEngine::configFor(const AppSettings& settings)
{
    return TextExpansionConfig(settings.textSnippetExpansionEnabled, settings.textExpansionPrefix,
                               settings.textExpansionCaseSensitive);
}

void TextExpansionEngine::start()
{
    reloadTriggers();
    apply(settings_);
}

void TextExpansionEngine::apply(const AppSettings& settings)
{
    settings_ = settings;
    matcher_.update(configFor(settings_), currentTriggers_);

    if (settings_.textSnippetExpansionEnabled && applications_.isAccessibilityTrusted() &&
        posting_.preflightPostEventAccess()) {
        if (!isTapRunning_) isTapRunning_ = tap_->start();
        return;
    }
    tap_->stop();
    isTapRunning_ = false;
    matcher_.reset();
}

void TextExpansionEngine::stop()
{
    tap_->stop();
    isTapRunning_ = false;
    matcher_.reset();
}

void TextExpansionEngine::reloadTriggers()
{
    // Bound here, on the main thread: the store call may outlive the engine.
    auto loaded = lifetime_.bind([this](std::vector<TextExpansionTrigger> triggers) {
        currentTriggers_ = std::move(triggers);
        matcher_.update(configFor(settings_), currentTriggers_);
    });
    worker_->async([store = store_, loaded, &mainQueue = mainQueue_]() mutable {
        auto result = store->textExpansionTriggers();
        std::vector<TextExpansionTrigger> triggers =
            result ? std::move(*result) : std::vector<TextExpansionTrigger>{};
        mainQueue.async([loaded, triggers = std::move(triggers)]() mutable { loaded(std::move(triggers)); });
    });
}

bool TextExpansionEngine::isBlocked(const QString& bundleID) const
{
    return std::any_of(settings_.blockedApps.begin(), settings_.blockedApps.end(),
                       [&](const BlockedAppEntry& entry) { return entry.bundleID == bundleID; });
}

void TextExpansionEngine::handle(const QString& character)
{
    // Excluded applications never expand, whichever way the capture filter is set.
    if (const auto front = applications_.frontmostApplication(); front && front->bundleID) {
        if (isBlocked(*front->bundleID)) {
            matcher_.reset();
            return;
        }
    }
    const std::optional<TextExpansionMatch> match = matcher_.feed(character);
    if (!match) return;
    // Whatever is typed next starts a new abbreviation.
    matcher_.reset();
    expand(*match);
}

void TextExpansionEngine::expand(const TextExpansionMatch& match)
{
    auto fetched = lifetime_.bind([this, match](const ClipItem& clip,
                                                const std::vector<Representation>& representations) {
        injector_->expand(match.deleteCount, clip, representations, settings_.textExpansionDirectTextLimit);
    });
    worker_->async([store = store_, fetched, match, &mainQueue = mainQueue_]() mutable {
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
