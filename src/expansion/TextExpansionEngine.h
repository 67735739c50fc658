#pragma once

// Expands snippet abbreviations as the user types them in any application. It keeps the keystroke
// tap running while expansion is on and permitted, feeds every typed character to the matcher
// (except in the applications of the application filter), loads the abbreviations from the clip
// store and, on a match, fetches the snippet and has the injector replace what was typed.
//
// All state lives on the main thread. Store calls run on a serial queue of the background executor,
// one after another, and their results come back through the main queue. Store failures drop that
// reload or expansion silently.
//
// From a match until the expansion is done the user's keys are held (see
// EventPosting::holdUserKeys); an abbreviation typed meanwhile is not expanded. The hold begins a
// moment after the key that completed the abbreviation, and keys typed in that moment reach the
// application behind it: the hold's marker tells which (EventPosting::postHoldMarker). They are
// deleted with the abbreviation and typed again after the snippet, so they keep their place; when
// one of them cannot be typed again (a backspace, an arrow key, Return) or the marker does not come,
// the abbreviation stays as typed.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/TextExpansion.h"
#include "platform/SyntheticEvents.h"
#include "settings/AppSettings.h"
#include "settings/BlockedAppEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ApplicationControl;
class BackgroundExecutor;
class ClipStore;
class EventPosting;
class ExpansionInjector;
class KeystrokeTap;
class MainQueue;
class SerialQueue;

class TextExpansionEngine {
public:
    // How long an expansion waits for its hold's marker to come round; the keyboard is held
    // meanwhile, so this stays well inside the longest hold.
    static constexpr double kMaxMarkerWait = 1.0;

    // `posting` answers whether events may be posted; the tap and the injector are the engine's.
    // `mainQueue` and `executor` must outlive the engine.
    TextExpansionEngine(std::shared_ptr<ClipStore> store, AppSettings settings,
                        std::unique_ptr<KeystrokeTap> tap, std::unique_ptr<ExpansionInjector> injector,
                        ApplicationControl& applications, EventPosting& posting, MainQueue& mainQueue,
                        BackgroundExecutor& executor);
    ~TextExpansionEngine();
    TextExpansionEngine(const TextExpansionEngine&) = delete;
    TextExpansionEngine& operator=(const TextExpansionEngine&) = delete;

    // Loads the abbreviations and applies the settings given at construction.
    void start();
    // Takes new settings; empties the typed text and starts or stops the tap as they say.
    void apply(const AppSettings& settings);
    // The applications of the clipboard's application filter: typing in them never expands,
    // whichever way the filter is set. None until given.
    void setExcludedApplications(std::vector<BlockedAppEntry> applications);
    // Loads the abbreviations again (after snippets changed).
    void reloadTriggers();
    // Stops the tap for good (at termination) and forgets the typed text.
    void stop();

    bool isTapRunning() const { return m_isTapRunning; }
    const std::vector<TextExpansionTrigger>& currentTriggers() const { return m_currentTriggers; }
    const AppSettings& settings() const { return m_settings; }
    // The typed text the matcher holds now.
    QString bufferedText() const { return m_matcher.bufferedText(); }

private:
    static TextExpansionConfig configFor(const AppSettings& settings);
    void handle(const QString& character);
    bool isBlocked(const QString& bundleID) const;
    void expand(const TextExpansionMatch& match);

    using Snippet = std::pair<ClipItem, std::vector<Representation>>;
    // One match from the hold to the injection: its snippet once fetched, and the user's key
    // presses after it up to the hold's marker.
    struct Pending {
        TextExpansionMatch match;
        std::uint64_t generation = 0;
        bool marked = false;
        bool markerSeen = false;
        bool fetched = false;
        std::optional<Snippet> snippet;
        std::vector<ObservedEvent> keysAfter;
    };
    void keyDown(const ObservedEvent& event);
    // Expands once the snippet is in and the marker has come round (or none was posted).
    void proceed();
    // Ends the pending match: expands it when `snippet` is set, and gives the keys back.
    void finishPending(std::optional<Snippet> snippet, int extraDeletes, const QString& retype);
    // The text the keys that reached the application before the hold typed; none when one of them
    // cannot be typed again.
    static std::optional<QString> retypeText(const std::vector<ObservedEvent>& keys);

    std::shared_ptr<ClipStore> m_store;
    std::unique_ptr<KeystrokeTap> m_tap;
    std::unique_ptr<ExpansionInjector> m_injector;
    AppSettings m_settings;
    std::vector<BlockedAppEntry> m_excludedApplications;
    TextExpansionMatcher m_matcher;
    bool m_isTapRunning = false;
    // Matches whose snippet is being fetched, each holding the user's keys meanwhile.
    int m_fetching = 0;
    std::vector<TextExpansionTrigger> m_currentTriggers;
    std::optional<Pending> m_pending;
    std::uint64_t m_pendingGeneration = 0;

    ApplicationControl& m_applications;
    EventPosting& m_posting;
    MainQueue& m_mainQueue;
    std::unique_ptr<SerialQueue> m_worker;
    // Results that arrive after the engine is gone are dropped.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
