#include "platform/x11/X11ScrollWheelPoster.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowListing.h"

#include "fakes/XvfbSession.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace tulvo::x11_scroll_wheel_test {

// A Tk window with a long text that prints the fraction scrolled off its top each time it moves.
constexpr const char* kScrollTarget = R"(
import tkinter as tk
root = tk.Tk()
root.geometry('300x200+100+100')
text = tk.Text(root)
text.pack(fill='both', expand=True)
for i in range(2000):
    text.insert('end', 'line %d\n' % i)
text.configure(yscrollcommand=lambda first, last: print(first, flush=True))
def ready():
    text.wait_visibility()
    print('ready', flush=True)
root.after(0, ready)
root.mainloop()
)";

const QRect kTargetArea(100, 100, 300, 200);

class ScrollTarget {
public:
    ScrollTarget()
    {
        m_process.start(u"python3"_qs, {u"-c"_qs, QString::fromLatin1(kScrollTarget)});
        m_process.waitForStarted(10'000);
    }
    ~ScrollTarget()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    ScrollTarget(const ScrollTarget&) = delete;
    ScrollTarget& operator=(const ScrollTarget&) = delete;

    std::int32_t pid() const { return static_cast<std::int32_t>(m_process.processId()); }

    // Reads what the window printed until a fraction satisfies `test`; the last fraction read, or
    // none when none did within a generous time.
    std::optional<double> waitForFraction(const std::function<bool(double)>& test)
    {
        std::optional<double> found;
        waitForLine([&](const QString& line) {
            bool ok = false;
            const double fraction = line.toDouble(&ok);
            if (ok && test(fraction)) found = fraction;
            return found.has_value();
        });
        return found;
    }

    // Waits until the text's own window is on screen, so that a wheel click at it reaches the text.
    bool waitForReady()
    {
        return waitForLine([](const QString& line) { return line == u"ready"_qs; });
    }

private:
    bool waitForLine(const std::function<bool(const QString&)>& wanted)
    {
        const QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine())
                if (wanted(QString::fromLatin1(m_process.readLine()).trimmed())) return true;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    QProcess m_process;
};

} // namespace tulvo::x11_scroll_wheel_test

using namespace tulvo;
using namespace tulvo::x11_scroll_wheel_test;

class X11ScrollWheelPosterTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        connection = *display;
        listing = std::make_shared<X11WindowListing>(connection);
        poster = std::make_unique<X11ScrollWheelPoster>(connection, listing);
    }

    // Waits until the target's window shows its text and is the window at the middle of its area
    // (the window manager may place it a moment after it first draws).
    bool targetShown(ScrollTarget& target)
    {
        if (!target.waitForReady()) return false;
        return waitUntil(
            [&] { return poster->targetWindow(target.pid(), kTargetArea.center()).has_value(); });
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11WindowListing> listing;
    std::unique_ptr<X11ScrollWheelPoster> poster;
};

TEST_F(X11ScrollWheelPosterTest, WheelLinesThroughTheInputStreamScrollTheWindowUnderThePointer)
{
    EXPECT_TRUE(poster->canPost());
    ScrollTarget target;
    ASSERT_TRUE(targetShown(target));
    poster->warpPointer(kTargetArea.center());
    poster->postWheel(-3, kTargetArea.center(), std::nullopt);
    const auto down = target.waitForFraction([](double fraction) { return fraction > 0; });
    ASSERT_TRUE(down);
    // Further down, then all the way back up.
    poster->postWheel(-3, kTargetArea.center(), std::nullopt);
    ASSERT_TRUE(target.waitForFraction([&](double fraction) { return fraction > *down; }));
    poster->postWheel(12, kTargetArea.center(), std::nullopt);
    EXPECT_TRUE(target.waitForFraction([](double fraction) { return fraction == 0; }));
}

TEST_F(X11ScrollWheelPosterTest, WheelLinesSentToTheProcessScrollItsWindowWhereverThePointerIs)
{
    ScrollTarget target;
    ASSERT_TRUE(targetShown(target));
    poster->warpPointer(QPoint(5, 5));
    const auto window = poster->targetWindow(target.pid(), kTargetArea.center());
    ASSERT_TRUE(window);
    poster->postWheel(-2, kTargetArea.center(), target.pid());
    EXPECT_TRUE(target.waitForFraction([](double fraction) { return fraction > 0; }));
}

TEST_F(X11ScrollWheelPosterTest, AProcessWithoutAWindowAtThePointGetsNothing)
{
    ScrollTarget target;
    ASSERT_TRUE(targetShown(target));
    EXPECT_TRUE(poster->targetWindow(target.pid(), kTargetArea.center()));
    EXPECT_EQ(poster->targetWindow(target.pid(), QPoint(1000, 700)), std::nullopt);
    EXPECT_EQ(poster->targetWindow(target.pid() + 100000, kTargetArea.center()), std::nullopt);
}
