#include "quicklook/QuickLookWindow.h"
#include "quicklook/QuickLookController.h"

#include "fakes/FakeMediaPlayer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace tulvo::testing {

namespace quicklook_window_test {

QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Page"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Next"));
    }
    return bytes;
}

} // namespace quicklook_window_test

// The real preview window with a controller and a presenter, driven like the clip panel drives them.
class QuickLookWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgetApplication();
        ASSERT_TRUE(root.isValid());
        controller = std::make_shared<QuickLookController>(
            queue, executor,
            QuickLookPanelAccess{[this]() -> QuickLookPanel* { return window.get(); },
                                 [this]() -> QuickLookPanel& { return *window; }},
            fileAccess, root.path());
        presenter->setController(controller);
        window = makeWindow();
        controller->onClose = [this] { ++closed; };
    }

    void TearDown() override { window.reset(); }

    std::unique_ptr<QuickLookWindow> makeWindow(std::shared_ptr<MediaPlayerMaking> players = nullptr)
    {
        auto made = std::make_unique<QuickLookWindow>(fileAccess, texts, queue, executor, std::move(players));
        made->setPresenter(presenter);
        return made;
    }

    // Opens or closes the window on the payload; the file's content is not read yet.
    void toggleWithoutReading(QuickLookPayload payload)
    {
        const bool opens = !window->isVisible();
        controller->toggle([payload](QuickLookController::PayloadCompletion done) { done(payload); });
        queue->runPending();
        // Content without a file of its own is written first, the window opens after.
        if (opens && std::holds_alternative<QuickLookPayload::Data>(payload.value)) {
            ASSERT_TRUE(executor->runNext());
            queue->runPending();
        }
    }

    // Runs the reads under way and shows what they read.
    void settle()
    {
        while (executor->runAll() > 0 || executor->pending() > 0)
            queue->runPending();
        queue->runPending();
    }

    void toggle(QuickLookPayload payload)
    {
        toggleWithoutReading(std::move(payload));
        settle();
    }

    // The name shown under the icon while nothing else is.
    bool showsIconAndName(const QString& name) const
    {
        const QWidget* preview = window->currentPreview();
        if (preview == nullptr) return false;
        for (const QLabel* label : preview->findChildren<QLabel*>())
            if (label->text() == name) return true;
        return false;
    }

    void press(Qt::Key key)
    {
        // A keyboard of the test's own: the application's primary keyboard outlives no test program.
        const QInputDevice keyboard(u"test keyboard"_qs, 1, QInputDevice::DeviceType::Keyboard);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
        // Straight to the window: the application's shortcut handling would make a primary keyboard that
        // the test program cannot tear down in order at exit.
        static_cast<QObject*>(window.get())->event(&event);
    }

    QTemporaryDir root;
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess = std::make_shared<SecurityScopedFileAccess>();
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<QuickLookController> controller;
    std::shared_ptr<QuickLookPresenter> presenter = std::make_shared<QuickLookPresenter>();
    std::shared_ptr<const LocalizationManager> texts = shippedLocalization();
    // Made once the application object exists.
    std::unique_ptr<QuickLookWindow> window;
    int closed = 0;
};

TEST_F(QuickLookWindowTest, ShowsEachKindOfContent)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString ext;
        QuickLookPreviewKind kind;
    };
    const std::vector<Case> cases{
        {"image", quicklook_window_test::pngBytes(), u"png"_qs, QuickLookPreviewKind::image},
        {"image without an extension", quicklook_window_test::pngBytes(), u""_qs,
         QuickLookPreviewKind::image},
        {"text", "line one\nline two\n", u"txt"_qs, QuickLookPreviewKind::text},
        {"html", "<html><body><p>Hello <img src=\"file:///etc/hostname\"></p></body></html>", u"html"_qs,
         QuickLookPreviewKind::html},
        {"rtf", "{\\rtf1\\ansi Hello}", u"rtf"_qs, QuickLookPreviewKind::richText},
        {"pdf", quicklook_window_test::pdfBytes(), u"pdf"_qs, QuickLookPreviewKind::pdf},
        {"unknown", QByteArray("\x00\x01\x02\x03", 4), u"bin"_qs, QuickLookPreviewKind::file},
        {"broken pdf", "%PDF-1.4 broken", u"pdf"_qs, QuickLookPreviewKind::file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggle(QuickLookPayload::data(c.bytes, c.ext));
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(window->currentKind().has_value());
        EXPECT_EQ(*window->currentKind(), c.kind);
        ASSERT_NE(window->currentPreview(), nullptr);
        if (c.kind == QuickLookPreviewKind::text) {
            auto* view = qobject_cast<QPlainTextEdit*>(window->currentPreview());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->toPlainText(), u"line one\nline two\n"_qs);
        }
        if (c.kind == QuickLookPreviewKind::html) {
            auto* view = qobject_cast<QTextBrowser*>(window->currentPreview());
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->toPlainText().startsWith(u"Hello"_qs));
        }
        // Toggling again closes the window, which ends the presenter's control.
        const int before = closed;
        toggle(QuickLookPayload::none());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(closed, before + 1);
        EXPECT_EQ(window->currentPreview(), nullptr);
    }
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Content written to a temporary file is titled by the name it was given, never by that file's
// made-up name; a file of its own keeps its name.
TEST_F(QuickLookWindowTest, WrittenContentIsTitledByItsNameAndAFileByItsOwn)
{
    toggle(QuickLookPayload::data("https://example.com/page", u"txt"_qs, u"https://example.com/page"_qs));
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"https://example.com/page"_qs);
    toggle(QuickLookPayload::none());

    toggle(QuickLookPayload::data("untitled", u"txt"_qs));
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith(QString::fromUtf16(QuickLookController::temporaryFilePrefix)));
    toggle(QuickLookPayload::none());

    QFile own(root.filePath(u"notes.txt"_qs));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("notes");
    own.close();
    toggle(QuickLookPayload::files({QUrl::fromLocalFile(own.fileName())}));
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"notes.txt"_qs);
    toggle(QuickLookPayload::none());
}

