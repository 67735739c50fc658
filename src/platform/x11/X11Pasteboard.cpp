#include "platform/x11/X11Pasteboard.h"

#include "core/ProcessStart.h"
#include "core/UTI.h"
#include "platform/x11/MimeTypeTable.h"
#include "platform/x11/XcbSupport.h"

#include <QHash>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>

#include <xcb/res.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace tulvo {

// Why a copy's content could not be kept, one debug line per copy, never its content
// ("tulvo.clipboard.debug=true" in QT_LOGGING_RULES shows them).
Q_LOGGING_CATEGORY(x11PasteboardLog, "tulvo.clipboard", QtInfoMsg)

namespace x11_pasteboard_detail {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// How long a write of ours waits for the server's notice of our ownership, and for its server time.
constexpr auto kOwnRequestTimeout = 1000ms;
// How long the event thread holds requests back while a write of ours publishes its change count.
constexpr auto kPublishWait = 2000ms;
// A large transfer whose reader stopped taking chunks is given up after this long.
constexpr auto kTransferIdleLimit = 30s;
// How many recent copies keep their origin and the content read when they arrived: enough for a
// reader that is a few copies behind.
constexpr std::size_t kCopiesKept = 48;
// While a read on the event thread waits for the owner, it looks for events at least this often:
// another thread waiting for a reply may have taken them off the connection already.
constexpr auto kReadPumpSlice = 5ms;
// What the first look at an answer takes: a typical text or list of types comes whole with it.
constexpr qsizetype kFirstLookBytes = 64 * 1024;
// Room for the request header when data goes into one ChangeProperty.
constexpr qsizetype kRequestHeaderAllowance = 64;

struct ServedTarget {
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
    // Set while the data is still being made: requests for it wait until it is.
    std::shared_ptr<PromisedData> promised;
    // The promised data could not be made: requests for it are refused.
    bool unavailable = false;
};

// The content of one write of ours, as it is served to readers.
struct ServedContent {
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    int changeCount = 0;
    std::vector<ServedTarget> targets;
};

// A request for data of ours that is still being made, answered once it is.
struct AwaitedRequest {
    xcb_selection_request_event_t request{};
    xcb_atom_t property = XCB_ATOM_NONE;
    int changeCount = 0;
};

// A transfer of large data in chunks (INCR) to one reader.
struct OutgoingTransfer {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
    qsizetype offset = 0;
    SteadyClock::time_point lastActivity;
};

// What the event thread hands to the reader waiting for an answer.
struct ReadEvent {
    enum class Kind { selectionNotify, newValue };
    Kind kind = Kind::selectionNotify;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

// Why one target gave no data.
enum class ReadFailure {
    unavailable, // refused, not answered in time, or the transfer broke off
    tooLarge,    // more than the target or what is left of the copy may take
    aborted,     // a new owner change came: the content being read has left the clipboard
};

// Whether this thread is the event thread of a clipboard.
thread_local bool t_onEventThread = false;

// The owner change of one copy by another client: who took the clipboard, when, and the last
// request of ours the display had handled then.
struct CopyNotice {
    xcb_window_t owner = XCB_WINDOW_NONE;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    uint32_t sequence = 0;

