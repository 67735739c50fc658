#include "platform/x11/X11Connection.h"

#include "fakes/XvfbSession.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tulvo::x11_connection_test {

// The atom another client of the display gets for `name`.
xcb_atom_t atomOfAnotherClient(const char* name)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    auto* reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    xcb_disconnect(conn);
    return atom;
}

class X11ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = XvfbSession::start();
        ASSERT_TRUE(started) << started.error().toStdString();
        session = std::move(*started);
        auto opened = X11Connection::open(session->display());
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        display = std::move(*opened);
    }

    std::unique_ptr<XvfbSession> session;
    std::shared_ptr<X11Connection> display;
};

TEST_F(X11ConnectionTest, AtomsAreTheServersAndAreAskedForOnce)
{
    EXPECT_EQ(display->display(), session->display());
    EXPECT_FALSE(display->hasError());
    EXPECT_EQ(display->atom("WM_CLASS"), XCB_ATOM_WM_CLASS);

    // The atoms of every name in order, a repeated name included, the same as another client's.
    const auto atoms = display->atoms({"TULVO_TEST_ONE", "TULVO_TEST_TWO", "TULVO_TEST_ONE"});
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_NE(atoms[0], XCB_ATOM_NONE);
    EXPECT_NE(atoms[0], atoms[1]);
    EXPECT_EQ(atoms[2], atoms[0]);
    EXPECT_EQ(atoms[1], atomOfAnotherClient("TULVO_TEST_TWO"));

    // Names of atoms, also of one this connection never interned; none for an atom nobody made.
    const xcb_atom_t foreign = atomOfAnotherClient("TULVO_TEST_FOREIGN");
    EXPECT_EQ(display->atomNames({atoms[1], foreign, XCB_ATOM_WM_CLASS, 0x3fffffff}),
              (QStringList{"TULVO_TEST_TWO", "TULVO_TEST_FOREIGN", "WM_CLASS", QString()}));
    EXPECT_EQ(display->atom("TULVO_TEST_FOREIGN"), foreign);

    // Once the server is gone, known atoms still answer from the cache and new ones are none.
    session.reset();
    EXPECT_EQ(display->atom("TULVO_TEST_NEW"), XCB_ATOM_NONE);
    EXPECT_TRUE(display->hasError());
    EXPECT_EQ(display->atom("TULVO_TEST_TWO"), atoms[1]);
    EXPECT_EQ(display->atomNames({foreign}), QStringList{"TULVO_TEST_FOREIGN"});
}

TEST_F(X11ConnectionTest, ServerTimestampsComeFromTheServer)
{
    const std::uint32_t first = display->serverTime();
    EXPECT_NE(first, XCB_CURRENT_TIME);
    const std::uint32_t second = display->serverTime();
    EXPECT_GE(second, first);

    // Events nobody asked for (typing tools change the keymap, which every client is told) do not
    // stand in the way.
    ASSERT_TRUE(runChild("xdotool", {"type", "✓"}).exitCode == 0);
    EXPECT_GE(display->serverTime(), second);

    session.reset();
    EXPECT_EQ(display->serverTime(), XCB_CURRENT_TIME);
}

TEST(X11ConnectionOpen, FailsWithAReasonWithoutADisplay)
{
    const auto opened = X11Connection::open("no display here");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), (X11Error{X11Error::Kind::connect, "no display here"}));

    int unused = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const QString nobody = QStringLiteral(":%1").arg(unused);
    const auto unserved = X11Connection::open(nobody);
    ASSERT_FALSE(unserved);
    EXPECT_EQ(unserved.error(), (X11Error{X11Error::Kind::connect, nobody}));
}

} // namespace tulvo::x11_connection_test