// Audio and video play through a player of the window's maker; without one (the multimedia module is
// missing) they are shown as other files are.
TEST_F(QuickLookWindowTest, MediaPlaysThroughAPlayerWhenThereIsOne)
{
    const QString path = root.filePath(u"take.wav"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    file.close();

    toggle(QuickLookPayload::files({QUrl::fromLocalFile(path)}));
    ASSERT_TRUE(window->currentKind().has_value());
    EXPECT_EQ(*window->currentKind(), QuickLookPreviewKind::file);
    toggle(QuickLookPayload::none());

    const auto players = std::make_shared<FakeMediaPlayers>();
    window = makeWindow(players);
    toggle(QuickLookPayload::files({QUrl::fromLocalFile(path)}));
    ASSERT_TRUE(window->currentKind().has_value());
    EXPECT_EQ(*window->currentKind(), QuickLookPreviewKind::media);
    FakeMediaPlayer* player = players->lastMade;
    ASSERT_NE(player, nullptr);
    bool destroyed = false;
    player->destroyed = &destroyed;
    EXPECT_TRUE(player->calls.contains(u"load %1 once"_qs.arg(QUrl::fromLocalFile(path).toString())));
    EXPECT_TRUE(player->frameReceiver);
    auto* button = window->currentPreview()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    const QString play = button->text();
    button->click();
    EXPECT_TRUE(player->running);
    EXPECT_NE(button->text(), play);
    // At its end the button plays it again.
    player->reachEnd();
    EXPECT_EQ(button->text(), play);
    button->click();
    EXPECT_TRUE(player->running);

    toggle(QuickLookPayload::none());
    EXPECT_TRUE(destroyed);
}

TEST_F(QuickLookWindowTest, WhatIsNoRegularFileIsShownByItsIconWhateverItsName)
{
    // FIFOs named like a video and a picture: opening one for reading would wait for a writer.
    for (const QString& name : {u"take.mp4"_qs, u"shot.png"_qs}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = root.filePath(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        toggle(QuickLookPayload::files({QUrl::fromLocalFile(path)}));
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(window->currentKind().has_value());
        EXPECT_EQ(*window->currentKind(), QuickLookPreviewKind::file);
        toggle(QuickLookPayload::none());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(QuickLookWindowTest, SpaceClosesArrowsStepThroughItems)
{
    QTemporaryDir files;
    QStringList paths;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        paths << file.fileName();
    }
    toggle(QuickLookPayload::files(
        {QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])}));
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentIndex(), 0);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    settle();
    EXPECT_EQ(window->currentIndex(), 2);
    const auto* text = qobject_cast<QPlainTextEdit*>(window->currentPreview());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), u"three.txt"_qs);
    press(Qt::Key_Left);
    EXPECT_EQ(window->currentIndex(), 1);

    press(Qt::Key_Space);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(controller->items().empty());
    // Files previewed in place are left alone.
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(QuickLookWindowTest, TheFileIsReadAndDecodedOffTheGuiThreadBehindItsIcon)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString ext;
        QuickLookPreviewKind kind;
    };
    const std::vector<Case> cases{
        {"image", quicklook_window_test::pngBytes(), u"png"_qs, QuickLookPreviewKind::image},
        {"pdf", quicklook_window_test::pdfBytes(), u"pdf"_qs, QuickLookPreviewKind::pdf},
        {"text", "words", u"txt"_qs, QuickLookPreviewKind::text},
        {"html", "<html><body><p>Hello <b>there</b></p></body></html>", u"html"_qs,
         QuickLookPreviewKind::html},
        {"unknown", QByteArray("\x00\x01", 2), u"bin"_qs, QuickLookPreviewKind::file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggleWithoutReading(QuickLookPayload::data(c.bytes, c.ext));
        ASSERT_TRUE(window->isVisible());
        // Nothing of the file was read on the GUI thread: the read waits on the executor, and the
        // window shows the file's icon and name meanwhile.
        EXPECT_EQ(executor->pending(), 1u);
        EXPECT_TRUE(window->isLoading());
        EXPECT_EQ(window->currentKind(), std::nullopt);
        EXPECT_TRUE(showsIconAndName(window->windowTitle()));

        // The read (and for HTML the parsing) runs on a thread of its own, as on the executor; the GUI
        // thread only shows what comes back.
        std::thread reader([&] { executor->runNext(); });
        reader.join();
        EXPECT_TRUE(window->isLoading());
        queue->runPending();
        EXPECT_FALSE(window->isLoading());
        EXPECT_EQ(window->currentKind(), c.kind);
        if (c.kind == QuickLookPreviewKind::html) {
            auto* view = qobject_cast<QTextBrowser*>(window->currentPreview());
            ASSERT_NE(view, nullptr);
            // The document parsed on the other thread is the one shown, handed to the GUI thread and
            // owned by the view.
            EXPECT_EQ(view->document()->thread(), QThread::currentThread());
            EXPECT_EQ(view->document()->parent(), view);
            EXPECT_EQ(view->toPlainText(), u"Hello there"_qs);
            EXPECT_EQ(view->document()->defaultFont(), view->font());
        }
        toggle(QuickLookPayload::none());
    }
}

