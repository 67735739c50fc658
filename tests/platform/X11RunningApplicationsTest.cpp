#include "platform/x11/X11Workspace.h"

#include "fakes/XvfbSession.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tulvo {

// Readable failure messages.
void PrintTo(const RunningApplication& app, std::ostream* out)
{
    *out << "{pid " << app.processID << ", " << app.bundleID.value_or("(no id)").toStdString() << ", "
         << app.name.value_or("(no name)").toStdString() << ", window " << app.windowID << "}";
}

} // namespace tulvo

namespace tulvo::x11_running_applications_test {

// Top-level windows of one client connection whose WM_CLASS and _NET_WM_PID the test chooses, so
// that windows can stand for other processes.
class WindowMaker {
public:
    WindowMaker()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_wmPid = intern("_NET_WM_PID");
        m_clientList = intern("_NET_CLIENT_LIST");
    }
    ~WindowMaker() { xcb_disconnect(m_conn); }
    WindowMaker(const WindowMaker&) = delete;
    WindowMaker& operator=(const WindowMaker&) = delete;

    bool isConnected() const
    {
        return !xcb_connection_has_error(m_conn) && m_wmPid != XCB_ATOM_NONE && m_clientList != XCB_ATOM_NONE;
    }

    // Maps a window and waits until the window manager lists it; an empty class gives no WM_CLASS,
    // no pid no _NET_WM_PID.
    xcb_window_t show(const QByteArray& windowClass, std::optional<std::uint32_t> pid)
    {
        const xcb_window_t window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!windowClass.isEmpty()) {
            const QByteArray names = windowClass.toLower() + '\0' + windowClass + '\0';
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                std::uint32_t(names.size()), names.constData());
        }
        if (pid)
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, m_wmPid, XCB_ATOM_CARDINAL, 32, 1,
                                &*pid);
        // A window manager that is still starting may miss a map request: map it again until it is
        // listed.
        const bool listed = waitUntil([&] {
            xcb_unmap_window(m_conn, window);
            xcb_map_window(m_conn, window);
            xcb_flush(m_conn);
            return waitUntil([&] { return isListed(window); }, 1.0);
        });
        EXPECT_TRUE(listed) << "the window manager did not list window " << window;
        return window;
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_conn, window);
        xcb_flush(m_conn);
    }

private:
    xcb_atom_t intern(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    bool isListed(xcb_window_t window) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        bool found = false;
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            found = std::count(ids, ids + xcb_get_property_value_length(reply) / 4, window) > 0;
        }
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_wmPid = XCB_ATOM_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
};

class X11RunningApplicationsTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(QDir().mkpath(dataHome.filePath("applications")));
        QFile entry(dataHome.filePath("applications/org.example.Viewer.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nStartupWMClass=ViewerClass\n");
        entry.close();

        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        auto opened = X11Workspace::open(
            *display,
            std::make_shared<DesktopEntries>(QStringList{dataHome.filePath("applications")}, QString()));
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        running = std::move(*opened);
        windows = std::make_unique<WindowMaker>();
        ASSERT_TRUE(windows->isConnected());
    }

    // Polls until the window manager's list gives `expected`; the last answer otherwise.
    std::vector<RunningApplication> listBecomes(const std::vector<RunningApplication>& expected)
    {
        std::vector<RunningApplication> last;
        waitUntil([&] { return (last = running->runningApplications()) == expected; });
        return last;
    }

    static inline SuiteXvfbSession x11;
    QTemporaryDir dataHome;
    std::unique_ptr<X11Workspace> running;
    std::unique_ptr<WindowMaker> windows;
};

TEST_F(X11RunningApplicationsTest, OneApplicationPerProcessInTheWindowManagersOrder)
{
    EXPECT_EQ(running->runningApplications(), std::vector<RunningApplication>{});

    const std::uint32_t ownPid = std::uint32_t(::getpid());
    const xcb_window_t viewer = windows->show("ViewerClass", 1001);
    const xcb_window_t secondViewer = windows->show("ViewerClass", 1001);
    const xcb_window_t tool = windows->show("OtherTool", 1002);
    const xcb_window_t remote = windows->show("Remote", std::nullopt);
    windows->show("Remote", std::nullopt);
    windows->show("", std::nullopt);
    const xcb_window_t classless = windows->show("", ownPid);

    const std::vector<RunningApplication> expected{
        // Named by the desktop entry that claims its class.
        {1001, "org.example.Viewer", "Viewer", viewer},
        {1002, "OtherTool", "OtherTool", tool},
        // Without a process, the same name is one application; without a name it is left out.
        {0, "Remote", "Remote", remote},
        // A window without a class goes by its process's program.
        {std::int32_t(ownPid), "tulvo_platform_tests", "tulvo_platform_tests", classless},
    };
    EXPECT_EQ(listBecomes(expected), expected);

    // The process's next window stands for it once the first is gone.
    windows->destroy(viewer);
    std::vector<RunningApplication> afterClose = expected;
    afterClose.front().windowID = secondViewer;
    EXPECT_EQ(listBecomes(afterClose), afterClose);
}

} // namespace tulvo::x11_running_applications_test
