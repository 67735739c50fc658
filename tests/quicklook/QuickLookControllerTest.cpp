#include "quicklook/QuickLookController.h"

#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDevice>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace tulvo::testing {

namespace quicklook_controller_test {

// Records what the controller asks of the panel.
class RecordingPanel final : public QuickLookPanel {
public:
    bool isPanelVisible() const override { return visible; }
    void orderOut() override
    {
        ++orderOutCount;
        visible = false;
    }
    void makeKeyAndOrderFront() override
    {
        ++frontCount;
        visible = true;
    }
    void reloadData() override { ++reloadCount; }
    void setDataSource(std::weak_ptr<QuickLookPreviewDataSource> source) override
    {
        dataSource = std::move(source);
    }
    void setDelegate(std::weak_ptr<QuickLookPreviewDelegate> value) override { delegate = std::move(value); }

    bool visible = false;
    int orderOutCount = 0;
    int frontCount = 0;
    int reloadCount = 0;
    std::weak_ptr<QuickLookPreviewDataSource> dataSource;
    std::weak_ptr<QuickLookPreviewDelegate> delegate;
};

} // namespace quicklook_controller_test

class QuickLookControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        controller = std::make_shared<QuickLookController>(
            queue, executor,
            QuickLookPanelAccess{[this]() -> QuickLookPanel* { return panelExists ? &panel : nullptr; },
                                 [this]() -> QuickLookPanel& {
                                     panelExists = true;
                                     return panel;
                                 }},
            fileAccess, root.path());
    }

    // Toggles with a provider that answers at once, then lets the main queue and the executor run.
    void open(QuickLookPayload payload)
    {
        controller->toggle([payload](QuickLookController::PayloadCompletion done) { done(payload); });
        settle();
    }

    // Toggles, leaving what the executor is asked to do waiting.
    void openWithoutWriting(QuickLookPayload payload)
    {
        controller->toggle([payload](QuickLookController::PayloadCompletion done) { done(payload); });
        queue->runPending();
    }

    void settle()
    {
        do
            queue->runPending();
        while (executor->runAll() > 0);
    }

    // The files of the private folders under the root.
    QStringList temporaryFiles() const
    {
        QStringList files;
        for (const QString& folder : temporaryFolders())
            for (const QString& name : QDir(root.filePath(folder)).entryList(QDir::Files))
                files << folder + u'/' + name;
        return files;
    }

    QStringList temporaryFolders() const
    {
        return QDir(root.path()).entryList({QStringLiteral("tulvo-ql-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess = std::make_shared<SecurityScopedFileAccess>();
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    quicklook_controller_test::RecordingPanel panel;
    bool panelExists = false;
    std::shared_ptr<QuickLookController> controller;
};

TEST_F(QuickLookControllerTest, DataIsWrittenToANewOwnerOnlyFileInAPrivateFolder)
{
    const QByteArray bytes("some clip content\n");
    open(QuickLookPayload::data(bytes, QStringLiteral("txt")));

    ASSERT_EQ(controller->items().size(), 1u);
    ASSERT_TRUE(controller->tempDir().has_value());
    const QString folder = *controller->tempDir();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(u"tulvo-ql-"));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                 QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());

    const QString path = controller->items().front().url.toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^preview-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.txt$"))
            .match(QFileInfo(path).fileName())
            .hasMatch())
        << QFileInfo(path).fileName().toStdString();
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);

    EXPECT_TRUE(controller->access().has_value());
    EXPECT_EQ(panel.frontCount, 1);
    EXPECT_EQ(panel.reloadCount, 1);
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(QuickLookControllerTest, ExtensionsKeepOnlyLettersAndDigitsAndNeverLeaveTheFolder)
{
    struct Case {
        QString ext;
        QString suffix; // what follows the UUID
    };
    const std::vector<Case> cases{
        {u"png"_qs, u".png"_qs},
        {u"../../../etc/passwd"_qs, u".etcpasswd"_qs},
        {u"/tmp/evil"_qs, u".tmpevil"_qs},
        {u"p n\\g"_qs, u".png"_qs},
        {u"tar.gz"_qs, u".targz"_qs},
        {u"\u00F1o\u00F1o"_qs, u".oo"_qs},
        {u"abcdefghijklmnopqrstuvwxyz"_qs, u".abcdefghijklmnop"_qs},
        {u""_qs, u""_qs},
        {u"../.."_qs, u""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        controller->handleClose();
        panel.visible = false;
        open(QuickLookPayload::data("x", c.ext));
        ASSERT_EQ(controller->items().size(), 1u);
        const QFileInfo written(controller->items().front().url.toLocalFile());
        EXPECT_TRUE(written.exists());
        EXPECT_EQ(written.absolutePath(), QFileInfo(*controller->tempDir()).absoluteFilePath());
        EXPECT_EQ(written.fileName().mid(QStringLiteral("preview-").size() + 36), c.suffix);
    }
}

TEST_F(QuickLookControllerTest, ToggleWhileVisibleClosesWithoutAskingTheProvider)
{
    open(QuickLookPayload::data("x", u"txt"_qs));
    ASSERT_TRUE(controller->isVisible());
    bool asked = false;
    controller->toggle([&](QuickLookController::PayloadCompletion) { asked = true; });
    queue->runPending();
    EXPECT_FALSE(asked);
    EXPECT_EQ(panel.orderOutCount, 1);
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(QuickLookControllerTest, PayloadsWithoutFilesLeaveTheOpenPreviewAsItWas)
{
    QFile existing(root.filePath(u"existing.txt"_qs));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    open(QuickLookPayload::files({QUrl::fromLocalFile(existing.fileName())}));
    const std::vector<QuickLookItem> before = controller->items();
    ASSERT_EQ(before.size(), 1u);
    panel.visible = false; // the user looks elsewhere; the controller state stays

    open(QuickLookPayload::none());
    EXPECT_EQ(controller->items(), before);
    EXPECT_EQ(panel.frontCount, 1);

    // A folder that cannot be made: the root is a file.
    QFile blocker(root.filePath(u"blocker"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto failing = std::make_shared<QuickLookController>(
        queue, executor,
        QuickLookPanelAccess{[this]() -> QuickLookPanel* { return &panel; },
                             [this]() -> QuickLookPanel& { return panel; }},
        fileAccess, blocker.fileName());
    failing->toggle(
        [](QuickLookController::PayloadCompletion done) { done(QuickLookPayload::data("x", u"txt"_qs)); });
    settle();
    EXPECT_TRUE(failing->items().empty());
    EXPECT_FALSE(failing->access().has_value());
    EXPECT_EQ(panel.frontCount, 1);
}

TEST_F(QuickLookControllerTest, ClosingRemovesEveryTemporaryFileAndTheFolder)
{
    open(QuickLookPayload::data("one", u"txt"_qs));
    panel.visible = false;
    open(QuickLookPayload::data("two", u"txt"_qs));
    ASSERT_TRUE(controller->tempDir().has_value());
    const QString folder = *controller->tempDir();
    EXPECT_EQ(QDir(folder).entryList({u"preview-*"_qs}, QDir::Files).size(), 2);
    EXPECT_EQ(temporaryFolders().size(), 1);

    int closed = 0;
    controller->onClose = [&] { ++closed; };
    controller->handleClose();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(temporaryFolders().isEmpty());
    EXPECT_TRUE(controller->items().empty());
    EXPECT_FALSE(controller->access().has_value());
    EXPECT_EQ(closed, 1);

    // Closing again (no folder) is harmless, and the next preview makes a new folder.
    controller->handleClose();
    EXPECT_EQ(closed, 2);
    panel.visible = false;
    open(QuickLookPayload::data("three", u"txt"_qs));
    ASSERT_TRUE(controller->tempDir().has_value());
    EXPECT_NE(*controller->tempDir(), folder);
    EXPECT_TRUE(QFileInfo(*controller->tempDir()).isDir());
}

TEST_F(QuickLookControllerTest, ThePayloadIsTakenOnTheMainQueueWhateverThreadAnswers)
{
    QuickLookController::PayloadCompletion pending;
    controller->toggle([&](QuickLookController::PayloadCompletion done) { pending = std::move(done); });
    ASSERT_TRUE(pending);
    std::thread other([&] { pending(QuickLookPayload::data("late", u"txt"_qs)); });
    other.join();
    EXPECT_TRUE(controller->items().empty());
    settle();
    EXPECT_EQ(controller->items().size(), 1u);
}

TEST_F(QuickLookControllerTest, ContentIsWrittenOffTheGuiThreadAndThePanelOpensOnceItsFileIsThere)
{
    openWithoutWriting(QuickLookPayload::data("late content", u"txt"_qs));
    // The GUI thread has written nothing, not even the folder: the write waits on the executor.
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_TRUE(temporaryFolders().isEmpty());
    EXPECT_TRUE(controller->items().empty());
    EXPECT_EQ(panel.frontCount, 0);

    // The write runs on a thread of its own, as on the executor; the panel opens on the main queue.
    std::thread writer([&] { executor->runNext(); });
    writer.join();
    EXPECT_EQ(panel.frontCount, 0);
    queue->runPending();
    ASSERT_EQ(controller->items().size(), 1u);
    EXPECT_EQ(panel.frontCount, 1);
    EXPECT_EQ(panel.reloadCount, 1);
    ASSERT_TRUE(controller->tempDir().has_value());
    QFile file(controller->items().front().url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "late content");
    EXPECT_EQ(QFileInfo(file.fileName()).absolutePath(),
              QFileInfo(*controller->tempDir()).absoluteFilePath());

    // The next preview writes into the same folder.
    panel.visible = false;
    open(QuickLookPayload::data("next", u"txt"_qs));
    EXPECT_EQ(temporaryFolders().size(), 1);
    EXPECT_EQ(temporaryFiles().size(), 2);
}

TEST_F(QuickLookControllerTest, AWriteOvertakenByANewerPreviewOrACloseShowsNothingAndLeavesNoFile)
{
    QFile existing(root.filePath(u"existing.txt"_qs));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QUrl existingURL = QUrl::fromLocalFile(existing.fileName());

    struct Case {
        const char* name;
        // What overtakes the write of "first"; the content of the item shown afterwards, if any.
        std::function<void()> overtake;
        std::optional<QString> shown;
    };
    const std::vector<Case> cases{
        {"a newer clip, written first",
         [&] {
             openWithoutWriting(QuickLookPayload::data("second", u"txt"_qs));
             ASSERT_TRUE(executor->runNewest());
             queue->runPending();
         },
         u"second"_qs},
        {"a newer clip, written after",
         [&] { openWithoutWriting(QuickLookPayload::data("second", u"txt"_qs)); }, u"second"_qs},
        {"a file clip", [&] { openWithoutWriting(QuickLookPayload::files({existingURL})); }, u""_qs},
        {"the panel closing", [&] { controller->handleClose(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->handleClose();
        settle();
        panel = {};
        openWithoutWriting(QuickLookPayload::data("first", u"txt"_qs));
        ASSERT_EQ(executor->pending(), 1u);
        c.overtake();
        settle();

        QStringList contents;
        for (const QuickLookItem& item : controller->items()) {
            QFile file(item.url.toLocalFile());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents << QString::fromUtf8(file.readAll());
        }
        if (!c.shown) {
            EXPECT_TRUE(contents.isEmpty());
            EXPECT_EQ(panel.frontCount, 0);
            EXPECT_TRUE(temporaryFolders().isEmpty());
            continue;
        }
        EXPECT_EQ(contents, QStringList{*c.shown});
        EXPECT_EQ(panel.frontCount, 1) << "the overtaken write opens nothing";
        // Of the clips written, only the shown one's file is left, in the folder the controller knows.
        QStringList expectedFiles;
        if (controller->tempDir()) {
            expectedFiles
                << QDir(root.path()).relativeFilePath(controller->items().front().url.toLocalFile());
            EXPECT_EQ(temporaryFolders(), QStringList{QFileInfo(*controller->tempDir()).fileName()});
        }
        EXPECT_EQ(temporaryFiles(), expectedFiles);
    }
}

TEST_F(QuickLookControllerTest, DataSourceAndKeys)
{
    // A keyboard of the test's own: the application's primary keyboard outlives no test program.
    const QInputDevice keyboard(u"test keyboard"_qs, 1, QInputDevice::DeviceType::Keyboard);
    QFile a(root.filePath(u"a.txt"_qs)), b(root.filePath(u"b.txt"_qs));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    const std::vector<QUrl> urls{QUrl::fromLocalFile(a.fileName()), QUrl::fromLocalFile(b.fileName())};
    open(QuickLookPayload::files(urls));

    EXPECT_EQ(controller->numberOfPreviewItems(), 2);
    ASSERT_TRUE(controller->previewItemAt(1).has_value());
    EXPECT_EQ(controller->previewItemAt(1)->previewItemURL(), urls[1]);
    EXPECT_FALSE(controller->previewItemAt(2).has_value());
    EXPECT_FALSE(controller->previewItemAt(-1).has_value());

    const QKeyEvent otherKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, QString(), false, 1,
                             &keyboard);
    EXPECT_FALSE(controller->handlePreviewPanelEvent(otherKey));
    const QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, 0, 0, 0, QString(), false, 1,
                            &keyboard);
    EXPECT_FALSE(controller->handlePreviewPanelEvent(spaceUp));
    EXPECT_TRUE(panel.visible);
    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 0, 0, 0, u" "_qs, false, 1,
                          &keyboard);
    EXPECT_TRUE(controller->handlePreviewPanelEvent(space));
    EXPECT_FALSE(panel.visible);
}

TEST_F(QuickLookControllerTest, PresenterHandsControlToTheControllerItHolds)
{
    QuickLookPresenter presenter;
    EXPECT_FALSE(presenter.acceptsPreviewPanelControl());
    presenter.setController(controller);
    EXPECT_TRUE(presenter.acceptsPreviewPanelControl());

    presenter.beginPreviewPanelControl(panel);
    EXPECT_EQ(panel.dataSource.lock().get(), static_cast<QuickLookPreviewDataSource*>(controller.get()));
    EXPECT_EQ(panel.delegate.lock().get(), static_cast<QuickLookPreviewDelegate*>(controller.get()));

    open(QuickLookPayload::data("x", u"txt"_qs));
    int closed = 0;
    controller->onClose = [&] { ++closed; };
    presenter.endPreviewPanelControl(panel);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(temporaryFolders().isEmpty());

    // The presenter holds the controller weakly.
    std::weak_ptr<QuickLookController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(presenter.acceptsPreviewPanelControl());
}

TEST(QuickLookControllerRoot, RuntimeFolderWhenItExistsElseTheTemporaryFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(QuickLookController::defaultTemporaryRoot(), runtime.path());
    qputenv("XDG_RUNTIME_DIR", runtime.filePath(u"missing"_qs).toUtf8());
    EXPECT_EQ(QuickLookController::defaultTemporaryRoot(), QDir::tempPath());
    qputenv("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_EQ(QuickLookController::defaultTemporaryRoot(), QDir::tempPath());
    if (had)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace tulvo::testing
