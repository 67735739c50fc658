#include "platform/x11/X11WindowListing.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowCapturer.h"

#include "fakes/XvfbSession.h"

#include <QColor>
#include <QColorSpace>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tulvo::x11_window_listing_test {

// Windows of a client connection of the test's own, with the properties other applications would
// set: owner, type, state, opacity, title, or no window manager at all (override-redirect).
class WindowMaker {
public:
    // What a window says about itself; set with the chained calls.
    struct Options {
        QRect geometry{50, 50, 200, 100};
        std::optional<std::uint32_t> pid;
        QByteArray title;
        const char* type = nullptr;
        const char* state = nullptr;
        std::optional<std::uint32_t> opacity;
        bool overrideRedirect = false;
        QColor background = Qt::white;

        Options& at(QRect r)
        {
            geometry = r;
            return *this;
        }
        Options& owner(std::uint32_t p)
        {
            pid = p;
            return *this;
        }
        Options& named(QByteArray t)
        {
            title = std::move(t);
            return *this;
        }
        Options& ofType(const char* t)
        {
            type = t;
            return *this;
        }
        Options& inState(const char* s)
        {
            state = s;
            return *this;
        }
        Options& withOpacity(std::uint32_t o)
        {
            opacity = o;
            return *this;
        }
        Options& unmanaged()
        {
            overrideRedirect = true;
            return *this;
        }
        Options& filled(QColor c)
        {
            background = c;
            return *this;
        }
    };

    WindowMaker() : m_conn(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_conn)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~WindowMaker() { xcb_disconnect(m_conn); }
    WindowMaker(const WindowMaker&) = delete;
    WindowMaker& operator=(const WindowMaker&) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_conn) && m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* connection() const { return m_conn; }

    xcb_atom_t atom(const char* name) const
    {
        auto* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Creates and maps a window; the caller waits for the window manager where it matters.
    xcb_window_t create(const Options& o, bool map = true)
    {
        const xcb_window_t window = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {std::uint32_t(o.background.rgb() & 0xffffff),
                                        std::uint32_t(o.overrideRedirect)};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, m_root, std::int16_t(o.geometry.x()),
                          std::int16_t(o.geometry.y()), std::uint16_t(o.geometry.width()),
                          std::uint16_t(o.geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (o.pid) setCardinal(window, "_NET_WM_PID", *o.pid);
        if (o.opacity) setCardinal(window, "_NET_WM_WINDOW_OPACITY", *o.opacity);
        if (!o.title.isEmpty())
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                                atom("UTF8_STRING"), 8, std::uint32_t(o.title.size()), o.title.constData());
        if (o.type) setAtom(window, "_NET_WM_WINDOW_TYPE", o.type);
        if (o.state) setAtom(window, "_NET_WM_STATE", o.state);
        // Where the window asked to be, also when the window manager would place it elsewhere.
        if (!o.overrideRedirect) {
            std::uint32_t hints[18] = {};
            hints[0] = 1 | 4; // user position, program position
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        if (map) xcb_map_window(m_conn, window);
        sync();
        return window;
    }

    void sync() const { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

private:
    void setCardinal(xcb_window_t window, const char* name, std::uint32_t value)
    {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
    }
    void setAtom(xcb_window_t window, const char* name, const char* value)
    {
        const xcb_atom_t a = atom(value);
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_ATOM, 32, 1, &a);
    }

    xcb_connection_t* m_conn;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

const WindowDescription* find(const WindowList& windows, std::int64_t number)
{
    for (const WindowDescription& w : windows)
        if (w.number == number) return &w;
    return nullptr;
}

int indexOf(const WindowList& windows, std::int64_t number)
{
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].number == number) return int(i);
    return -1;
}

// A Tk window of a process of its own, in two known colours: a blue window with an orange square at
// (20, 20).
class TkWindow {
public:
    static constexpr QRgb kBackground = 0x1e90ff;
    static constexpr QRgb kSquare = 0xff8000;

    bool start(const QString& title)
    {
        if (!m_dir.isValid()) return false;
        const QString script = m_dir.filePath(QStringLiteral("window.tcl"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral("wm title . {%1}\n"
                                  "wm geometry . 160x120+300+200\n"
                                  ". configure -background #1e90ff\n"
                                  "frame .square -background #ff8000 -width 40 -height 30\n"
                                  "place .square -x 20 -y 20\n")
                       .arg(title)
                       .toUtf8());
        file.close();
        m_process.start(QStringLiteral("wish"), {script});
        return m_process.waitForStarted(20000);
    }
    ~TkWindow()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }

    std::int64_t pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

class X11WindowListingTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        connection = *display;
        listing = std::make_unique<X11WindowListing>(connection);
        windows = std::make_unique<WindowMaker>();
        ASSERT_TRUE(windows->isConnected());
    }

    // The list as soon as it satisfies `ready`.
    WindowList listWhen(const std::function<bool(const WindowList&)>& ready)
    {
        WindowList list;
        waitUntil([&] {
            list = listing->onScreenWindows();
            return ready(list);
        });
        return list;
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowListing> listing;
    std::unique_ptr<WindowMaker> windows;
};

