#include "platform/x11/X11PasswordEntryProbe.h"

#include "fakes/XvfbSession.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tulvo {
namespace x11_password_entry_probe_test {

// Another program on the display, which may take the keyboard as a passphrase prompt does.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    std::uint8_t grabKeyboard()
    {
        auto* reply = xcb_grab_keyboard_reply(m_connection,
                                              xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                              nullptr);
        const std::uint8_t status = reply ? reply->status : 0xff;
        std::free(reply);
        return status;
    }
    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        settle();
    }

private:
    void settle()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

class X11PasswordEntryProbeTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }
    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
    }
    static inline SuiteXvfbSession x11;
};

TEST_F(X11PasswordEntryProbeTest, AnotherClientsKeyboardGrabMeansAPasswordMayBeTyped)
{
    X11PasswordEntryProbe probe;
    OtherClient prompt;
    EXPECT_FALSE(probe.passwordMayBeTyped());

    ASSERT_EQ(prompt.grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    EXPECT_TRUE(probe.passwordMayBeTyped());
    EXPECT_TRUE(probe.passwordMayBeTyped()) << "asking again leaves the prompt's grab alone";
    prompt.ungrabKeyboard();

    EXPECT_FALSE(probe.passwordMayBeTyped());
    EXPECT_EQ(prompt.grabKeyboard(), XCB_GRAB_STATUS_SUCCESS) << "the probe let the keyboard go";
    prompt.ungrabKeyboard();
}

TEST(X11PasswordEntryProbeOpen, WithoutADisplayItSaysAPasswordMayBeTyped)
{
    X11PasswordEntryProbe probe(QStringLiteral(":9999"));
    EXPECT_TRUE(probe.passwordMayBeTyped());
}

} // namespace x11_password_entry_probe_test
} // namespace tulvo
