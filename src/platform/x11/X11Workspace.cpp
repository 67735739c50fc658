#include "platform/x11/X11Workspace.h"

#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/WindowIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

namespace tulvo {

namespace x11_workspace_detail {

constexpr std::uint32_t kMaxClientListWords = 4096;

enum AtomIndex {
    activeWindowAtom,
    clientListAtom,
    wmPidAtom,
    atomCount,
};

// One listed window with what it says about its owner.
struct ListedWindow {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::int32_t processID = 0;
    window_identity::WindowNames names;
};

} // namespace x11_workspace_detail

struct X11Workspace::State {
    std::shared_ptr<X11Connection> connection;
    std::vector<xcb_atom_t> atoms;
    std::shared_ptr<DesktopEntries> entries;

    xcb_connection_t* conn() const { return connection->get(); }

    // The process of `window`; 0 when it does not name one that fits a process id.
    std::int32_t processOf(xcb_window_t window) const
    {
        using namespace x11_workspace_detail;
        const auto pid = window_identity::processID(conn(), window, atoms[wmPidAtom]);
        return pid && *pid > 0 && *pid <= std::uint32_t(INT32_MAX) ? std::int32_t(*pid) : 0;
    }

    // The windows the window manager lists, oldest first; empty when it lists none or the display
    // does not answer.
    std::vector<xcb_window_t> clientList() const
    {
        using namespace x11_workspace_detail;
        const auto list = window_identity::readProperty(conn(), connection->root(), atoms[clientListAtom],
                                                        XCB_ATOM_WINDOW, kMaxClientListWords);
        if (!list || list->format != 32) return {};
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        return std::vector<xcb_window_t>(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    }

    // The application of `window` of process `processID`, named by what the window says about
    // itself; without a name when it cannot be named.
    RunningApplication applicationAt(xcb_window_t window, std::int32_t processID) const
    {
        using namespace x11_workspace_detail;
        RunningApplication app;
        app.windowID = window;
        app.processID = processID;
        const auto names = window_identity::readWindowNames(conn(), window, atoms[wmPidAtom]);
        if (const auto identified = window_identity::identifyApplication(names, *entries)) {
            app.bundleID = identified->bundleID;
            app.name = identified->name;
        }
        return app;
    }
};

std::expected<std::unique_ptr<X11Workspace>, X11Error>
X11Workspace::open(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries)
{
    auto state = std::make_unique<State>();
    state->atoms = connection->atoms({QStringLiteral("_NET_ACTIVE_WINDOW"),
                                      QStringLiteral("_NET_CLIENT_LIST"), QStringLiteral("_NET_WM_PID")});
    if (std::ranges::count(state->atoms, xcb_atom_t(XCB_ATOM_NONE)) > 0)
        return std::unexpected(X11Error{X11Error::Kind::noAnswer, {}});
    state->connection = std::move(connection);
    state->entries = std::move(entries);
    return std::unique_ptr<X11Workspace>(new X11Workspace(std::move(state)));
}

X11Workspace::X11Workspace(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11Workspace::~X11Workspace() = default;

std::optional<RunningApplication> X11Workspace::frontmostApplication()
{
    using namespace x11_workspace_detail;
    if (m_state->connection->hasError()) return std::nullopt;
    const xcb_window_t active = window_identity::activeWindow(m_state->conn(), m_state->connection->root(),
                                                              m_state->atoms[activeWindowAtom]);
    if (active == XCB_WINDOW_NONE) return std::nullopt;
    // A window that cannot be named is still the frontmost one, by its window and process.
    return m_state->applicationAt(active, m_state->processOf(active));
}

std::vector<RunningApplication> X11Workspace::runningApplications()
{
    using namespace x11_workspace_detail;
    if (m_state->connection->hasError()) return {};
    xcb_connection_t* conn = m_state->conn();
    std::vector<ListedWindow> windows;
    std::set<std::int32_t> seenProcesses;
    for (const xcb_window_t window : m_state->clientList()) {
        ListedWindow listed{window, m_state->processOf(window), {}};
        // A process's first window stands for it.
        if (listed.processID > 0 && !seenProcesses.insert(listed.processID).second) continue;
        listed.names = window_identity::readWindowNames(conn, listed.window, m_state->atoms[wmPidAtom]);
        windows.push_back(std::move(listed));
    }

    std::vector<RunningApplication> applications;
    QSet<QString> namedWithoutProcess;
    for (const ListedWindow& listed : windows) {
        const auto identified = window_identity::identifyApplication(listed.names, *m_state->entries);
        if (listed.processID == 0) {
            // Without a process the name is all that tells such applications apart.
            if (!identified || !identified->bundleID || namedWithoutProcess.contains(*identified->bundleID))
                continue;
            namedWithoutProcess.insert(*identified->bundleID);
        }
        RunningApplication app;
        app.processID = listed.processID;
        app.windowID = listed.window;
        if (identified) {
            app.bundleID = identified->bundleID;
            app.name = identified->name;
        }
        applications.push_back(std::move(app));
    }
    return applications;
}

std::optional<QString> X11Workspace::appName(const QString& bundleID)
{
    return m_state->entries->nameFor(bundleID);
}

std::optional<RunningApplication> X11Workspace::applicationOfProcess(std::int32_t processID)
{
    if (processID <= 0 || m_state->connection->hasError()) return std::nullopt;
    for (const xcb_window_t window : m_state->clientList()) {
        // The process's first window stands for it, as in the list of running applications.
        if (m_state->processOf(window) == processID) return m_state->applicationAt(window, processID);
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11Workspace::applicationOfWindow(std::uint64_t windowID)
{
    if (windowID == XCB_WINDOW_NONE || windowID > std::numeric_limits<xcb_window_t>::max() ||
        m_state->connection->hasError())
        return std::nullopt;
    const auto window = xcb_window_t(windowID);
    RunningApplication app = m_state->applicationAt(window, m_state->processOf(window));
    // A window that is gone answers neither.
    if (app.processID == 0 && !app.bundleID && !app.name) return std::nullopt;
    return app;
}

} // namespace tulvo