TEST_F(X11WindowListingTest, ListsWindowsFrontToBackWithLevelsOwnersOpacityAndTitles)
{
    const xcb_window_t normal = windows->create(WindowMaker::Options()
                                                    .at({60, 70, 200, 100})
                                                    .owner(11111)
                                                    .named("Notes – Ünïcode")
                                                    .withOpacity(0x80000000));
    const xcb_window_t above = windows->create(
        WindowMaker::Options().at({400, 70, 150, 120}).owner(22222).inState("_NET_WM_STATE_ABOVE"));
    const xcb_window_t dock = windows->create(
        WindowMaker::Options().at({0, 760, 1280, 40}).owner(33333).ofType("_NET_WM_WINDOW_TYPE_DOCK"));
    // A one-pixel window past the window manager, as window managers and toolkits keep for
    // themselves; made before the menu, so it is on screen once the menu is listed.
    const xcb_window_t helper = windows->create(WindowMaker::Options().at({0, 0, 1, 1}).owner(66666).unmanaged());
    const xcb_window_t popup = windows->create(WindowMaker::Options()
                                                   .at({70, 90, 120, 160})
                                                   .owner(44444)
                                                   .ofType("_NET_WM_WINDOW_TYPE_POPUP_MENU")
                                                   .unmanaged());
    const xcb_window_t unmapped = windows->create(WindowMaker::Options().owner(55555), false);

    const WindowList list = listWhen([&](const WindowList& l) {
        return find(l, normal) && find(l, above) && find(l, dock) && find(l, popup);
    });
    ASSERT_TRUE(find(list, normal) && find(list, above) && find(list, dock) && find(list, popup));
    EXPECT_EQ(find(list, unmapped), nullptr);
    // Not an open menu: nobody sees it.
    EXPECT_EQ(find(list, helper), nullptr);

    // Menus in front of docks, docks in front of "keep above" windows, those in front of normal ones.
    EXPECT_LT(indexOf(list, popup), indexOf(list, dock));
    EXPECT_LT(indexOf(list, dock), indexOf(list, above));
    EXPECT_LT(indexOf(list, above), indexOf(list, normal));
    EXPECT_EQ(find(list, popup)->layer, WindowLevel::popUpMenu);
    EXPECT_EQ(find(list, dock)->layer, WindowLevel::dock);
    EXPECT_EQ(find(list, above)->layer, WindowLevel::floating);
    EXPECT_EQ(find(list, normal)->layer, WindowLevel::normal);

    const WindowDescription& n = *find(list, normal);
    EXPECT_EQ(n.ownerPID, 11111);
    EXPECT_EQ(find(list, popup)->ownerPID, 44444);
    EXPECT_EQ(n.title, QStringLiteral("Notes – Ünïcode"));
    ASSERT_TRUE(n.alpha);
    EXPECT_NEAR(*n.alpha, 0.5, 0.001);
    EXPECT_FALSE(find(list, above)->alpha);
    // The frame: the client area with the window manager's title bar around it.
    ASSERT_TRUE(n.bounds);
    EXPECT_GE(n.bounds->width(), 200);
    EXPECT_GT(n.bounds->height(), 100);
    EXPECT_TRUE(n.bounds->contains(QRectF(60, 70, 200, 100))) << n.bounds->x() << "," << n.bounds->y();
    // A window nobody manages is its own frame.
    EXPECT_EQ(find(list, popup)->bounds, QRectF(70, 90, 120, 160));
}

TEST_F(X11WindowListingTest, FollowsTheStackingAndLeavesMinimisedWindowsOut)
{
    const xcb_window_t first = windows->create(WindowMaker::Options().at({60, 60, 200, 100}).owner(1));
    const xcb_window_t second = windows->create(WindowMaker::Options().at({100, 100, 200, 100}).owner(2));
    WindowList list = listWhen([&](const WindowList& l) {
        return indexOf(l, second) >= 0 && indexOf(l, first) >= 0 && indexOf(l, second) < indexOf(l, first);
    });
    ASSERT_LT(indexOf(list, second), indexOf(list, first));
    ASSERT_GE(indexOf(list, second), 0);

    // Raised to the front, the first window comes first.
    const QString firstID = QString::number(first);
    ASSERT_TRUE(activateWindow(firstID));
    list = listWhen([&](const WindowList& l) {
        return indexOf(l, first) >= 0 && indexOf(l, first) < indexOf(l, second);
    });
    EXPECT_LT(indexOf(list, first), indexOf(list, second));

    ASSERT_TRUE(runChild(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), firstID}).finished);
    list = listWhen([&](const WindowList& l) { return indexOf(l, first) < 0; });
    EXPECT_EQ(indexOf(list, first), -1);
    EXPECT_GE(indexOf(list, second), 0);
}