    static CopyNotice of(const xcb_generic_event_t& event)
    {
        const auto& notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        return {notice.owner, notice.selection_timestamp, event.full_sequence};
    }
    bool operator==(const CopyNotice&) const = default;
};

// One read of the clipboard, for one owner change.
struct ReadContext {
    quint64 generation = 0;
    // When that owner took the clipboard; requests name it, so an owner that took it later refuses.
    xcb_timestamp_t ownerTime = XCB_CURRENT_TIME;
};

// The subscribers to change (or served-read) notifications. Called on the event thread; a
// subscriber removed from another thread is waited for when it is being called, so nothing reaches
// it once removal returns, while one that removes itself from inside its call returns at once.
template <typename... Args> class Observers {
public:
    quint64 add(std::function<void(Args...)> onChange)
    {
        std::lock_guard guard(m_mutex);
        const quint64 id = m_nextID++;
        m_observers.emplace(id, std::make_shared<const std::function<void(Args...)>>(std::move(onChange)));
        return id;
    }

    bool empty() const
    {
        std::lock_guard guard(m_mutex);
        return m_observers.empty();
    }

    void remove(quint64 id)
    {
        std::unique_lock lock(m_mutex);
        m_observers.erase(id);
        if (m_callingThread != std::this_thread::get_id()) m_idle.wait(lock, [&] { return m_calling != id; });
    }

    void notifyAll(Args... args)
    {
        std::unique_lock lock(m_mutex);
        std::vector<quint64> ids;
        ids.reserve(m_observers.size());
        for (const auto& [id, observer] : m_observers)
            ids.push_back(id);
        for (const quint64 id : ids) {
            const auto found = m_observers.find(id);
            if (found == m_observers.end()) continue;
            const auto observer = found->second;
            m_calling = id;
            m_callingThread = std::this_thread::get_id();
            lock.unlock();
            (*observer)(args...);
            lock.lock();
            m_calling = 0;
            m_callingThread = {};
            m_idle.notify_all();
        }
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::map<quint64, std::shared_ptr<const std::function<void(Args...)>>> m_observers;
    quint64 m_nextID = 1;
    quint64 m_calling = 0;
    std::thread::id m_callingThread;
};

// Where a write of ours stands with the event thread: the write waits until the event thread has
// seen the server's notice of our ownership (so every earlier owner change is already counted),
// and the event thread waits until the write has published its change count.
enum class Handshake { idle, awaitingOwnNotice, noticed };

// Events go out as 32-byte blocks, longer than some event structures.
union EventBuffer {
    char bytes[32];
    xcb_selection_notify_event_t selectionNotify;
    xcb_client_message_event_t clientMessage;
};

// Everything behind X11Pasteboard: the connection, the event thread, reading and serving.
struct Engine {
    using Item = GeneralPasteboard::Item;

    struct Atoms {
        xcb_atom_t clipboard = XCB_ATOM_NONE;
        xcb_atom_t targets = XCB_ATOM_NONE;
        xcb_atom_t timestamp = XCB_ATOM_NONE;
        xcb_atom_t incr = XCB_ATOM_NONE;
        xcb_atom_t readProperty = XCB_ATOM_NONE;
        xcb_atom_t stampProperty = XCB_ATOM_NONE;
        xcb_atom_t wakeUp = XCB_ATOM_NONE;
        xcb_atom_t activeWindow = XCB_ATOM_NONE;
    };

    xcb_support::Connection connection;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    uint32_t resourceBase = 0;
    uint32_t resourceMask = 0;
    uint8_t xfixesFirstEvent = 0;
    bool hasResourceExtension = false;
    qsizetype maxChunk = 0;
    Atoms atoms;
    X11PasteboardLimits limits;

    std::thread eventThread;
    // Events taken off the connection that the event loop handles next: those that came in while
    // the clipboard was first looked at, before the event thread ran, and the owner change (or the
    // stop) that ended a read of the event thread's own.
    std::deque<xcb_support::Owned<xcb_generic_event_t>> pendingEvents;
    // Event thread only: a read of its own was ended by an event in pendingEvents (the stop, an
    // owner that went, a write of ours).
    bool readInterrupted = false;
    // Event thread only: during a read of its own, another client took the clipboard (the event
    // waits in pendingEvents). The read still takes the answers to what it had asked, until
    // `replacedGraceEnd`, but asks nothing more: a new request would reach the new owner.
    bool ownerReplaced = false;
    SteadyClock::time_point replacedGraceEnd;
    // The last request of ours the display had handled when the new owner took the clipboard: a
    // request sent after it reached the new owner, whose answer is not the content being read.
    uint32_t replacedAfterRequest = 0;
    // Event thread only: the read could not finish before the next copy replaced its content.
    bool readCutShort = false;
    // Event thread only: why the read in flight ended without the copy's content, for the log.
    const char* lossReason = nullptr;
    std::atomic<bool> stopping{false};
    std::atomic<bool> broken{false};

    std::mutex countMutex;
    std::atomic<int> changeCount{0};
    // The count of the copy found on the clipboard at opening; 0 when none was counted.
    std::atomic<int> foundAtOpening{0};
    // The look at the copy found at opening is the event thread's first work, so that opening
    // never waits for that copy's owner; the count is read only once it is done.
    std::mutex openingMutex;
    std::condition_variable openingChanged;
    bool openingLooked = false;
    // Moves on every owner change, ours included, and on an owner's exit: a read is reused only
    // within one generation.
    std::atomic<quint64> generation{1};
    // When the current owner took the clipboard; stored before the generation moves.
    std::atomic<xcb_timestamp_t> ownerTime{XCB_CURRENT_TIME};

    mutable std::mutex originMutex;
    std::deque<std::pair<int, CopyOrigin>> origins;

    std::shared_ptr<Observers<>> observers = std::make_shared<Observers<>>();
    std::shared_ptr<Observers<int>> servedReads = std::make_shared<Observers<int>>();
    int notifiedCount = 0; // event thread only

    std::mutex atomMutex;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;

    using Items = std::shared_ptr<const std::vector<Item>>;
    struct Snapshot {
        quint64 generation = 0;
        Items items;
    };
    std::mutex readMutex; // one read at a time
    std::optional<Snapshot> snapshot;

    // The window of the one transfer in flight; events for any other window of ours are left over
    // from transfers that ended and are dropped. The generation moves under this lock too, so a
    // reader that finds its generation current here has the transfer to itself.
    std::mutex readEventsMutex;
    std::condition_variable readEventsChanged;
    xcb_window_t readWindow = XCB_WINDOW_NONE;
    std::deque<ReadEvent> readEvents;
    // The requests the event thread sent the moment another client took the clipboard (while
    // someone watches it): its types, so that the owner is asked before any reader has woken up
    // and before the next copy can replace it. Nothing else is asked before the types are known: a
    // password manager's copy is never asked for its data. A copy that comes while the event thread
    // still reads the one before is asked for its types as soon as its owner change is taken off the
    // connection, and once they are known for what its read asks first (see askPendingCopyOnward()).
    // Each request has a window of its own; the owner's answer waits here until the read of that
    // generation takes the transfer over.
    struct AskedAtOnce {
        // 0 while the copy's owner change waits for the event loop; then that change's generation.
        quint64 generation = 0;
        CopyNotice copy;
        xcb_atom_t target = XCB_ATOM_NONE;
        xcb_window_t window = XCB_WINDOW_NONE;
        // The property the owner answered with (none: refused), once it answered.
        std::optional<xcb_atom_t> answer;
        uint32_t request = 0; // the request's sequence number
        // A waiting copy's request for types whose answer was looked at for what to ask next.
        bool followedUp = false;
    };
    std::vector<AskedAtOnce> askedAtOnce;
    // The windows of transfers that ended before the owner answered. The owner may still write its
    // answer into one, and a window that is gone would earn it an error, which quits many owners
    // (xclip does) and takes their copy with them. Each goes once its answer came, or once the
    // owner had the time a request may take.
    struct RetiredWindow {
        xcb_window_t window = XCB_WINDOW_NONE;
        SteadyClock::time_point until;
    };
    std::vector<RetiredWindow> retiredWindows;

    // The content of each recent copy by another client, read by the event thread the moment the
    // copy arrived (while someone watches the clipboard), so that it stays readable after the next
    // copy replaced it. Oldest first; only the newest may still be in flight. A read that the next
    // owner change cut short is dropped: that content is gone.
    struct KeptRead {
        quint64 generation = 0;
        int changeCount = 0; // 0 until the count has moved
        bool done = false;
        Items items;
        qsizetype bytes = 0;
    };
    std::mutex keptMutex;
    std::condition_variable keptChanged;
    std::deque<KeptRead> kept;
    qsizetype keptBytes = 0;

    std::mutex stampMutex;
    std::condition_variable stampChanged;
    bool awaitingStamp = false;
    std::optional<xcb_timestamp_t> stamp;

    std::mutex writeMutex; // one write at a time
    std::mutex serveMutex;
    std::condition_variable serveChanged;
    // Its targets' promised data is filled in, under serveMutex, once made.
    std::shared_ptr<ServedContent> content;
    std::vector<AwaitedRequest> awaitedRequests;
    // Promised data that readers asked for, told so outside serveMutex (see askPromises()).
    std::vector<std::shared_ptr<PromisedData>> promisesAsked;
    // Promised data is made on threads that may outlive the clipboard: they reach it through this,
    // which the stop empties.
    struct Reach {
        explicit Reach(Engine* engine) : engine(engine) {}
        std::mutex mutex;
        Engine* engine;
    };
    std::shared_ptr<Reach> reach = std::make_shared<Reach>(this);
    bool holdingRequests = false;
    std::vector<xcb_selection_request_event_t> heldRequests;
    Handshake handshake = Handshake::idle;
    xcb_timestamp_t handshakeTime = XCB_CURRENT_TIME;
    std::vector<OutgoingTransfer> transfers;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { stop(); }

    // Starts the event thread, which first looks at the copy found on the clipboard (see
    // countCopyMadeSince()).
    void start(double copiesSince, std::chrono::milliseconds openingLookTimeout)
    {
        eventThread = std::thread([this, copiesSince, openingLookTimeout] {
            t_onEventThread = true;
            countCopyMadeSince(copiesSince, openingLookTimeout);
            {
                std::lock_guard guard(openingMutex);
                openingLooked = true;
            }
            openingChanged.notify_all();
            notifyIfMoved();
            run();
        });
    }

    void waitForOpeningLook()
    {
        std::unique_lock lock(openingMutex);
        openingChanged.wait(lock, [&] { return openingLooked; });
    }

    void stop()
    {
        {
            std::lock_guard guard(reach->mutex);
            reach->engine = nullptr;
        }
        if (!connection) return;
        stopping = true;
        if (eventThread.joinable()) {
            wakeEventThread();
            eventThread.join();
        }
        xcb_destroy_window(conn, window);
        xcb_flush(conn);
        connection.reset();
        conn = nullptr;
    }

    // ---- event thread

    void run()
    {
        while (true) {
            xcb_support::Owned<xcb_generic_event_t> event;
            if (!pendingEvents.empty()) {
                event = std::move(pendingEvents.front());
                pendingEvents.pop_front();
            } else {
                event.reset(xcb_wait_for_event(conn));
            }
            if (!event) {
                markBroken();
                return;
            }
            if (!handle(*event)) return;
        }
    }

    // False when the thread is to end.
    bool handle(xcb_generic_event_t& event)
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const std::optional<quint64> kept =
                onOwnerChange(reinterpret_cast<xcb_xfixes_selection_notify_event_t&>(event));
            notifyIfMoved();
            if (kept) keepCopy(*kept);
            return true;
        }
        switch (type) {
        case XCB_CLIENT_MESSAGE:
            if (stopping && reinterpret_cast<xcb_client_message_event_t&>(event).type == atoms.wakeUp)
                return false;
            break;
        case XCB_SELECTION_REQUEST:
            onSelectionRequest(reinterpret_cast<xcb_selection_request_event_t&>(event));
            break;
        case XCB_SELECTION_NOTIFY:
            onSelectionNotify(reinterpret_cast<xcb_selection_notify_event_t&>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            onPropertyNotify(reinterpret_cast<xcb_property_notify_event_t&>(event));
            break;
        default:
            // Errors of requests whose reader went away, and events of no interest.
            break;
        }
        // A write of ours wakes the thread once it has published its count.
        notifyIfMoved();
        return true;
    }

    // ---- the clipboard as found when watching starts (the event thread's first work)

    // Counts the copy already on the clipboard as the first change when it was made at or after
    // `since` (seconds since boot): a copy made while the program was starting is recorded like
    // any later one, one made before stays out. Its owner tells by its process, when that started
    // since, else by the time it says it took the clipboard; an owner that cannot tell within
    // `timeout` keeps its copy out.
    void countCopyMadeSince(double since, std::chrono::milliseconds timeout)
    {
        const xcb_get_selection_owner_cookie_t asked = xcb_get_selection_owner(conn, atoms.clipboard);
        const auto owner = xcb_support::take(xcb_get_selection_owner_reply, conn, asked);
        if (!owner || owner->owner == XCB_WINDOW_NONE || owner->owner == window) return;
        // An owner that took the clipboard after watching began, before it was asked for here, is
        // counted by its own change event.
        while (xcb_generic_event_t* queued = xcb_poll_for_queued_event(conn))
            pendingEvents.emplace_back(queued);
        for (const auto& event : pendingEvents)
            if ((event->response_type & 0x7f) == xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY &&
                static_cast<int32_t>(event->full_sequence - asked.sequence) < 0)
                return;
        const std::optional<CopyOrigin> origin = originOf(owner->owner);
        bool madeSince = false;
        if (origin && origin->processID > 0) {
            const std::optional<double> started = ProcessStart::sinceBoot(origin->processID);
            madeSince = started && *started >= since;
        }
        std::optional<xcb_timestamp_t> taken;
        if (!madeSince) {
            const auto times = ownerAndServerTime(timeout);
            if (!times) return;
            taken = times->first;
            // The server's clock counts milliseconds and wraps; `since` on it is that long before now.
            const double ago = std::max(0.0, ProcessStart::nowSinceBoot() - since);
            const auto sinceOnServer = static_cast<xcb_timestamp_t>(
                times->second - static_cast<xcb_timestamp_t>(std::llround(ago * 1000)));
            madeSince = static_cast<std::int32_t>(*taken - sinceOnServer) >= 0;
        }
        if (!madeSince) return;
        if (taken) ownerTime.store(*taken);
        std::lock_guard guard(countMutex);
        const int count = changeCount.load() + 1;
        if (origin) rememberOrigin(count, *origin);
        // Before the count: whoever sees the count sees which copy it was (see watchFromCount()).
        foundAtOpening.store(count);
        changeCount.store(count);
    }

    // When the owner says it took the clipboard (its TIMESTAMP target) and the server's time now;
    // nothing when the owner refuses or does not answer in time. Events of other kinds that come
    // meanwhile are kept for the event thread.
    std::optional<std::pair<xcb_timestamp_t, xcb_timestamp_t>>
    ownerAndServerTime(std::chrono::milliseconds timeout)
    {
        const xcb_window_t requestor = makeRequestor();
        std::optional<bool> answered;
        const auto done = qScopeGuard([&] {
            std::lock_guard guard(readEventsMutex);
            endTransferLocked(requestor, answered.has_value());
            xcb_flush(conn);
        });
        xcb_convert_selection(conn, requestor, atoms.clipboard, atoms.timestamp, atoms.readProperty,
                              XCB_CURRENT_TIME);
        xcb_change_property(conn, XCB_PROP_MODE_APPEND, window, atoms.stampProperty, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(conn);

        std::optional<xcb_timestamp_t> serverNow;
        const auto deadline = SteadyClock::now() + timeout;
        while (!serverNow || !answered) {
            xcb_support::Owned<xcb_generic_event_t> event(xcb_poll_for_event(conn));
            if (!event) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
                if (left <= 0 || xcb_connection_has_error(conn)) return std::nullopt;
                pollfd ready{xcb_get_file_descriptor(conn), POLLIN, 0};
                ::poll(&ready, 1, static_cast<int>(left));
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify.window == window && notify.atom == atoms.stampProperty) {
                    serverNow = notify.time;
                    continue;
                }
                if (notify.window == requestor) continue;
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                if (notify.requestor == requestor) {
                    answered = notify.property != XCB_ATOM_NONE;
                    continue;
                }
            }
            pendingEvents.push_back(std::move(event));
        }
        if (!*answered) return std::nullopt;
        const auto reply = getReadProperty(requestor, true, 4);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return std::pair{*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())), *serverNow};
    }

    void notifyIfMoved()
    {
        const int count = changeCount.load();
        if (count == notifiedCount) return;
        notifiedCount = count;
        observers->notifyAll();
    }

    void wakeEventThread()
    {
        EventBuffer buffer{};
        buffer.clientMessage.response_type = XCB_CLIENT_MESSAGE;
        buffer.clientMessage.format = 32;
        buffer.clientMessage.window = window;
        buffer.clientMessage.type = atoms.wakeUp;
        // With no event mask the event goes to the window's creator: our own event thread.
        xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, buffer.bytes);
        xcb_flush(conn);
    }

    void markBroken()
    {
        broken = true;
        for (auto [mutex, condition] :
             {std::pair{&readEventsMutex, &readEventsChanged}, std::pair{&stampMutex, &stampChanged},
              std::pair{&serveMutex, &serveChanged}, std::pair{&keptMutex, &keptChanged}}) {
            std::lock_guard guard(*mutex);
            condition->notify_all();
        }
    }

    // Ends the read in flight, whose content has just left the clipboard. With `keeps`, the new
    // owner of `copy` is asked for its types at once (unless it was asked already, while the copy
    // before was read), and its content is to be kept: a reader that finds the new generation finds
    // its kept read too, and waits for it rather than reading beside it. Answers the new generation.
    quint64 moveGeneration(std::optional<CopyNotice> copy = std::nullopt, bool keeps = false)
    {
        std::lock_guard guard(readEventsMutex);
        const quint64 next = generation.load() + 1;
        keeps = keeps && copy && !broken;
        if (keeps) {
            std::lock_guard keptGuard(keptMutex);
            KeptRead read;
            read.generation = next;
            kept.push_back(std::move(read));
        }
        generation.store(next);
        dropAskedAtOnceLocked();
        bool typesAsked = false;
        if (copy) {
            // What this copy was asked while it waited is its read's now.
            std::erase_if(askedAtOnce, [&](AskedAtOnce& asked) {
                if (asked.generation != 0 || asked.copy != *copy) return false;
                if (!keeps) {
                    endTransferLocked(asked.window, asked.answer.has_value());
                    return true;
                }
                asked.generation = next;
                typesAsked = typesAsked || asked.target == atoms.targets;
                return false;
            });
        }
        if (keeps && !typesAsked) askLocked(next, *copy, atoms.targets);
        xcb_flush(conn);
        readEventsChanged.notify_all();
        return next;
    }

    // Under readEventsMutex: asks the owner of `copy` for `target`, through a window of its own.
    void askLocked(quint64 forGeneration, const CopyNotice& copy, xcb_atom_t target)
    {
        const xcb_window_t requestor = makeRequestor();
        const xcb_void_cookie_t request =
            xcb_convert_selection(conn, requestor, atoms.clipboard, target, atoms.readProperty, copy.time);
        askedAtOnce.push_back({forGeneration, copy, target, requestor, std::nullopt, request.sequence});
    }

    // Under readEventsMutex: the requests sent for copies already handled that no read took over.
    // Those of copies whose owner change still waits for the event loop stay.
    void dropAskedAtOnceLocked()
    {
        std::erase_if(askedAtOnce, [&](const AskedAtOnce& asked) {
            if (asked.generation == 0) return false;
            endTransferLocked(asked.window, asked.answer.has_value());
            return true;
        });
    }

    // Under readEventsMutex: the window of a transfer that ended goes at once when its owner
    // answered, else once it has (see retiredWindows).
    void endTransferLocked(xcb_window_t requestor, bool answered)
    {
        const auto now = SteadyClock::now();
        std::erase_if(retiredWindows, [&](const RetiredWindow& retired) {
            if (retired.until > now) return false;
            xcb_destroy_window(conn, retired.window);
            return true;
        });
        if (answered)
            xcb_destroy_window(conn, requestor);
        else
            retiredWindows.push_back({requestor, now + limits.requestTimeout});
    }

    // A window for one transfer; its property changes tell when the owner has written.
    xcb_window_t makeRequestor()
    {
        const xcb_window_t requestor = xcb_generate_id(conn);
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn, 0, requestor, window, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
        return requestor;
    }

    // The generation of the new owner's copy when its content is to be kept (see keepCopy()).
    std::optional<quint64> onOwnerChange(const xcb_xfixes_selection_notify_event_t& notice)
    {
        if (notice.selection != atoms.clipboard) return std::nullopt;
        const bool setsOwner = notice.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
        const bool foreignCopy = setsOwner && notice.owner != window && notice.owner != XCB_WINDOW_NONE;
        if (foreignCopy) ownerTime.store(notice.selection_timestamp);
        // A watched clipboard is read after every copy: the owner is asked for its types before
        // anything else happens here, so that the read does not wait for the round trips below nor
        // for a reader thread to wake up, and is done before the next copy replaces this one.
        const bool keeps = foreignCopy && !observers->empty();
        const quint64 moved =
            moveGeneration(CopyNotice::of(reinterpret_cast<const xcb_generic_event_t&>(notice)), keeps);

        if (setsOwner && notice.owner == window) {
            // Our own write counts itself; hold everything after this notice until it has.
            std::unique_lock lock(serveMutex);
            if (handshake == Handshake::awaitingOwnNotice && notice.selection_timestamp == handshakeTime) {
                handshake = Handshake::noticed;
                serveChanged.notify_all();
                serveChanged.wait_for(lock, kPublishWait,
                                      [&] { return handshake != Handshake::noticed || broken.load(); });
            }
            return std::nullopt;
        }

        // Someone else owns the clipboard now, or nobody does: our content is gone.
        {
            std::lock_guard guard(serveMutex);
            content.reset();
            refuseAwaitedLocked();
            xcb_flush(conn);
        }
        // An owner that quit leaves an empty clipboard, not a new copy.
        if (!foreignCopy) return std::nullopt;
        const std::optional<CopyOrigin> origin = originOf(notice.owner);
        std::lock_guard guard(countMutex);
        const int count = changeCount.load() + 1;
        if (origin) rememberOrigin(count, *origin);
        if (keeps) {
            std::lock_guard keptGuard(keptMutex);
            const auto found = std::ranges::find(kept, moved, &KeptRead::generation);
            if (found != kept.end()) found->changeCount = count;
        }
        changeCount.store(count);
        if (!keeps) return std::nullopt;
        return moved;
    }

    // Reads the content of the copy that has just arrived, on the event thread, before anything
    // else can replace it, and keeps it for the readers of that copy (see keptItemsOf()). Events
    // that come meanwhile are handled as they come; an owner change or the stop ends the read, and
    // is handled after it. `keptGeneration` is the copy's own, made by its owner change: a write of
    // ours may have moved the generation on since, and then this read ends at once, cut short, rather
    // than leave the copy's kept read waiting for ever.
    void keepCopy(quint64 keptGeneration)
    {
        const ReadContext read{keptGeneration, ownerTime.load()};
        readInterrupted = false;
        ownerReplaced = false;
        readCutShort = false;
        lossReason = nullptr;
        const auto readStart = SteadyClock::now();
        // Copies that came while the previous one was read wait in pendingEvents: the next of them
        // took the clipboard before this copy's owner was asked anything.
        for (const auto& pending : pendingEvents) {
            if ((pending->response_type & 0x7f) != xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) continue;
            if (noteOwnerReplaced(*pending)) break;
        }
        std::vector<Item> items = readClipboard(read);
        const bool cutShort = readInterrupted || readCutShort || generation.load() != read.generation;
        readInterrupted = false;
        ownerReplaced = false;
        readCutShort = false;
        {
            std::lock_guard guard(readEventsMutex);
            dropAskedAtOnceLocked();
            xcb_flush(conn);
        }
        {
            std::lock_guard guard(keptMutex);
            const auto found = std::ranges::find(kept, read.generation, &KeptRead::generation);
            if (found != kept.end()) {
                if (cutShort) {
                    qCDebug(x11PasteboardLog).nospace()
                        << "copy " << found->changeCount << " not kept after "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() -
                                                                                 readStart)
                               .count()
                        << " ms: " << (lossReason ? lossReason : "a write of ours ended the read");
                    kept.erase(found);
                } else {
                    found->done = true;
                    for (const Item& item : items)
                        for (const Representation& representation : item)
                            found->bytes += representation.data.size();
                    found->items = std::make_shared<const std::vector<Item>>(std::move(items));
                    keptBytes += found->bytes;
                }
            }
            // Within the number of copies kept and one copy's byte budget in all, oldest first.
            while (!kept.empty() && kept.front().done &&
                   (kept.size() > kCopiesKept || keptBytes > limits.copyBytes)) {
                keptBytes -= kept.front().bytes;
                kept.pop_front();
            }
        }
        keptChanged.notify_all();
    }

    // The kept read that `matches`, once it is done; nothing when none is kept. Waits while it is
    // in flight.
    template <typename Matches> Items keptItems(Matches matches)
    {
        std::unique_lock lock(keptMutex);
        const auto find = [&] { return std::ranges::find_if(kept, matches); };
        keptChanged.wait(lock, [&] {
            const auto found = find();
            return found == kept.end() || found->done || broken.load();
        });
        const auto found = find();
        if (found == kept.end() || !found->done) return nullptr;
        return found->items;
    }

    Items keptItemsOf(int count)
    {
        if (count <= 0) return nullptr;
        return keptItems([count](const KeptRead& read) { return read.changeCount == count; });
    }

    // The client of the new owner's window and the active window, asked for together.
    std::optional<CopyOrigin> originOf(xcb_window_t owner)
    {
        std::optional<xcb_res_query_client_ids_cookie_t> clientCookie;
        if (hasResourceExtension) {
            const xcb_res_client_id_spec_t spec{owner, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            clientCookie = xcb_res_query_client_ids(conn, 1, &spec);
        }
        const auto activeCookie = xcb_get_property(conn, 0, root, atoms.activeWindow, XCB_ATOM_WINDOW, 0, 1);

        CopyOrigin origin;
        if (clientCookie) {
            xcb_generic_error_t* error = nullptr;
            xcb_support::Owned<xcb_res_query_client_ids_reply_t> reply(
                xcb_res_query_client_ids_reply(conn, *clientCookie, &error));
            std::free(error);
            if (reply) {
                for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
                     xcb_res_client_id_value_next(&ids)) {
                    if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
                        xcb_res_client_id_value_value_length(ids.data) < 1)
                        continue;
                    origin.processID = static_cast<std::int32_t>(*xcb_res_client_id_value_value(ids.data));
                    break;
                }
            }
        }
        xcb_generic_error_t* error = nullptr;
        xcb_support::Owned<xcb_get_property_reply_t> active(
            xcb_get_property_reply(conn, activeCookie, &error));
        std::free(error);
        if (active && active->type == XCB_ATOM_WINDOW && active->format == 32 &&
            xcb_get_property_value_length(active.get()) >= 4)
            origin.activeWindowID = *static_cast<const uint32_t*>(xcb_get_property_value(active.get()));
        if (origin == CopyOrigin{}) return std::nullopt;
        return origin;
    }

    void rememberOrigin(int count, const CopyOrigin& origin)
    {
        std::lock_guard guard(originMutex);
        origins.emplace_back(count, origin);
        while (origins.size() > kCopiesKept)
            origins.pop_front();
    }

    std::optional<CopyOrigin> originFor(int count) const
    {
        std::lock_guard guard(originMutex);
        for (const auto& [known, origin] : origins)
            if (known == count) return origin;
        return std::nullopt;
    }

    template <typename... Args>
    static Subscription observe(const std::shared_ptr<Observers<Args...>>& list,
                                std::function<void(Args...)> onChange)
    {
        const quint64 id = list->add(std::move(onChange));
        return Subscription([weak = std::weak_ptr(list), id] {
            if (const auto strong = weak.lock()) strong->remove(id);
        });
    }

    void onSelectionRequest(const xcb_selection_request_event_t& request)
    {
        std::optional<int> servedCount;
        {
            std::lock_guard guard(serveMutex);
            if (holdingRequests) {
                heldRequests.push_back(request);
                return;
            }
            servedCount = serveLocked(request);
            xcb_flush(conn);
        }
        askPromises();
        if (servedCount && !servedReads->empty() && !isOwnClient(request.requestor))
            servedReads->notifyAll(*servedCount);
    }

    // Whether a window belongs to a client of this process: this connection, or another one of
    // ours (the toolkit's, another clipboard reader) as the X Resource extension tells.
    bool isOwnClient(xcb_window_t window)
    {
        if ((window & ~resourceMask) == resourceBase) return true;
        if (!hasResourceExtension) return false;
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_generic_error_t* error = nullptr;
        xcb_support::Owned<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(conn, xcb_res_query_client_ids(conn, 1, &spec), &error));
        std::free(error);
        if (!reply) return false;
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
             xcb_res_client_id_value_next(&ids)) {
            if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
                xcb_res_client_id_value_value_length(ids.data) < 1)
                continue;
            return static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data)) == ::getpid();
        }
        return false;
    }

    void onSelectionNotify(const xcb_selection_notify_event_t& notify)
    {
        if (notify.selection != atoms.clipboard) return;
        pushReadEvent(notify.requestor, {ReadEvent::Kind::selectionNotify, notify.target, notify.property});
    }

    void onPropertyNotify(const xcb_property_notify_event_t& notify)
    {
        if (notify.window == window && notify.atom == atoms.stampProperty) {
            std::lock_guard guard(stampMutex);
            if (awaitingStamp && !stamp) {
                stamp = notify.time;
                stampChanged.notify_all();
            }
            return;
        }
        if (notify.atom == atoms.readProperty && notify.state == XCB_PROPERTY_NEW_VALUE)
            pushReadEvent(notify.window, {ReadEvent::Kind::newValue, XCB_ATOM_NONE, notify.atom});
        if (notify.state == XCB_PROPERTY_DELETE) {
            std::lock_guard guard(serveMutex);
            continueTransferLocked(notify.window, notify.atom);
            xcb_flush(conn);
        }
    }

    void pushReadEvent(xcb_window_t requestor, const ReadEvent& event)
    {
        std::lock_guard guard(readEventsMutex);
        if (requestor == XCB_WINDOW_NONE) return;
        if (event.kind == ReadEvent::Kind::selectionNotify) {
            const auto retired = std::ranges::find(retiredWindows, requestor, &RetiredWindow::window);
            if (retired != retiredWindows.end()) {
                // Answered late: nothing more will come, and nobody reads it.
                xcb_destroy_window(conn, requestor);
                retiredWindows.erase(retired);
                xcb_flush(conn);
                return;
            }
        }
        if (requestor != readWindow) {
            // Only the owner's answer matters before a read takes the request over: the property
            // changes before it are the owner's preparations.
            const auto asked = std::ranges::find(askedAtOnce, requestor, &AskedAtOnce::window);
            if (asked != askedAtOnce.end() && event.kind == ReadEvent::Kind::selectionNotify &&
                event.target == asked->target)
                asked->answer = event.property;
            return;
        }
        readEvents.push_back(event);
        readEventsChanged.notify_all();
    }

    // ---- serving our own content (event thread, or a write releasing held requests)

    // The change count of the content whose data was handed over; none for the list of types, the
    // time stamp and refused requests.
    std::optional<int> serveLocked(const xcb_selection_request_event_t& request)
    {
        dropIdleTransfersLocked();
        // Obsolete clients name no property: the target's name is used instead.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        bool served = false;
        std::optional<int> servedData;
        if (content && request.owner == window && request.selection == atoms.clipboard &&
            (request.time == XCB_CURRENT_TIME || request.time >= content->time)) {
            if (request.target == atoms.targets) {
                std::vector<uint32_t> list{atoms.targets, atoms.timestamp};
                for (const ServedTarget& target : content->targets)
                    list.push_back(target.target);
                xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                                    32, static_cast<uint32_t>(list.size()), list.data());
                served = true;
            } else if (request.target == atoms.timestamp) {
                const uint32_t time = content->time;
                xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    XCB_ATOM_INTEGER, 32, 1, &time);
                served = true;
            } else {
                for (const ServedTarget& target : content->targets) {
                    if (target.target != request.target || target.unavailable) continue;
                    if (target.promised) {
                        // Answered once the data is made (see dataMade()).
                        awaitedRequests.push_back({request, property, content->changeCount});
                        promisesAsked.push_back(target.promised);
                        return std::nullopt;
                    }
                    sendDataLocked(request.requestor, property, target);
                    served = true;
                    servedData = content->changeCount;
                    break;
                }
            }
        }
        answerLocked(request, served ? property : xcb_atom_t(XCB_ATOM_NONE));
        return servedData;
    }

    // Tells the requestor its data is in `property` (none: refused).
    void answerLocked(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        EventBuffer buffer{};
        xcb_selection_notify_event_t& notify = buffer.selectionNotify;
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(conn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, buffer.bytes);
    }

    // Outside serveMutex: a maker may hand its data over at once, which takes that lock.
    void askPromises()
    {
        std::vector<std::shared_ptr<PromisedData>> asked;
        {
            std::lock_guard guard(serveMutex);
            asked.swap(promisesAsked);
        }
        for (const auto& promised : asked)
            promised->ask();
    }

    // Requests that waited for data of content that is no longer ours get no data.
    void refuseAwaitedLocked()
    {
        for (const AwaitedRequest& awaited : std::exchange(awaitedRequests, {}))
            answerLocked(awaited.request, XCB_ATOM_NONE);
    }

    // The promised data of our write of `count` is made (empty: it could not be): its targets
    // hold it from now on, and the requests that waited for it are answered, on this thread.
    void dataMade(int count, const PromisedData* promised, const QByteArray& data)
    {
        std::vector<xcb_window_t> servedTo;
        {
            std::lock_guard guard(serveMutex);
            if (!content || content->changeCount != count) return;
            for (ServedTarget& target : content->targets) {
                if (target.promised.get() != promised) continue;
                target.promised.reset();
                target.data = data;
                target.unavailable = data.isEmpty();
            }
            std::erase_if(awaitedRequests, [&](const AwaitedRequest& awaited) {
                if (awaited.changeCount != count) return false;
                const auto target =
                    std::ranges::find(content->targets, awaited.request.target, &ServedTarget::target);
                if (target == content->targets.end() || target->promised) return false;
                if (target->unavailable) {
                    answerLocked(awaited.request, XCB_ATOM_NONE);
                    return true;
                }
                sendDataLocked(awaited.request.requestor, awaited.property, *target);
                answerLocked(awaited.request, awaited.property);
                servedTo.push_back(awaited.request.requestor);
                return true;
            });
            xcb_flush(conn);
        }
        if (servedReads->empty()) return;
        for (const xcb_window_t requestor : servedTo)
            if (!isOwnClient(requestor)) servedReads->notifyAll(count);
    }

    void sendDataLocked(xcb_window_t requestor, xcb_atom_t property, const ServedTarget& target)
    {
        if (target.data.size() <= maxChunk) {
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, requestor, property, target.type, 8,
                                static_cast<uint32_t>(target.data.size()), target.data.constData());
            return;
        }
        // Too large for one request: announce the size and send chunks each time the reader has
        // deleted the previous one.
        watchRequestor(requestor, true);
        std::erase_if(transfers, [&](const OutgoingTransfer& transfer) {
            return transfer.requestor == requestor && transfer.property == property;
        });
        transfers.push_back({requestor, property, target.type, target.data, 0, SteadyClock::now()});
        const auto size = static_cast<uint32_t>(std::min<qsizetype>(target.data.size(), UINT32_MAX));
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, requestor, property, atoms.incr, 32, 1, &size);
    }

    void continueTransferLocked(xcb_window_t requestor, xcb_atom_t property)
    {
        const auto found =
            std::find_if(transfers.begin(), transfers.end(), [&](const OutgoingTransfer& transfer) {
                return transfer.requestor == requestor && transfer.property == property;
            });
        if (found == transfers.end()) return;
        OutgoingTransfer& transfer = *found;
        transfer.lastActivity = SteadyClock::now();
        if (transfer.offset < transfer.data.size()) {
            const qsizetype chunk = std::min(maxChunk, transfer.data.size() - transfer.offset);
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type, 8,
                                static_cast<uint32_t>(chunk), transfer.data.constData() + transfer.offset);
            transfer.offset += chunk;
            return;
        }
        // An empty chunk ends the transfer.
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type, 8, 0, nullptr);
        transfers.erase(found);
        stopWatchingIfDoneLocked(requestor);
    }

    void dropIdleTransfersLocked()
    {
        const auto now = SteadyClock::now();
        std::vector<xcb_window_t> dropped;
        std::erase_if(transfers, [&](const OutgoingTransfer& transfer) {
            if (now - transfer.lastActivity < kTransferIdleLimit) return false;
            dropped.push_back(transfer.requestor);
            return true;
        });
        for (xcb_window_t requestor : dropped)
            stopWatchingIfDoneLocked(requestor);
    }

    void stopWatchingIfDoneLocked(xcb_window_t requestor)
    {
        const bool busy =
            std::any_of(transfers.begin(), transfers.end(),
                        [&](const OutgoingTransfer& transfer) { return transfer.requestor == requestor; });
        if (!busy) watchRequestor(requestor, false);
    }

    // Property changes on a reader's window tell when it took a chunk. Our own windows always
    // report them.
    void watchRequestor(xcb_window_t requestor, bool watch)
    {
        if ((requestor & ~resourceMask) == resourceBase) return;
        const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(conn, requestor, XCB_CW_EVENT_MASK, &mask);
    }

    void releaseHeldLocked()
    {
        holdingRequests = false;
        for (const auto& request : heldRequests)
            serveLocked(request);
        heldRequests.clear();
        xcb_flush(conn);
    }

    // ---- atoms

    // The cache lock is never held across a round trip: a read must not wait for another
    // thread's question to the display. Two threads may ask for the same name; both get one answer.
    xcb_atom_t atomFor(const QString& name)
    {
        {
            std::lock_guard guard(atomMutex);
            if (const auto found = atomsByName.constFind(name); found != atomsByName.cend()) return *found;
        }
        const xcb_atom_t atom = xcb_support::internAtom(conn, name);
        if (atom != XCB_ATOM_NONE) {
            std::lock_guard guard(atomMutex);
            atomsByName.insert(name, atom);
            namesByAtom.insert(atom, name);
        }
        return atom;
    }

    QStringList namesOf(const std::vector<xcb_atom_t>& list)
    {
        std::vector<xcb_atom_t> unknown;
        {
            std::lock_guard guard(atomMutex);
            for (xcb_atom_t atom : list)
                if (!namesByAtom.contains(atom)) unknown.push_back(atom);
        }
        std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> pending;
        for (xcb_atom_t atom : unknown)
            pending.emplace_back(atom, xcb_get_atom_name(conn, atom));
        std::vector<std::pair<xcb_atom_t, QString>> learned;
        for (const auto& [atom, cookie] : pending) {
            xcb_support::Owned<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(conn, cookie, nullptr));
            if (!reply) continue;
            learned.emplace_back(atom, QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                                         xcb_get_atom_name_name_length(reply.get())));
        }
        std::lock_guard guard(atomMutex);
        for (const auto& [atom, name] : learned) {
            namesByAtom.insert(atom, name);
            atomsByName.insert(name, atom);
        }
        QStringList names;
        for (xcb_atom_t atom : list)
            names << namesByAtom.value(atom);
        return names;
    }

    // ---- reading

    // The next event for the transfer in flight; a failure when the deadline passes first or a new
    // owner change ends the read.
    std::expected<ReadEvent, ReadFailure> nextReadEvent(const ReadContext& read,
                                                        SteadyClock::time_point deadline)
    {
        if (t_onEventThread) {
            pumpReadEvents(read, deadline);
            if (readInterrupted) return std::unexpected(ReadFailure::aborted);
            if (ownerReplaced) {
                std::lock_guard guard(readEventsMutex);
                if (readEvents.empty() && SteadyClock::now() >= replacedGraceEnd) {
                    lossReason = "replaced, and its owner did not answer within the grace";
                    readCutShort = true;
                    return std::unexpected(ReadFailure::aborted);
                }
            }
        }
        std::unique_lock lock(readEventsMutex);
        const auto ready = [&] {
            return !readEvents.empty() || broken.load() || generation.load() != read.generation;
        };
        readEventsChanged.wait_until(lock, deadline, ready);
        if (generation.load() != read.generation) return std::unexpected(ReadFailure::aborted);
        if (readEvents.empty()) return std::unexpected(ReadFailure::unavailable);
        const ReadEvent event = readEvents.front();
        readEvents.pop_front();
        return event;
    }

    // A read of the event thread's own waits here instead of in the event loop: it handles the
    // events that come until its transfer has one, the deadline passes or the read must end. An
    // owner change or the stop is left for the event loop and ends the read.
    void pumpReadEvents(const ReadContext& read, SteadyClock::time_point deadline)
    {
        while (!readInterrupted) {
            {
                std::lock_guard guard(readEventsMutex);
                if (!readEvents.empty() || broken.load() || generation.load() != read.generation) return;
            }
            xcb_support::Owned<xcb_generic_event_t> event(xcb_poll_for_event(conn));
            if (!event) {
                if (xcb_connection_has_error(conn)) {
                    markBroken();
                    return;
                }
                const auto until = ownerReplaced ? std::min(deadline, replacedGraceEnd) : deadline;
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now());
                if (left.count() <= 0) return;
                pollfd ready{xcb_get_file_descriptor(conn), POLLIN, 0};
                ::poll(&ready, 1,
                       static_cast<int>(std::min<std::chrono::milliseconds>(left, kReadPumpSlice).count()));
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                pendingEvents.push_back(std::move(event));
                // The answers to what was asked before another client took the clipboard still come
                // from the owner being read. A write of ours, or an owner that went, ends the read.
                if (!noteOwnerReplaced(*pendingEvents.back())) {
                    lossReason = "a write of ours or its owner's exit ended the read";
                    readInterrupted = true;
                    return;
                }
                // The new copy waits for this read to end, but its owner is asked for its types now,
                // before a copy after it can replace it.
                if (!observers->empty() && !broken) {
                    std::lock_guard guard(readEventsMutex);
                    askLocked(0, CopyNotice::of(*pendingEvents.back()), atoms.targets);
                    xcb_flush(conn);
                }
                continue;
            }
            if (type == XCB_CLIENT_MESSAGE && stopping &&
                reinterpret_cast<const xcb_client_message_event_t*>(event.get())->type == atoms.wakeUp) {
                pendingEvents.push_back(std::move(event));
                lossReason = "the clipboard closed";
                readInterrupted = true;
                return;
            }
            handle(*event);
            askPendingCopyOnward();
        }
    }

    // Once the owner of the newest copy waiting for the event loop told its types, it is asked at
    // once for what the read of that copy asks first, so that the read finds its answer even when
    // the next copy replaced it meanwhile. Only the newest: an older one was replaced already, and
    // what it were asked now would reach the next owner.
    void askPendingCopyOnward()
    {
        CopyNotice copy;
        xcb_window_t requestor = XCB_WINDOW_NONE;
        {
            std::lock_guard guard(readEventsMutex);
            const auto newest =
                std::ranges::find_if(askedAtOnce.rbegin(), askedAtOnce.rend(), [&](const AskedAtOnce& a) {
                    return a.generation == 0 && a.target == atoms.targets;
                });
            if (newest == askedAtOnce.rend() || newest->followedUp || !newest->answer) return;
            newest->followedUp = true;
            if (*newest->answer == XCB_ATOM_NONE) return;
            copy = newest->copy;
            requestor = newest->window;
        }
        // Looked at, not taken: the read of the copy takes the list over.
        const auto list = getReadProperty(requestor, false, kFirstLookBytes);
        if (!list || list->type == atoms.incr || list->bytes_after > 0) return;
        const std::optional<QString> first = firstAskAfterTypes(MimeTypeTable::planRead(
            namesOf(atomsIn(static_cast<const char*>(xcb_get_property_value(list.get())),
                            xcb_get_property_value_length(list.get())))));
        if (!first) return;
        const xcb_atom_t target = atomFor(*first);
        if (target == XCB_ATOM_NONE) return;
        std::lock_guard guard(readEventsMutex);
        const bool waiting = std::ranges::any_of(askedAtOnce, [&](const AskedAtOnce& a) {
            return a.generation == 0 && a.copy == copy && a.target == atoms.targets;
        });
        if (!waiting) return;
        askLocked(0, copy, target);
        xcb_flush(conn);
    }

    // Whether an owner-change event tells that another client took the clipboard; the first one
    // during a read of the event thread's own marks the content being read as replaced.
    bool noteOwnerReplaced(const xcb_generic_event_t& event)
    {
        const auto& notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        const bool replaced = notice.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                              notice.owner != window && notice.owner != XCB_WINDOW_NONE;
        if (replaced && !ownerReplaced) {
            ownerReplaced = true;
            replacedGraceEnd = SteadyClock::now() + limits.replacedOwnerGrace;
            replacedAfterRequest = event.full_sequence;
        }
        return replaced;
    }

    xcb_support::Owned<xcb_get_property_reply_t> getReadProperty(xcb_window_t requestor, bool remove,
                                                                 qsizetype maxBytes)
    {
        const auto words = static_cast<uint32_t>(std::min<qsizetype>((maxBytes + 3) / 4, UINT32_MAX));
        const auto cookie = xcb_get_property(conn, remove ? 1 : 0, requestor, atoms.readProperty,
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, words);
        return xcb_support::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(conn, cookie, nullptr));
    }

    // The data of one target of the clipboard, at most `maxBytes` of it. Each request gets a window
    // of its own, destroyed when it ends (and its property with it), so an owner that answers late
    // or keeps sending after we gave up writes into nothing of a later transfer.
    std::expected<QByteArray, ReadFailure> convert(const ReadContext& read, xcb_atom_t target,
                                                   qsizetype maxBytes)
    {
        if (t_onEventThread && readInterrupted) return std::unexpected(ReadFailure::aborted);
        if (broken || target == XCB_ATOM_NONE) return std::unexpected(ReadFailure::unavailable);
        xcb_window_t requestor = XCB_WINDOW_NONE;
        bool asked = false;
        uint32_t request = 0;
        {
            std::lock_guard guard(readEventsMutex);
            // Checked under the lock the generation moves under: a read that passes owns the
            // transfer until the next owner change.
            if (generation.load() != read.generation) return std::unexpected(ReadFailure::aborted);
            const auto askedBefore = std::ranges::find_if(askedAtOnce, [&](const AskedAtOnce& a) {
                return a.generation == read.generation && a.target == target;
            });
            if (askedBefore != askedAtOnce.end()) {
                // The event thread asked already; its answer may be here.
                requestor = askedBefore->window;
                readEvents.clear();
                if (askedBefore->answer)
                    readEvents.push_back({ReadEvent::Kind::selectionNotify, target, *askedBefore->answer});
                request = askedBefore->request;
                askedAtOnce.erase(askedBefore);
                asked = true;
            } else if (t_onEventThread && ownerReplaced) {
                // Asked now, the new owner would answer: this content has left the clipboard.
                lossReason = target == atoms.targets
                                 ? "replaced before it was asked for its types"
                                 : "replaced before its types came, so its data was never asked";
                readCutShort = true;
                return std::unexpected(ReadFailure::aborted);
            } else {
                requestor = makeRequestor();
                readEvents.clear();
            }
            readWindow = requestor;
        }
        bool answered = false;
        const auto done = qScopeGuard([&] {
            std::lock_guard guard(readEventsMutex);
            // A new owner's request for types may have the slot already.
            if (readWindow == requestor) {
                readWindow = XCB_WINDOW_NONE;
                readEvents.clear();
            }
            endTransferLocked(requestor, answered);
            xcb_flush(conn);
        });

        if (!asked) {
            request = xcb_convert_selection(conn, requestor, atoms.clipboard, target, atoms.readProperty,
                                            read.ownerTime)
                          .sequence;
            xcb_flush(conn);
        }

        // Property changes before the owner's answer are its preparations; skip them.
        const auto deadline = SteadyClock::now() + limits.requestTimeout;
        while (true) {
            const auto event = nextReadEvent(read, deadline);
            if (!event) return std::unexpected(event.error());
            if (event->kind != ReadEvent::Kind::selectionNotify || event->target != target) continue;
            answered = true;
            // Owners seldom check the time a request names: one that reached the next owner is
            // answered with the next copy's content, or refused.
            if (t_onEventThread && ownerReplaced &&
                static_cast<int32_t>(request - replacedAfterRequest) > 0) {
                lossReason = "replaced before what it was asked reached it";
                readCutShort = true;
                return std::unexpected(ReadFailure::aborted);
            }
            if (event->property == XCB_ATOM_NONE) return std::unexpected(ReadFailure::unavailable);
            break;
        }

        // Small data comes whole with the first look; larger data is looked at for its type and
        // size first, so data that does not fit is never fetched.
        const auto head = getReadProperty(requestor, false, std::min(maxBytes, kFirstLookBytes));
        if (!head || head->type == XCB_ATOM_NONE) return std::unexpected(ReadFailure::unavailable);
        if (head->type == atoms.incr) {
            // A chunked transfer goes on with the owner's cooperation, which a replaced owner (one
            // that quits once replaced, like xclip) may no longer give.
            if (t_onEventThread && ownerReplaced) {
                lossReason = "replaced during a chunked transfer";
                readCutShort = true;
                return std::unexpected(ReadFailure::aborted);
            }
            // The announced size is a lower bound of what follows.
            if (head->format == 32 && xcb_get_property_value_length(head.get()) >= 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(head.get())) > maxBytes)
                return std::unexpected(ReadFailure::tooLarge);
            // Deleting the announcement asks for the first chunk.
            xcb_delete_property(conn, requestor, atoms.readProperty);
            xcb_flush(conn);
            return receiveIncrementally(read, requestor, maxBytes);
        }
        const qsizetype size = qsizetype(xcb_get_property_value_length(head.get())) + head->bytes_after;
        if (size > maxBytes) return std::unexpected(ReadFailure::tooLarge);
        if (head->bytes_after == 0) {
            // Taken: deleting it tells the owner so, without another round trip.
            xcb_delete_property(conn, requestor, atoms.readProperty);
            return QByteArray(static_cast<const char*>(xcb_get_property_value(head.get())),
                              xcb_get_property_value_length(head.get()));
        }
        const auto reply = getReadProperty(requestor, true, size);
        if (!reply || reply->bytes_after > 0) return std::unexpected(ReadFailure::unavailable);
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // The chunks of a large transfer, after the reader asked for the first.
    std::expected<QByteArray, ReadFailure> receiveIncrementally(const ReadContext& read,
                                                                xcb_window_t requestor, qsizetype maxBytes)
    {
        QByteArray data;
        const auto transferDeadline = SteadyClock::now() + limits.transferTimeLimit;
        while (true) {
            const auto deadline = std::min(SteadyClock::now() + limits.requestTimeout, transferDeadline);
            while (true) {
                const auto event = nextReadEvent(read, deadline);
                if (!event) return std::unexpected(event.error());
                if (event->kind == ReadEvent::Kind::newValue) break;
            }
            // One byte more than fits tells that the chunk does not.
            const auto reply = getReadProperty(requestor, true, maxBytes - data.size() + 1);
            if (!reply) return std::unexpected(ReadFailure::unavailable);
            // A notice whose chunk was replaced before we took it leaves no property: only an
            // empty chunk the owner wrote ends the transfer.
            if (reply->type == XCB_ATOM_NONE) continue;
            const int length = xcb_get_property_value_length(reply.get());
            if (length == 0 && reply->bytes_after == 0) return data;
            if (reply->bytes_after > 0 || data.size() + length > maxBytes)
                return std::unexpected(ReadFailure::tooLarge);
            data.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        }
    }

    // The targets in an owner's answer to TARGETS.
    static std::vector<xcb_atom_t> atomsIn(const char* data, qsizetype size)
    {
        std::vector<xcb_atom_t> offered(static_cast<std::size_t>(size) / sizeof(xcb_atom_t));
        std::memcpy(offered.data(), data, offered.size() * sizeof(xcb_atom_t));
        std::erase(offered, XCB_ATOM_NONE);
        return offered;
    }

    // The target readClipboard() asks for first once the types are known; none for a marked copy.
    static std::optional<QString> firstAskAfterTypes(const MimeTypeTable::ReadPlan& plan)
    {
        if (plan.marker) return std::nullopt;
        if (plan.readsPasswordHint) return MimeTypeTable::passwordManagerHint;
        for (const MimeTypeTable::ReadChoice& choice : plan.choices)
            if (!choice.candidates.empty()) return choice.candidates.front().target;
        return std::nullopt;
    }

    std::vector<Item> readClipboard(const ReadContext& read)
    {
        const auto targetList = convert(read, atoms.targets, limits.targetBytes);
        if (!targetList) return {};
        const MimeTypeTable::ReadPlan plan =
            MimeTypeTable::planRead(namesOf(atomsIn(targetList->constData(), targetList->size())));
        // A marked copy is reported by its marker alone; none of its data is read.
        if (plan.marker) return {{Representation{*plan.marker, {}}}};
        if (plan.readsPasswordHint) {
            // A hint that is offered but cannot be read (the owner answers late or not at all)
            // conceals as well: a password manager's copy must not slip through a slow answer.
            const auto hint = convert(read, atomFor(MimeTypeTable::passwordManagerHint), limits.targetBytes);
            if (!hint && hint.error() == ReadFailure::aborted) return {};
            if (!hint || MimeTypeTable::hintConceals(*hint)) return {{Representation{UTI::concealed, {}}}};
        }

        // The preferred types first, within one budget for the whole copy: a candidate that does
        // not fit in what is left is skipped for the next one.
        qsizetype budget = limits.copyBytes;
        std::vector<MimeTypeTable::FetchedTarget> fetched;
        for (const MimeTypeTable::ReadChoice& choice : plan.choices) {
            for (const MimeTypeTable::TargetRead& candidate : choice.candidates) {
                if (budget <= 0) break;
                auto data = convert(read, atomFor(candidate.target), std::min(limits.targetBytes, budget));
                if (!data) {
                    if (data.error() == ReadFailure::aborted) return {};
                    continue;
                }
                budget -= data->size();
                fetched.push_back({candidate, std::move(*data)});
                break;
            }
        }
        return MimeTypeTable::assembleItems(fetched);
    }

    Items items()
    {
        waitForOpeningLook();
        std::lock_guard guard(readMutex);
        // The generation first: a time read after it is that owner's or a later one's, and a later
        // one ends this read anyway.
        const ReadContext read{generation.load(), ownerTime.load()};
        if (snapshot && snapshot->generation == read.generation) return snapshot->items;
        // The event thread reads a watched owner's content itself; the read waits for that.
        if (Items keptRead = keptItems([&](const KeptRead& k) { return k.generation == read.generation; })) {
            snapshot = Snapshot{read.generation, keptRead};
            return keptRead;
        }
        auto fresh = std::make_shared<const std::vector<Item>>(readClipboard(read));
        snapshot = Snapshot{read.generation, fresh};
        return fresh;
    }

    // ---- writing

    // A server timestamp for taking the clipboard: the time of a property change on our window.
    std::optional<xcb_timestamp_t> serverTime()
    {
        {
            std::lock_guard guard(stampMutex);
            stamp.reset();
            awaitingStamp = true;
        }
        xcb_change_property(conn, XCB_PROP_MODE_APPEND, window, atoms.stampProperty, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(conn);
        std::unique_lock lock(stampMutex);
        stampChanged.wait_for(lock, kOwnRequestTimeout, [&] { return stamp.has_value() || broken.load(); });
        awaitingStamp = false;
        return stamp;
    }

    // With `promised`, the targets made from representations of `promisedType` serve its data.
    std::optional<int> write(const std::vector<Item>& items, const std::function<void(int)>& beforeVisible,
                             const QString& promisedType = {},
                             const std::shared_ptr<PromisedData>& promised = nullptr)
    {
        const std::optional<int> count = writeContent(items, beforeVisible, promisedType, promised);
        // Requests held back during the write may have asked for promised data.
        askPromises();
        if (count && promised) {
            // Made already, it is filled in here; else on the thread that makes it.
            promised->whenMade([to = reach, count = *count, made = promised.get()](const QByteArray& data) {
                std::lock_guard guard(to->mutex);
                if (to->engine) to->engine->dataMade(count, made, data);
            });
        }
        return count;
    }

    std::optional<int> writeContent(const std::vector<Item>& items,
                                    const std::function<void(int)>& beforeVisible,
                                    const QString& promisedType,
                                    const std::shared_ptr<PromisedData>& promised)
    {
        // Our ownership is counted after the copy found at opening.
        waitForOpeningLook();
        std::lock_guard writeGuard(writeMutex);
        if (broken) return std::nullopt;

        QSet<QString> promisedTargets;
        if (promised)
            for (const MimeTypeTable::TargetData& target :
                 MimeTypeTable::targetsForWrite({{Representation{promisedType, {}}}}))
                promisedTargets.insert(target.target);
        auto next = std::make_shared<ServedContent>();
        for (const MimeTypeTable::TargetData& target : MimeTypeTable::targetsForWrite(items)) {
            const xcb_atom_t targetAtom = atomFor(target.target);
            const xcb_atom_t typeAtom = atomFor(target.type);
            if (targetAtom == XCB_ATOM_NONE || typeAtom == XCB_ATOM_NONE) return std::nullopt;
            ServedTarget& served = next->targets.emplace_back();
            served.target = targetAtom;
            served.type = typeAtom;
            served.data = target.data;
            if (promisedTargets.contains(target.target)) served.promised = promised;
        }
        const auto time = serverTime();
        if (!time) return std::nullopt;
        next->time = *time;

        {
            std::lock_guard guard(serveMutex);
            holdingRequests = true;
            handshake = Handshake::awaitingOwnNotice;
            handshakeTime = *time;
        }
        xcb_set_selection_owner(conn, window, atoms.clipboard, *time);
        xcb_support::Owned<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, atoms.clipboard), nullptr));

        std::unique_lock lock(serveMutex);
        if (!owner || owner->owner != window) {
            handshake = Handshake::idle;
            releaseHeldLocked();
            return std::nullopt;
        }
        serveChanged.wait_for(lock, kOwnRequestTimeout,
                              [&] { return handshake == Handshake::noticed || broken.load(); });

        // A reader that sees the new count must not be answered from the read of the old owner.
        ownerTime.store(next->time);
        moveGeneration();
        int count = 0;
        {
            std::lock_guard countGuard(countMutex);
            count = changeCount.load() + 1;
            if (beforeVisible) beforeVisible(count);
            changeCount.store(count);
        }
        next->changeCount = count;
        content = std::move(next);
        refuseAwaitedLocked();
        handshake = Handshake::idle;
        releaseHeldLocked();
        serveChanged.notify_all();
        lock.unlock();
        wakeEventThread();
        return count;
    }
};

} // namespace x11_pasteboard_detail

