#include "fakes/TestSelectionOwner.h"

#include <QHash>

#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace tulvo::x11_test {

namespace selection_owner_detail {

xcb_atom_t intern(xcb_connection_t* conn, const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    auto* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, uint16_t(bytes.size()), bytes.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

QString atomName(xcb_connection_t* conn, xcb_atom_t atom)
{
    auto* reply = xcb_get_atom_name_reply(conn, xcb_get_atom_name(conn, atom), nullptr);
    if (!reply) return {};
    const QString name =
        QString::fromUtf8(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

union EventBuffer {
    char bytes[32];
    xcb_selection_notify_event_t selectionNotify;
    xcb_client_message_event_t clientMessage;
};

using namespace std::chrono_literals;

// The pace of the misbehaving senders.
constexpr int kTrickleChunkBytes = 16;
constexpr auto kTricklePause = 100ms;
constexpr int kFloodChunkBytes = 4096;
constexpr auto kFloodPause = 1ms;

// One chunked transfer to one reader.
struct Transfer {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
    bool chunkTaken = false; // the reader deleted the property since the last write
};

} // namespace selection_owner_detail

struct TestSelectionOwner::State {
    xcb_connection_t* conn = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t targetsAtom = XCB_ATOM_NONE;
    xcb_atom_t wakeUp = XCB_ATOM_NONE;
    Behaviour behaviour = Behaviour::answers;
    QHash<xcb_atom_t, QByteArray> data;
    std::vector<xcb_atom_t> order;
    xcb_atom_t incr = XCB_ATOM_NONE;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    QStringList requested;
    int chunks = 0;
    int failedAnswers = 0;
    bool answering = false; // with holdsAnswers, once released
    std::vector<xcb_selection_request_event_t> held;
    std::vector<std::shared_ptr<selection_owner_detail::Transfer>> transfers;
    std::vector<std::thread> senders;

    bool chunked() const
    {
        return behaviour == Behaviour::tricklesIncrementally ||
               behaviour == Behaviour::keepsSendingIncrementally;
    }

    // Announces the size; the sender thread writes the chunks.
    void startTransfer(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        auto transfer = std::make_shared<selection_owner_detail::Transfer>();
        *transfer = {request.requestor, request.property, request.target, bytes, false};
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(conn, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = uint32_t(bytes.size());
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr, 32, 1,
                            &size);
        std::lock_guard guard(mutex);
        transfers.push_back(transfer);
        senders.emplace_back([this, transfer] { send(*transfer); });
    }

    // Waits until the reader took the last chunk (or, when `alone` is set, only for `pause`); false
    // when the owner quits meanwhile.
    bool waitForReader(selection_owner_detail::Transfer& transfer, bool alone,
                       std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        if (!alone) {
            changed.wait(lock, [&] { return stopping || transfer.chunkTaken; });
            transfer.chunkTaken = false;
        }
        changed.wait_for(lock, pause, [&] { return stopping; });
        return !stopping;
    }

    void send(selection_owner_detail::Transfer& transfer)
    {
        using namespace selection_owner_detail;
        const bool floods = behaviour == Behaviour::keepsSendingIncrementally;
        const int chunkBytes = floods ? kFloodChunkBytes : kTrickleChunkBytes;
        // Both wait for the reader to take the announcement.
        if (!waitForReader(transfer, false, 0ms)) return;
        qsizetype offset = 0;
        while (true) {
            QByteArray chunk;
            if (floods)
                chunk = QByteArray(chunkBytes, 'x');
            else
                chunk = transfer.data.mid(offset, chunkBytes);
            offset += chunk.size();
            const auto cookie = xcb_change_property_checked(conn, XCB_PROP_MODE_REPLACE, transfer.requestor,
                                                            transfer.property, transfer.type, 8,
                                                            uint32_t(chunk.size()), chunk.constData());
            // The reader's window is gone: nobody is left to send to.
            if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
                std::free(error);
                return;
            }
            {
                std::lock_guard guard(mutex);
                ++chunks;
            }
            if (!floods && chunk.isEmpty()) return;
            if (!waitForReader(transfer, floods, floods ? kFloodPause : kTricklePause)) return;
        }
    }

    void onPropertyNotify(const xcb_property_notify_event_t& notify)
    {
        if (notify.state != XCB_PROPERTY_DELETE) return;
        std::lock_guard guard(mutex);
        for (const auto& transfer : transfers)
            if (transfer->requestor == notify.window && transfer->property == notify.atom)
                transfer->chunkTaken = true;
        changed.notify_all();
    }

    void serve(const xcb_selection_request_event_t& request)
    {
        {
            std::lock_guard guard(mutex);
            requested << selection_owner_detail::atomName(conn, request.target);
        }
        if (behaviour == Behaviour::ignoresRequests) return;
        if (behaviour == Behaviour::ignoresPasswordHint &&
            selection_owner_detail::atomName(conn, request.target) ==
                QStringLiteral("x-kde-passwordManagerHint"))
            return;
        if (behaviour == Behaviour::holdsAnswers && request.target != targetsAtom) {
            std::lock_guard guard(mutex);
            if (!answering) {
                held.push_back(request);
                return;
            }
        }
        answer(request);
    }

    void answerHeld()
    {
        std::vector<xcb_selection_request_event_t> requests;
        {
            std::lock_guard guard(mutex);
            answering = true;
            requests.swap(held);
        }
        for (const auto& request : requests)
            answer(request);
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        bool served = true;
        std::vector<xcb_void_cookie_t> writes;
        if (request.target == targetsAtom) {
            std::vector<uint32_t> list{targetsAtom};
            list.insert(list.end(), order.begin(), order.end());
            writes.push_back(xcb_change_property_checked(conn, XCB_PROP_MODE_REPLACE, request.requestor,
                                                         request.property, XCB_ATOM_ATOM, 32,
                                                         uint32_t(list.size()), list.data()));
        } else if (data.contains(request.target) && chunked()) {
            startTransfer(request, data.value(request.target));
        } else if (data.contains(request.target)) {
            const QByteArray bytes = data.value(request.target);
            writes.push_back(xcb_change_property_checked(conn, XCB_PROP_MODE_REPLACE, request.requestor,
                                                         request.property, request.target, 8,
                                                         uint32_t(bytes.size()), bytes.constData()));
        } else {
            served = false;
        }
        selection_owner_detail::EventBuffer buffer{};
        buffer.selectionNotify.response_type = XCB_SELECTION_NOTIFY;
        buffer.selectionNotify.time = request.time;
        buffer.selectionNotify.requestor = request.requestor;
        buffer.selectionNotify.selection = request.selection;
        buffer.selectionNotify.target = request.target;
        buffer.selectionNotify.property = served ? request.property : xcb_atom_t(XCB_ATOM_NONE);
        writes.push_back(
            xcb_send_event_checked(conn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, buffer.bytes));
        xcb_flush(conn);
        bool failed = false;
        for (const xcb_void_cookie_t write : writes) {
            if (xcb_generic_error_t* error = xcb_request_check(conn, write)) {
                std::free(error);
                failed = true;
            }
        }
        if (failed) {
            std::lock_guard guard(mutex);
            ++failedAnswers;
        }
    }

    void run()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(conn)) {
            const uint8_t type = event->response_type & 0x7f;
            const bool wakeUpMessage = type == XCB_CLIENT_MESSAGE &&
                                       reinterpret_cast<xcb_client_message_event_t*>(event)->type == wakeUp;
            if (type == XCB_SELECTION_REQUEST)
                serve(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            if (type == XCB_PROPERTY_NOTIFY)
                onPropertyNotify(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            std::free(event);
            if (wakeUpMessage) return;
        }
    }

    void quit()
    {
        if (!conn) return;
        {
            std::lock_guard guard(mutex);
            stopping = true;
            changed.notify_all();
        }
        if (thread.joinable()) {
            selection_owner_detail::EventBuffer buffer{};
            buffer.clientMessage.response_type = XCB_CLIENT_MESSAGE;
            buffer.clientMessage.format = 32;
            buffer.clientMessage.window = window;
            buffer.clientMessage.type = wakeUp;
            xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, buffer.bytes);
            xcb_flush(conn);
            thread.join();
        }
        // The event thread has ended: no new sender starts.
        for (std::thread& sender : senders)
            sender.join();
        xcb_disconnect(conn);
        conn = nullptr;
    }
};

std::unique_ptr<TestSelectionOwner>
TestSelectionOwner::take(std::vector<std::pair<QString, QByteArray>> targets, Behaviour behaviour)
{
    using namespace selection_owner_detail;
    auto state = std::make_unique<State>();
    state->conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(state->conn)) {
        xcb_disconnect(state->conn);
        return nullptr;
    }
    state->behaviour = behaviour;
    state->clipboard = intern(state->conn, "CLIPBOARD");
    state->targetsAtom = intern(state->conn, "TARGETS");
    state->wakeUp = intern(state->conn, "TEST_OWNER_WAKE_UP");
    state->incr = intern(state->conn, "INCR");
    for (const auto& [name, bytes] : targets) {
        const xcb_atom_t atom = intern(state->conn, name);
        state->order.push_back(atom);
        state->data.insert(atom, bytes);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(state->conn)).data;
    state->window = xcb_generate_id(state->conn);
    xcb_create_window(state->conn, 0, state->window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(state->conn, state->window, state->clipboard, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(
        state->conn, xcb_get_selection_owner(state->conn, state->clipboard), nullptr);
    const bool owns = owner && owner->owner == state->window;
    std::free(owner);
    if (!owns) {
        state->quit();
        return nullptr;
    }
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<TestSelectionOwner>(new TestSelectionOwner(std::move(state)));
}

TestSelectionOwner::TestSelectionOwner(std::unique_ptr<State> state) : m_state(std::move(state)) {}

TestSelectionOwner::~TestSelectionOwner()
{
    m_state->quit();
}

QStringList TestSelectionOwner::requestedTargets() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->requested;
}

int TestSelectionOwner::chunksSent() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->chunks;
}