// HTML is parsed where it is read, into a document that loads nothing the markup names, whichever
// view shows it: neither a style sheet nor a picture from the disk.
TEST_F(QuickLookWindowTest, ParsedHtmlLoadsNothingItNames)
{
    QFile sheet(root.filePath(u"red.css"_qs));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("p { color: #ff0000; }");
    sheet.close();
    QFile picture(root.filePath(u"picture.png"_qs));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(quicklook_window_test::pngBytes());
    picture.close();
    const QUrl sheetURL = QUrl::fromLocalFile(sheet.fileName());
    const QUrl pictureURL = QUrl::fromLocalFile(picture.fileName());
    QFile page(root.filePath(u"page.html"_qs));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        u"<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
        u"<body><p>Hello<img src=\"%2\"></p></body></html>"_qs.arg(sheetURL.toString(), pictureURL.toString())
            .toUtf8());
    page.close();

    QuickLookContent content;
    std::thread reader(
        [&] { content = loadQuickLookContent(*fileAccess, *texts, QUrl::fromLocalFile(page.fileName())); });
    reader.join();
    ASSERT_EQ(content.kind, QuickLookPreviewKind::html);
    ASSERT_NE(content.html, nullptr);
    EXPECT_EQ(content.html->thread(), QThread::currentThread()) << "the document belongs to the GUI thread";
    EXPECT_TRUE(content.html->toPlainText().startsWith(u"Hello"_qs));
    QTextCursor cursor(content.html.get());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_NE(cursor.charFormat().foreground().color(), QColor(Qt::red)) << "the style sheet was loaded";
    EXPECT_FALSE(content.html->resource(QTextDocument::ImageResource, pictureURL).isValid())
        << "the picture was loaded";
}

TEST_F(QuickLookWindowTest, ContentReadForAnItemTheUserLeftIsDropped)
{
    QTemporaryDir files;
    std::vector<QUrl> urls;
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        urls.push_back(QUrl::fromLocalFile(file.fileName()));
    }
    const auto shownText = [this] {
        const auto* view = qobject_cast<QPlainTextEdit*>(window->currentPreview());
        return view ? view->toPlainText() : QString();
    };

    // Stepped on before the first item was read; the second item's read finishes first.
    toggleWithoutReading(QuickLookPayload::files(urls));
    press(Qt::Key_Right);
    ASSERT_EQ(executor->pending(), 2u);
    ASSERT_TRUE(executor->runNewest());
    queue->runPending();
    EXPECT_EQ(window->currentIndex(), 1);
    EXPECT_EQ(shownText(), u"two.txt"_qs);
    // The first item's content comes late and changes nothing.
    ASSERT_TRUE(executor->runNext());
    queue->runPending();
    EXPECT_EQ(window->currentIndex(), 1);
    EXPECT_EQ(shownText(), u"two.txt"_qs);
    EXPECT_EQ(window->currentKind(), QuickLookPreviewKind::text);

    // Closed before its content came: the window stays empty.
    press(Qt::Key_Left);
    window->orderOut();
    settle();
    EXPECT_EQ(window->currentPreview(), nullptr);
    EXPECT_EQ(window->currentKind(), std::nullopt);

    // Gone before its content came: nothing arrives at it.
    toggleWithoutReading(QuickLookPayload::files(urls));
    ASSERT_EQ(executor->pending(), 1u);
    window.reset();
    settle();
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(QuickLookWindowTest, WithoutAControllerNobodyTakesControl)
{
    presenter->setController({});
    controller->onClose = {};
    toggle(QuickLookPayload::data("words", u"txt"_qs));
    ASSERT_TRUE(window->isVisible());
    // No data source: nothing to show, and closing reaches no controller.
    EXPECT_EQ(window->currentPreview(), nullptr);
    window->orderOut();
    ASSERT_TRUE(controller->tempDir().has_value());
    EXPECT_TRUE(QFileInfo(*controller->tempDir()).isDir());
    controller->handleClose();
}

} // namespace tulvo::testing
