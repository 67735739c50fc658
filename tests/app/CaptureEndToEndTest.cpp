// The whole recording path on a real X display: another client copies, the application's capture
// services read the clipboard, and the clip lands in the history database.

#include "history/CaptureServices.h"

#include "AppTestServices.h"
#include "X11AppTest.h"
#include "core/CaptureConfig.h"
#include "core/ContentHash.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"
#include "pasteboard/ClipboardMonitor.h"
#include "platform/x11/X11Connection.h"
#include "storage/ClipStoreSQLite.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tulvo::testing {

namespace capture_end_to_end_detail {

// An application in a process of its own (tulvo_copy_source): a window with the names given, and
// copies made by that process.
class CopyingApplication {
public:
    CopyingApplication(const QString& instance, const QString& windowClass)
    {
        m_process.start(QStringLiteral(TULVO_COPY_SOURCE), {instance, windowClass});
        if (m_process.waitForStarted(10000)) m_windowID = readLine();
    }

    ~CopyingApplication()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    CopyingApplication(const CopyingApplication&) = delete;
    CopyingApplication& operator=(const CopyingApplication&) = delete;

    // Empty when the window could not be shown.
    QString windowID() const { return m_windowID; }

    // Has the application copy `text`; true once it owns the clipboard.
    bool copy(const QByteArray& text)
    {
        m_process.write("copy " + text + '\n');
        return readLine() == u"copied"_qs;
    }

private:
    // The next line the application prints; empty when none comes in time.
    QString readLine()
    {
        const QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return {};
            m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_windowID;
};

} // namespace capture_end_to_end_detail

// The tests share one X server, with no window and nobody owning the clipboard when each starts; each
// has its own history and desktop entries.
class CaptureEndToEndTest : public X11AppTest {
protected:
    void SetUp() override
    {
        X11AppTest::SetUp();
        if (HasFatalFailure()) return;
        // One desktop entry names the editor window of the tests.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath(u"data"_qs).toUtf8());
        ASSERT_TRUE(QDir().mkpath(home.filePath(u"data/applications"_qs)));
        QFile entry(home.filePath(u"data/applications/org.example.Editor.desktop"_qs));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Example Editor\nExec=editor\n"
                    "StartupWMClass=ExampleEditor\n");
        entry.close();

        services = std::make_unique<CaptureServices>(
            x11AppServices(session->display()).historyDeps(),
            [this](const QString& message) { reports << message; }, CaptureConfig::defaults(),
            home.filePath(u"data/Tulvo"_qs));
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(services->monitor(), nullptr);
    }

    void TearDown() override
    {
        services.reset();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    ClipStoreSQLite& store() { return *services->store(); }

    QString textOf(const ClipItem& item)
    {
        auto text = store().plainText(item.id, 1000);
        return text && *text ? (*text)->text : QString();
    }

    std::vector<ClipItem> clips()
    {
        auto page = store().page(SearchQuery{}, std::nullopt, false, 50, std::nullopt);
        return page ? page->items : std::vector<ClipItem>{};
    }

    // Waits until the history holds `count` clips and returns them, newest first.
    std::vector<ClipItem> waitForClips(std::size_t count)
    {
        std::vector<ClipItem> all;
        waitUntil([&] { return (all = clips()).size() >= count; });
        return all;
    }

    // Copies bytes under one target with xclip, as another application does.
    void copy(const QByteArray& bytes, const QString& target = u"UTF8_STRING"_qs)
    {
        const ChildRun run =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, target, u"-i"_qs}, bytes,
                     20.0, ChildOutput::discard);
        ASSERT_TRUE(run.finished && run.exitCode == 0);
    }

    std::unique_ptr<x11_test::TestWindow> activate(const QString& instance, const QString& windowClass)
    {
        auto window = x11_test::TestWindow::show(instance, windowClass);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        EXPECT_TRUE(activateWindow(window->id()));
        return window;
    }

    QByteArray previousDataHome;
    QStringList reports;
    std::unique_ptr<CaptureServices> services;
};

TEST_F(CaptureEndToEndTest, ATextCopiedInTheActiveApplicationIsStoredWithItsKindHashAndSource)
{
    const auto editor = activate(u"editor"_qs, u"ExampleEditor"_qs);
    const QByteArray text = "Meet at https://example.org at noon";
    copy(text);

    const auto stored = waitForClips(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipKind::text);
    EXPECT_EQ(stored[0].contentHash, ContentHash::textData(text));
    EXPECT_EQ(stored[0].source, (SourceApp{u"org.example.Editor"_qs, u"Example Editor"_qs}));
    const auto reps = store().representations(stored[0].id);
    ASSERT_TRUE(reps.has_value());
    ASSERT_EQ(reps->size(), 1u);
    EXPECT_EQ(reps->front(), (Representation{UTI::plainText, text}));
}

