#pragma once

// In-memory doubles of the keyboard and application services: an event poster that records what
// it is asked to post, and a set of running applications whose front, active and focus states the
// test sets (or lets an activation change, at once or after a delay on a clock).

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "platform/SyntheticEvents.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

// One event handed to the poster, with where it entered the stream.
struct PostedKeyEvent {
    KeyEvent event;
    EventTapLocation location = EventTapLocation::annotatedSession;

    bool operator==(const PostedKeyEvent&) const = default;
};

// One key press as the application in front receives it: posted by the program, or typed by the
// user.
struct ArrivedKey {
    bool fromUser = false;
    KeyEvent event;

    bool operator==(const ArrivedKey&) const = default;
};

class FakeEventPosting final : public EventPosting {
public:
    bool preflightPostEventAccess() override;
    void requestPostEventAccess() override;
    void post(const KeyEvent& event, EventTapLocation location) override;
    bool inputSourceIsInputMethod() override;
    bool holdUserKeys() override;
    void releaseUserKeys() override;
    bool isHoldingUserKeys() override { return m_holds > 0; }
    bool postHoldMarker() override;
    std::optional<int> keysHeldBeforeMarker() override;
    std::uint64_t modifiersHeldDown() override { return m_heldModifiers; }

    // The user types a key: it arrives in front at once, or when the last hold ends.
    void typeAsUser(const KeyEvent& event);
    // What the application in front received, posted key downs and the user's keys, in order.
    const std::vector<ArrivedKey>& arrived() const { return m_arrived; }
    // Holds not yet released.
    int holds() const { return m_holds; }
    // Whether a hold succeeds (default true); a refused one still counts until it is released.
    void setHoldSucceeds(bool succeeds) { m_holdSucceeds = succeeds; }
    void setModifiersHeldDown(std::uint64_t flags) { m_heldModifiers = flags; }
    // Whether holds can be marked (default false: postHoldMarker() refuses). The test delivers the
    // marker's key-down to the watcher itself and says how many of the user's keys the hold had
    // received before it (none known until set).
    void setMarksHolds(bool marks) { m_marksHolds = marks; }
    void setKeysHeldBeforeMarker(std::optional<int> count) { m_heldBeforeMarker = count; }
    int markersPosted() const { return m_markersPosted; }

    // Whether posting is permitted (default true).
    void setPostEventAccess(bool granted);
    // When set, a request for access grants it (as a user who accepts the prompt at once).
    void setRequestGrantsAccess(bool grants);
    void setInputMethod(bool isInputMethod);
    // Called for every posted event, after it has been recorded (to look at other fakes then).
    void setOnPost(std::function<void(const PostedKeyEvent&)> onPost);

    const std::vector<PostedKeyEvent>& posted() const { return m_posted; }
    void clearPosted() { m_posted.clear(); }
    int accessRequests() const { return m_accessRequests; }
    int preflights() const { return m_preflights; }

private:
    bool m_granted = true;
    bool m_requestGrants = false;
    bool m_inputMethod = false;
    int m_accessRequests = 0;
    int m_preflights = 0;
    std::vector<PostedKeyEvent> m_posted;
    std::function<void(const PostedKeyEvent&)> m_onPost;
    int m_holds = 0;
    bool m_holdSucceeds = true;
    std::uint64_t m_heldModifiers = 0;
    bool m_marksHolds = false;
    int m_markersPosted = 0;
    std::optional<int> m_heldBeforeMarker;
    std::vector<ArrivedKey> m_arrived;
    std::vector<KeyEvent> m_heldKeys;
};

// Running applications keyed by process identifier. Main thread (test thread) only.
//
// By default activate() takes effect at once: the application becomes frontmost, active and
// focused, and every other application inactive. setActivationDelay makes it take effect that many
// seconds later on the given clock (a ManualClock in tests), and setActivationEffect(false) makes
// activation do nothing but log.
class FakeApplicationControl final : public ApplicationControl {
public:
    FakeApplicationControl();
    ~FakeApplicationControl() override;

    std::optional<RunningApplication> frontmostApplication() override;
    // The added applications that are not terminated, by process identifier.
    std::vector<RunningApplication> runningApplications() override;
    // The name of an added application with this bundle identifier.
    std::optional<QString> appName(const QString& bundleID) override;
    bool isTerminated(const RunningApplication& app) override;
    bool isActive(const RunningApplication& app) override;
    void activate(const RunningApplication& app) override;
    bool isAccessibilityTrusted() override;
    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::int32_t ownProcessID() override;

    // Adds (or replaces) a running application; it is neither frontmost nor active.
    void addApplication(const RunningApplication& app);
    // The frontmost application by process identifier (none: no application in front). The
    // application need not have been added.
    void setFrontmost(std::optional<std::int32_t> pid);
    void setActive(std::int32_t pid, bool active);
    void setTerminated(std::int32_t pid, bool terminated);
    // Frontmost, active (others inactive) and focused at once.
    void bringToFront(std::int32_t pid);
    void setFocusedProcessID(std::optional<std::int32_t> pid);
    void setAccessibilityTrusted(bool trusted);
    void setOwnProcessID(std::int32_t pid);

    // Activation takes effect `seconds` later on `clock` (which must outlive the pending work or
    // never be advanced after this fake is gone). Zero or less: at once.
    void setActivationDelay(const Clock& clock, double seconds);
    // Whether an activation changes anything at all (default true).
    void setActivationEffect(bool effective);
    // Whether an effective activation also makes the application report itself active (default
    // true); false leaves it frontmost but inactive.
    void setActivationMakesActive(bool makesActive);

    // Process identifiers of every activate() call, in order.
    const std::vector<std::int32_t>& activations() const { return m_activations; }
    int frontmostQueries() const { return m_frontmostQueries; }
    int focusQueries() const { return m_focusQueries; }

private:
    void applyActivation(std::int32_t pid);

    std::map<std::int32_t, RunningApplication> m_apps;
    std::optional<std::int32_t> m_frontmost;
    std::set<std::int32_t> m_active;
    std::set<std::int32_t> m_terminated;
    std::optional<std::int32_t> m_focused;
    bool m_trusted = true;
    std::int32_t m_ownPid = 4242;
    const Clock* m_delayClock = nullptr;
    double m_delaySeconds = 0;
    bool m_activationEffective = true;
    bool m_activationMakesActive = true;
    std::vector<std::int32_t> m_activations;
    int m_frontmostQueries = 0;
    int m_focusQueries = 0;
    // Pending delayed activations do nothing once this is gone.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