int TestSelectionOwner::failedAnswers() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->failedAnswers;
}

void TestSelectionOwner::answerHeldRequests()
{
    m_state->answerHeld();
}

void TestSelectionOwner::quit()
{
    m_state->quit();
}

struct TestWindow::State {
    xcb_connection_t* conn = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
};

std::unique_ptr<TestWindow> TestWindow::show(const QString& instance, const QString& windowClass)
{
    using namespace selection_owner_detail;
    auto state = std::make_unique<State>();
    state->conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(state->conn)) {
        xcb_disconnect(state->conn);
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(state->conn)).data;
    state->window = xcb_generate_id(state->conn);
    xcb_create_window(state->conn, XCB_COPY_FROM_PARENT, state->window, screen->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    if (!instance.isEmpty() || !windowClass.isEmpty()) {
        const QByteArray names = instance.toLatin1() + '\0' + windowClass.toLatin1() + '\0';
        xcb_change_property(state->conn, XCB_PROP_MODE_REPLACE, state->window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, uint32_t(names.size()), names.constData());
    }
    const uint32_t pid = uint32_t(::getpid());
    xcb_change_property(state->conn, XCB_PROP_MODE_REPLACE, state->window, intern(state->conn, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(state->conn, state->window);
    xcb_flush(state->conn);
    return std::unique_ptr<TestWindow>(new TestWindow(std::move(state)));
}

TestWindow::TestWindow(std::unique_ptr<State> state) : m_state(std::move(state)) {}

TestWindow::~TestWindow()
{
    xcb_disconnect(m_state->conn);
}

QString TestWindow::id() const
{
    return QString::number(m_state->window);
}

} // namespace tulvo::x11_test
