#include "platform/x11/X11Workspace.h"

#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tulvo::x11_workspace_test {

using x11_test::TestWindow;

class X11WorkspaceTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        entries = std::make_shared<DesktopEntries>(QStringList{dataHome.filePath("applications")}, QString());
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        auto opened = X11Workspace::open(*display, entries);
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        workspace = std::move(*opened);
    }

    void writeEntry(const QString& fileName, const QByteArray& text)
    {
        ASSERT_TRUE(QDir().mkpath(dataHome.filePath("applications")));
        QFile file(dataHome.filePath("applications/" + fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Shows a window and has the window manager activate it.
    std::unique_ptr<TestWindow> activate(const QString& instance, const QString& windowClass)
    {
        auto window = TestWindow::show(instance, windowClass);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        EXPECT_TRUE(activateWindow(window->id()));
        return window;
    }

    // Polls until the frontmost application is `expected`; the last answer otherwise.
    std::optional<SourceApp> frontmostBecomes(const std::optional<SourceApp>& expected)
    {
        std::optional<SourceApp> last;
        waitUntil([&] { return (last = sourceApp(workspace->frontmostApplication())) == expected; });
        return last;
    }

    static inline SuiteXvfbSession x11;
    QTemporaryDir dataHome;
    std::shared_ptr<DesktopEntries> entries;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(X11WorkspaceTest, TheActiveWindowNamesTheFrontmostApplication)
{
    // Nothing is active on a fresh desktop.
    EXPECT_EQ(workspace->frontmostApplication(), std::nullopt);

    const auto plain = activate("tulvo-probe", "TulvoProbe");
    ASSERT_TRUE(plain);
    const SourceApp byClass{"TulvoProbe", "TulvoProbe"};
    EXPECT_EQ(frontmostBecomes(byClass), byClass);

    // Once a desktop entry claims the window class, the application goes by the entry.
    writeEntry("org.example.ProbeViewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe Viewer\nStartupWMClass=TulvoProbe\n");
    const SourceApp byEntry{"org.example.ProbeViewer", "Probe Viewer"};
    EXPECT_EQ(sourceApp(workspace->frontmostApplication()), byEntry);
    EXPECT_EQ(workspace->appName("org.example.ProbeViewer"), "Probe Viewer");
    EXPECT_EQ(workspace->appName("TulvoProbe"), "Probe Viewer");
    EXPECT_EQ(workspace->appName("org.example.Unknown"), std::nullopt);

    // A window without a class is named after its process's program.
    const auto classless = activate("", "");
    ASSERT_TRUE(classless);
    const SourceApp byProgram{"tulvo_platform_tests", "tulvo_platform_tests"};
    EXPECT_EQ(frontmostBecomes(byProgram), byProgram);
}

TEST_F(X11WorkspaceTest, AProcessIsNamedByItsFirstListedWindowAndAWindowByItsOwnNames)
{
    writeEntry("org.example.ProbeViewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe Viewer\nStartupWMClass=TulvoProbe\n");
    // Both windows name this test's process.
    const auto first = TestWindow::show("tulvo-probe", "TulvoProbe");
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return workspace->runningApplications().size() == 1; }));
    auto second = TestWindow::show("notes", "Notes");
    ASSERT_TRUE(second);
    const std::uint64_t firstID = first->id().toULongLong();
    const std::uint64_t secondID = second->id().toULongLong();
    const std::int32_t self = std::int32_t(::getpid());

    const RunningApplication viewer{self, u"org.example.ProbeViewer"_qs, u"Probe Viewer"_qs, firstID};
    EXPECT_EQ(workspace->applicationOfProcess(self), viewer);
    // Neither window needs to be active; each is named by its own class.
    EXPECT_EQ(workspace->applicationOfWindow(firstID), viewer);
    EXPECT_EQ(workspace->applicationOfWindow(secondID),
              (RunningApplication{self, u"Notes"_qs, u"Notes"_qs, secondID}));

    // A process without a listed window, and no process or window at all.
    const ChildRun shell = runChild(u"sh"_qs, {u"-c"_qs, u"echo $$"_qs});
    ASSERT_TRUE(shell.finished);
    const std::int32_t windowless = shell.output.trimmed().toInt();
    ASSERT_GT(windowless, 0);
    EXPECT_EQ(workspace->applicationOfProcess(windowless), std::nullopt);
    EXPECT_EQ(workspace->applicationOfProcess(0), std::nullopt);
    EXPECT_EQ(workspace->applicationOfWindow(0), std::nullopt);

    // A window that is gone names nothing (once the server has seen its client go).
    second.reset();
    EXPECT_TRUE(waitUntil([&] { return workspace->applicationOfWindow(secondID) == std::nullopt; }));
}

} // namespace tulvo::x11_workspace_test