TEST_F(X11WindowListingTest, NamesTheProcessOfAWindowThatDoesNotTellIt)
{
    TkWindow tk;
    ASSERT_TRUE(tk.start(QStringLiteral("Capture target")));
    const WindowList list = listWhen([](const WindowList& l) {
        return std::ranges::any_of(l, [](const WindowDescription& w) { return w.title == "Capture target"; });
    });
    const auto it =
        std::ranges::find_if(list, [](const WindowDescription& w) { return w.title == "Capture target"; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->ownerPID, tk.pid());
    EXPECT_EQ(it->layer, WindowLevel::normal);
}

TEST_F(X11WindowListingTest, ABrokenConnectionListsNothing)
{
    windows->create(WindowMaker::Options().owner(1));
    ASSERT_FALSE(listWhen([](const WindowList& l) { return !l.empty(); }).empty());
    x11.end();
    EXPECT_TRUE(listing->onScreenWindows().empty());
}

class X11WindowCapturerTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        connection = *display;
        listing = std::make_unique<X11WindowListing>(connection);
        capturer = std::make_unique<X11WindowCapturer>(connection);
        ASSERT_TRUE(capturer->isAvailable());
        windows = std::make_unique<WindowMaker>();
        ASSERT_TRUE(windows->isConnected());
    }

    // The Tk window's entry in the list once it is on screen.
    std::optional<WindowDescription> showTk(TkWindow& tk)
    {
        if (!tk.start(QStringLiteral("Grab me"))) return std::nullopt;
        std::optional<WindowDescription> found;
        waitUntil([&] {
            for (const WindowDescription& w : listing->onScreenWindows())
                if (w.title == "Grab me") found = w;
            return found.has_value();
        });
        return found;
    }

    // The Tk window's picture once it shows both colours where they belong: the client area sits at
    // the bottom right of the frame, the square 20 pixels into it.
    std::optional<QImage> grabTk(std::uint32_t id)
    {
        std::optional<QImage> image;
        waitUntil([&] {
            image = capturer->captureWindow(id);
            if (!image || image->width() < 160 || image->height() < 120) return false;
            const QPoint client(image->width() - 160, image->height() - 120);
            return image->pixel(client + QPoint(5, 5)) == (0xff000000 | TkWindow::kBackground) &&
                   image->pixel(client + QPoint(30, 30)) == (0xff000000 | TkWindow::kSquare);
        });
        return image;
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowListing> listing;
    std::unique_ptr<X11WindowCapturer> capturer;
    std::unique_ptr<WindowMaker> windows;
};

TEST_F(X11WindowCapturerTest, GrabsAWindowWithItsFrameAndGivesItBack)
{
    TkWindow tk;
    const auto window = showTk(tk);
    ASSERT_TRUE(window && window->bounds);
    const auto image = grabTk(std::uint32_t(*window->number));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), window->bounds->size().toSize());
    EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_FALSE(image->hasAlphaChannel());

    // Redirection ended with the grab: nobody can name the frame's pixmap any more.
    xcb_connection_t* other = windows->connection();
    xcb_window_t frame = xcb_window_t(*window->number);
    for (;;) {
        auto* tree = xcb_query_tree_reply(other, xcb_query_tree(other, frame), nullptr);
        ASSERT_NE(tree, nullptr);
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == xcb_setup_roots_iterator(xcb_get_setup(other)).data->root) break;
        frame = parent;
    }
    auto* error = xcb_request_check(
        other, xcb_composite_name_window_pixmap_checked(other, frame, xcb_generate_id(other)));
    EXPECT_NE(error, nullptr);
    std::free(error);
}

TEST_F(X11WindowCapturerTest, UnderACompositorCoveredPartsComeBackToo)
{
    // A stand-in compositing manager: every top-level window draws into its own pixmap.
    const xcb_window_t root = connection->root();
    xcb_connection_t* compositor = windows->connection();
    auto* error = xcb_request_check(compositor, xcb_composite_redirect_subwindows_checked(
                                                    compositor, root, XCB_COMPOSITE_REDIRECT_MANUAL));
    ASSERT_EQ(error, nullptr);

    TkWindow tk;
    const auto window = showTk(tk);
    ASSERT_TRUE(window && window->bounds);
    // A window of another colour over the whole Tk window.
    windows->create(WindowMaker::Options()
                        .at(window->bounds->toRect().adjusted(-10, -10, 10, 10))
                        .filled(Qt::green)
                        .unmanaged());
    ASSERT_TRUE(grabTk(std::uint32_t(*window->number)));
}

TEST_F(X11WindowCapturerTest, GivesNothingForWindowsThatAreGoneOrHidden)
{
    const xcb_window_t hidden = windows->create(WindowMaker::Options().owner(1), false);
    EXPECT_EQ(capturer->captureWindow(hidden), std::nullopt);
    xcb_destroy_window(windows->connection(), hidden);
    windows->sync();
    EXPECT_EQ(capturer->captureWindow(hidden), std::nullopt);
    EXPECT_EQ(capturer->captureWindow(0), std::nullopt);
}

} // namespace tulvo::x11_window_listing_test
