#include "shared/expansion/TextExpansionEngine.h"

#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "pasteboard/SerialQueue.h"
#include "shared/expansion/ExpansionInjector.h"
#include "shared/expansion/KeystrokeTap.h"
#include "shared/system/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

TextExpansionEngine::TextExpansionEngine(std::shared_ptr<ClipStore> store, AppSettings settings,
                                         std::unique_ptr<KeystrokeTap> tap,
                                         std::unique_ptr<ExpansionInjector> injector,
                                         ApplicationControl& applications, EventPosting& posting,
                                         MainQueue& mainQueue, BackgroundRunner runInBackground)
    : store_(std::move(store)), tap_(std::move(tap)), injector_(std::move(injector)),
      settings_(std::move(settings)), matcher_(configFor(settings_), {}), applications_(applications),
      posting_(posting), mainQueue_(mainQueue), runInBackground_(std::move(runInBackground)),
      self_(std::make_shared<TextExpansionEngine*>(this))
{
    if (!runInBackground_) worker_ = std::make_unique<SerialQueue>("app.tulvo.expansion");

    // The tap belongs to this engine, so its callbacks never outlive it.
    tap_->onCharacter = [this](const QString& character) { handle(character); };
    tap_->onBackspace = [this] { matcher_.backspace(); };
    tap_->onReset = [this] { matcher_.reset(); };
}

TextExpansionEngine::~TextExpansionEngine()
{
    self_.reset();
    worker_.reset();
    tap_->stop();
}

TextExpansionConfig TextExpansionEngine::configFor(const AppSettings& settings)
{
    return TextExpansionConfig(settings.textSnippetExpansionEnabled, settings.textExpansionPrefix,
                               settings.textExpansionCaseSensitive);
}

void TextExpansionEngine::inBackground(std::function<void()> work)
{
    if (runInBackground_)
        runInBackground_(std::move(work));
    else
        worker_->async(std::move(work));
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
    std::weak_ptr<TextExpansionEngine*> weak = self_;
    inBackground([store = store_, weak, &mainQueue = mainQueue_] {
        auto loaded = store->textExpansionTriggers();
        std::vector<TextExpansionTrigger> triggers =
            loaded ? std::move(*loaded) : std::vector<TextExpansionTrigger>{};
        mainQueue.async([weak, triggers = std::move(triggers)]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            TextExpansionEngine& engine = **self;
            engine.currentTriggers_ = std::move(triggers);
            engine.matcher_.update(configFor(engine.settings_), engine.currentTriggers_);
        });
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
    std::weak_ptr<TextExpansionEngine*> weak = self_;
    inBackground([store = store_, weak, match, &mainQueue = mainQueue_] {
        auto item = store->item(match.clipID);
        if (!item || !*item) return;
        if (!(*item)->isSnippet || !(*item)->snippetExpansionEnabled) return;
        // Without the content there is nothing to insert, so the typed abbreviation stays.
        auto representations = store->representations(match.clipID);
        if (!representations) return;
        mainQueue.async(
            [weak, match, clip = std::move(**item), representations = std::move(*representations)] {
                const auto self = weak.lock();
                if (!self) return;
                TextExpansionEngine& engine = **self;
                engine.injector_->expand(match.deleteCount, clip, representations,
                                         engine.settings_.textExpansionDirectTextLimit);
            });
    });
}

} // namespace tulvo