TEST_F(CaptureEndToEndTest, AnImageCopyBecomesAnImageClipWithAThumbnail)
{
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    copy(png, u"image/png"_qs);

    const auto stored = waitForClips(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipKind::image);
    EXPECT_EQ(stored[0].contentHash, ContentHash::image(png));
    EXPECT_EQ(stored[0].preview, u"1200 × 600"_qs);
    // The thumbnail is made after the clip is stored.
    std::vector<ClipItem> updated;
    ASSERT_TRUE(waitUntil([&] { return !(updated = clips()).empty() && updated[0].thumbPath.has_value(); }));
    const QImage thumbnail(QDir(store().thumbsDirectory()).filePath(*updated[0].thumbPath));
    EXPECT_EQ(thumbnail.size(), QSize(480, 240));
}

TEST_F(CaptureEndToEndTest, AFileCopyBecomesAFileClip)
{
    const QString path = home.filePath(u"report 2026.pdf"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    copy(QUrl::fromLocalFile(path).toEncoded() + "\r\n", u"text/uri-list"_qs);

    const auto stored = waitForClips(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipKind::fileURL);
    EXPECT_EQ(stored[0].subkind, ClipSubkind::documentFile);
    EXPECT_EQ(stored[0].contentHash, ContentHash::fileURLs({path}));
    EXPECT_EQ(stored[0].preview, u"report 2026.pdf"_qs);
}

TEST_F(CaptureEndToEndTest, ACopyMarkedSecretByAPasswordManagerIsNotStoredOrRead)
{
    auto owner = x11_test::TestSelectionOwner::take(
        {{u"x-kde-passwordManagerHint"_qs, "secret"}, {u"UTF8_STRING"_qs, "hunter2"}});
    ASSERT_TRUE(owner);
    // The copy after it shows that the monitor has looked at the secret one.
    ASSERT_TRUE(waitUntil([&] { return owner->requestedTargets().contains(u"TARGETS"_qs); }));
    copy("after the password");

    const auto stored = waitForClips(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(textOf(stored[0]), u"after the password"_qs);
    EXPECT_FALSE(owner->requestedTargets().contains(u"UTF8_STRING"_qs));
}

TEST_F(CaptureEndToEndTest, CopiesWhilePausedOrFromAnExcludedApplicationAreNotStored)
{
    // Each copy is looked at under the settings of its phase before the settings change.
    const auto copyAndLook = [&](const QByteArray& text) {
        const int before = services->pasteboard()->changeCount();
        copy(text);
        ASSERT_TRUE(waitUntil([&] { return services->pasteboard()->changeCount() != before; }));
        services->monitor()->pollNow();
        // The look is queued on the capture queue: let it finish before the settings change.
        services->monitor()->waitForPendingIngests();
    };

    CaptureConfig paused = CaptureConfig::defaults();
    paused.isPaused = true;
    services->monitor()->apply(paused);
    copyAndLook("while paused");

    CaptureConfig excluding = CaptureConfig::defaults();
    excluding.blacklist = {u"org.example.Editor"_qs};
    services->monitor()->apply(excluding);
    auto editor = activate(u"editor"_qs, u"ExampleEditor"_qs);
    copyAndLook("from the excluded editor");

    editor.reset();
    const auto notes = activate(u"notes"_qs, u"Notes"_qs);
    copy("from the notes window");

    // Neither skipped copy comes back once the settings allow it.
    const auto stored = waitForClips(1);
    services->monitor()->waitForPendingIngests();
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_EQ(textOf(stored[0]), u"from the notes window"_qs);
    EXPECT_EQ(stored[0].source, (SourceApp{u"Notes"_qs, u"Notes"_qs}));
}

TEST_F(CaptureEndToEndTest, ABurstOfCopiesFiftyMillisecondsApartIsRecordedWholeAndInOrder)
{
    constexpr int kCopies = 40;
    constexpr auto kSpacing = std::chrono::milliseconds(50);
    // As standard strings, so that a failure prints readably.
    std::vector<std::string> copied;
    std::unique_ptr<x11_test::TestSelectionOwner> owner;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        // The burst keeps its own pace, whatever the monitor does: this is the input, not a wait for
        // a result. Each copy comes the spacing after the one before holds the clipboard, so that
        // a copy that was late to take it is not followed by a hurried one.
        std::this_thread::sleep_until(next);
        copied.push_back("burst copy " + std::to_string(i));
        owner = x11_test::TestSelectionOwner::take(
            {{u"UTF8_STRING"_qs, QByteArray::fromStdString(copied.back())}});
        ASSERT_TRUE(owner);
        next = std::chrono::steady_clock::now() + kSpacing;
    }

    const auto stored = waitForClips(kCopies);
    std::vector<std::string> recorded;
    for (auto clip = stored.rbegin(); clip != stored.rend(); ++clip)
        recorded.push_back(textOf(*clip).toStdString());
    EXPECT_EQ(recorded, copied);
}

TEST_F(CaptureEndToEndTest, ACopyMadeWhileTheProgramStartsIsRecordedAndOneMadeBeforeIsNot)
{
    // Where in the start the copy comes: once the program's services are made (the settings, the
    // language and the permissions follow before the history opens), or once the history is open.
    for (const bool afterHistory : {false, true}) {
        SCOPED_TRACE(afterHistory ? "after the history opened" : "before the history opened");
        services.reset();
        QDir(home.filePath(u"data/Tulvo"_qs)).removeRecursively();
        const auto before = x11_test::TestSelectionOwner::take({{u"UTF8_STRING"_qs, "before the program"}});
        ASSERT_TRUE(before);
        const AppServices program = x11AppServices(session->display());
        std::unique_ptr<x11_test::TestSelectionOwner> during;
        const auto copyWhileStarting = [&] {
            during = x11_test::TestSelectionOwner::take({{u"UTF8_STRING"_qs, "while the program starts"}});
        };
        if (!afterHistory) copyWhileStarting();
        services = std::make_unique<CaptureServices>(
            program.historyDeps(), [this](const QString& message) { reports << message; },
            home.filePath(u"data/Tulvo"_qs));
        if (afterHistory) copyWhileStarting();
        ASSERT_TRUE(during);
        ASSERT_TRUE(services->startRecording(CaptureConfig::defaults()));
        ASSERT_NE(services->monitor(), nullptr);

        const auto stored = waitForClips(1);
        services->monitor()->waitForPendingIngests();
        ASSERT_EQ(clips().size(), 1u);
        EXPECT_EQ(textOf(stored[0]), u"while the program starts"_qs);
        EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    }
}

TEST_F(CaptureEndToEndTest, ACopyFromAnExcludedApplicationIsNotStoredWhenTheUserSwitchesAwayBeforeItIsRead)
{
    using capture_end_to_end_detail::CopyingApplication;
    CaptureConfig excluding = CaptureConfig::defaults();
    excluding.blacklist = {u"org.example.Editor"_qs};
    services->monitor()->apply(excluding);

    // What a case leaves running: the user switches away from the editor, nothing is closed.
    struct Desktop {
        std::unique_ptr<CopyingApplication> app;
        std::vector<std::unique_ptr<x11_test::TestWindow>> windows;
    };
    struct Case {
        const char* name;
        // Makes the copy in the excluded editor.
        std::function<void(Desktop&)> copy;
    };
    const Case cases[] = {
        {"a copy by a process without a window, while the editor's window is active",
         [&](Desktop& desktop) {
             desktop.windows.push_back(activate(u"editor"_qs, u"ExampleEditor"_qs));
             copy("copied in the editor");
         }},
        {"a copy by the editor's own process, its window active",
         [&](Desktop& desktop) {
             desktop.app = std::make_unique<CopyingApplication>(u"editor"_qs, u"ExampleEditor"_qs);
             ASSERT_FALSE(desktop.app->windowID().isEmpty());
             ASSERT_TRUE(activateWindow(desktop.app->windowID()));
             ASSERT_TRUE(desktop.app->copy("copied in the editor"));
         }},
        {"a copy by the editor's own process while another window is active",
         [&](Desktop& desktop) {
             desktop.app = std::make_unique<CopyingApplication>(u"editor"_qs, u"ExampleEditor"_qs);
             ASSERT_FALSE(desktop.app->windowID().isEmpty());
             desktop.windows.push_back(activate(u"other"_qs, u"Other"_qs));
             ASSERT_TRUE(desktop.app->copy("copied by the editor in the background"));
         }},
    };
    std::size_t sentinels = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitor is held, as a busy one is, so that it reads the copy only after the switch.
        services->monitor()->pause();
        const int before = services->pasteboard()->changeCount();
        Desktop desktop;
        c.copy(desktop);
        ASSERT_TRUE(waitUntil([&] { return services->pasteboard()->changeCount() != before; }));
        const auto notes = activate(u"notes"_qs, u"Notes"_qs);
        services->monitor()->resume();
        services->monitor()->pollNow();
        services->monitor()->waitForPendingIngests();

        // A later copy in the notes window is stored: the excluded one before it was looked at.
        const QString sentinel = u"copied in the notes window, %1"_qs.arg(++sentinels);
        copy(sentinel.toUtf8());
        const auto stored = waitForClips(sentinels);
        services->monitor()->waitForPendingIngests();
        ASSERT_EQ(clips().size(), sentinels);
        EXPECT_EQ(textOf(stored[0]), sentinel);
        EXPECT_EQ(stored[0].source, (SourceApp{u"Notes"_qs, u"Notes"_qs}));
    }
}

} // namespace tulvo::testing
