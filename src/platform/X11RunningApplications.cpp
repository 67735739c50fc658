#include "platform/X11RunningApplications.h"

#include "platform/DesktopEntries.h"
#include "platform/WindowIdentity.h"
#include "platform/XcbSupport.h"

#include <QSet>

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

namespace tulvo {

namespace x11_running_applications_detail {

constexpr std::uint32_t kMaxClientListWords = 4096;

// One listed window with what it says about its owner.
struct ListedWindow {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::int32_t processID = 0;
    window_identity::WindowNames names;
};

} // namespace x11_running_applications_detail

struct X11RunningApplications::State : window_identity::Session {};

std::expected<std::unique_ptr<X11RunningApplications>, X11Error>
X11RunningApplications::open(const QString& display, std::shared_ptr<DesktopEntries> entries)
{
    auto state = std::make_unique<State>();
    if (auto connected =
            window_identity::connect(*state, display, QStringLiteral("_NET_CLIENT_LIST"), std::move(entries));
        !connected)
        return std::unexpected(connected.error());
    return std::unique_ptr<X11RunningApplications>(new X11RunningApplications(std::move(state)));
}

X11RunningApplications::X11RunningApplications(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11RunningApplications::~X11RunningApplications() = default;

std::vector<RunningApplication> X11RunningApplications::runningApplications()
{
    using namespace x11_running_applications_detail;
    std::vector<ListedWindow> windows;
    {
        std::lock_guard guard(state_->mutex);
        xcb_connection_t* conn = state_->connection.get();
        if (xcb_connection_has_error(conn)) return {};
        const auto list = window_identity::readProperty(conn, state_->root, state_->rootProperty,
                                                        XCB_ATOM_WINDOW, kMaxClientListWords);
        if (!list || list->format != 32) return {};
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / 4;
        std::set<std::int32_t> seenProcesses;
        for (int i = 0; i < count; ++i) {
            ListedWindow listed{ids[i], 0, {}};
            const auto pid = window_identity::processID(conn, listed.window, state_->wmPid);
            if (pid && *pid > 0 && *pid <= std::uint32_t(INT32_MAX)) listed.processID = std::int32_t(*pid);
            // A process's first window stands for it.
            if (listed.processID > 0 && !seenProcesses.insert(listed.processID).second) continue;
            listed.names = window_identity::readWindowNames(conn, listed.window, state_->wmPid);
            windows.push_back(std::move(listed));
        }
    }

    std::vector<RunningApplication> applications;
    QSet<QString> namedWithoutProcess;
    for (const ListedWindow& listed : windows) {
        const auto identified = window_identity::identifyApplication(listed.names, *state_->entries);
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

} // namespace tulvo