struct X11Pasteboard::State : x11_pasteboard_detail::Engine {};

std::expected<std::unique_ptr<X11Pasteboard>, X11Error> X11Pasteboard::open(const QString& display,
                                                                            const X11PasteboardLimits& limits,
                                                                            std::optional<double> copiesSince)
{
    auto connected = xcb_support::connectToDisplay(display);
    if (!connected) return std::unexpected(connected.error());
    xcb_connection_t* conn = connected->connection.get();

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(conn, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return std::unexpected(X11Error{X11Error::Kind::noXFixes, {}});
    xcb_support::Owned<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        conn, xcb_xfixes_query_version(conn, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version || version->major_version < 1)
        return std::unexpected(X11Error{X11Error::Kind::oldXFixes, {}});

    using namespace x11_pasteboard_detail;
    auto state = std::make_unique<State>();
    state->conn = conn;
    state->root = connected->root;
    state->limits = limits;
    state->xfixesFirstEvent = xfixes->first_event;
    // Without the X Resource extension a copy's origin names only the active window.
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(conn, &xcb_res_id);
    state->hasResourceExtension = resource && resource->present;
    state->resourceBase = xcb_get_setup(conn)->resource_id_base;
    state->resourceMask = xcb_get_setup(conn)->resource_id_mask;
    const qsizetype maxRequestBytes = qsizetype(xcb_get_setup(conn)->maximum_request_length) * 4;
    state->maxChunk = std::max<qsizetype>(maxRequestBytes - kRequestHeaderAllowance, 4096);

    const auto atoms = xcb_support::internAtoms(
        conn,
        {QStringLiteral("CLIPBOARD"), QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"),
         QStringLiteral("INCR"), QStringLiteral("TULVO_CLIPBOARD_READ"), QStringLiteral("TULVO_TIMESTAMP"),
         QStringLiteral("TULVO_WAKE_UP"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (std::find(atoms.begin(), atoms.end(), XCB_ATOM_NONE) != atoms.end())
        return std::unexpected(X11Error{X11Error::Kind::noAnswer, {}});
    state->atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};
    // The names of the targets reads look for, in one round trip now rather than several during the
    // first copy, when the owner may already be gone by the time they are answered.
    const QStringList known = MimeTypeTable::targetsKnownInAdvance();
    const auto knownAtoms = xcb_support::internAtoms(conn, std::vector<QString>(known.begin(), known.end()));
    for (std::size_t index = 0; index < knownAtoms.size(); ++index) {
        if (knownAtoms[index] == XCB_ATOM_NONE) continue;
        state->atomsByName.insert(known[qsizetype(index)], knownAtoms[index]);
        state->namesByAtom.insert(knownAtoms[index], known[qsizetype(index)]);
    }

    state->window = xcb_generate_id(conn);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const auto createCookie = xcb_create_window_checked(conn, 0, state->window, connected->root, -1, -1, 1, 1,
                                                        0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                                        XCB_CW_EVENT_MASK, &eventMask);
    if (xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(conn, createCookie)); error)
        return std::unexpected(X11Error{X11Error::Kind::createWindow, {}});
    const auto selectCookie = xcb_xfixes_select_selection_input_checked(
        conn, state->window, state->atoms.clipboard,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    if (xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(conn, selectCookie)); error) {
        xcb_destroy_window(conn, state->window);
        return std::unexpected(X11Error{X11Error::Kind::watchClipboard, {}});
    }

    state->connection = std::move(connected->connection);
    state->start(copiesSince ? *copiesSince
                             : ProcessStart::nowSinceBoot() - ProcessStart::secondsSinceOwnStart(),
                 limits.openingLookTimeout);
    return std::unique_ptr<X11Pasteboard>(new X11Pasteboard(std::move(state)));
}

X11Pasteboard::X11Pasteboard(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11Pasteboard::~X11Pasteboard() = default;

int X11Pasteboard::changeCount() const
{
    m_state->waitForOpeningLook();
    return m_state->changeCount.load();
}

int X11Pasteboard::watchFromCount() const
{
    // Needs no wait for the look at the copy found at opening: until it is done nothing counted,
    // and every count to come is new.
    const int count = m_state->changeCount.load();
    const int found = m_state->foundAtOpening.load();
    return count > 0 && count == found ? count - 1 : count;
}

Subscription X11Pasteboard::observeChanges(std::function<void()> onChange)
{
    return State::observe(m_state->observers, std::move(onChange));
}

Subscription X11Pasteboard::observeServedReads(std::function<void(int changeCount)> onServed)
{
    return State::observe(m_state->servedReads, std::move(onServed));
}

std::optional<CopyOrigin> X11Pasteboard::copyOrigin(int changeCount) const
{
    return m_state->originFor(changeCount);
}

std::vector<std::vector<QString>> X11Pasteboard::itemTypes()
{
    std::vector<std::vector<QString>> types;
    for (const Item& item : *m_state->items()) {
        auto& itemTypes = types.emplace_back();
        for (const Representation& representation : item)
            itemTypes.push_back(representation.uti);
    }
    return types;
}

std::optional<std::vector<X11Pasteboard::Item>> X11Pasteboard::keptItems(int changeCount)
{
    const auto items = m_state->keptItemsOf(changeCount);
    if (!items) return std::nullopt;
    return *items;
}

std::optional<QByteArray> X11Pasteboard::data(std::size_t item, const QString& uti)
{
    const auto items = m_state->items();
    if (item >= items->size()) return std::nullopt;
    for (const Representation& representation : (*items)[item])
        if (representation.uti == uti) return representation.data;
    return std::nullopt;
}

std::optional<int> X11Pasteboard::write(const std::vector<Item>& items,
                                        const std::function<void(int changeCount)>& beforeVisible)
{
    return m_state->write(items, beforeVisible);
}

std::optional<int> X11Pasteboard::writePromised(const std::vector<Item>& items, const QString& promisedType,
                                                std::shared_ptr<PromisedData> promised,
                                                const std::function<void(int changeCount)>& beforeVisible)
{
    return m_state->write(items, beforeVisible, promisedType, promised);
}

} // namespace tulvo
