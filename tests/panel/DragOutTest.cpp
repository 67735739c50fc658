#include "PanelFeatureFixture.h"
#include "core/UTI.h"
#include "panel/DragOutContents.h"
#include "panel/DragTempFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace {

QByteArray encoded(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

} // namespace

// ---- File names -------------------------------------------------------------------------------

TEST(DragSuggestedNameTest, TitlesBecomeSafeFileNames)
{
    struct Case {
        std::optional<QString> title;
        QString expected;
    };
    const QString sixtyA(60, QLatin1Char('a'));
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("Tulvo.png")},
        {QString(), QStringLiteral("Tulvo.png")},
        {QStringLiteral("   "), QStringLiteral("Tulvo.png")},
        {QStringLiteral("one/two:three"), QStringLiteral("one two three.png")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a b c.png")},
        {QStringLiteral("//a::b//"), QStringLiteral("a b.png")},
        // Control characters and the other separators never reach the file system.
        {QStringLiteral("bell\u0007null") + QChar(0) + QStringLiteral("end"),
         QStringLiteral("bell null end.png")},
        {QStringLiteral("back\\slash\rreturn\u2028line"), QStringLiteral("back slash return line.png")},
        {QStringLiteral("/\n\t"), QStringLiteral("Tulvo.png")},
        {QStringLiteral(".."), QStringLiteral("Tulvo.png")},
        {QString(100, QLatin1Char('a')), sixtyA + QStringLiteral(".png")},
        // A character outside the basic plane is never cut in half.
        {QString(59, QLatin1Char('a')) + QStringLiteral("\U0001F600tail"),
         QString(59, QLatin1Char('a')) + QStringLiteral(".png")},
    };
    for (const Case& c : cases) {
        ClipItem clip;
        clip.customTitle = c.title;
        EXPECT_EQ(DragOutContents::suggestedName(clip, QStringLiteral("png")), c.expected)
            << c.title.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// ---- Contents per kind ------------------------------------------------------------------------

class DragContentsTest : public ::testing::Test {
protected:
    std::vector<DragContent> resolve(ClipKind kind, std::vector<Representation> reps,
                                     std::optional<QString> storeText = std::nullopt,
                                     QString name = "Tulvo.png")
    {
        store->setRepresentations(7, std::move(reps));
        store->setPlainText(7, std::move(storeText));
        last = DragOutContents::resolve({7, kind, std::move(name)}, *store, files);
        return last.contents;
    }

    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    QTemporaryDir root;
    DragTempFiles files{root.path()};
    ResolvedDragContents last;
};

TEST_F(DragContentsTest, TextKindsGiveOneTextItemFromTheRepresentationOrTheStore)
{
    struct Case {
        ClipKind kind;
        std::vector<Representation> reps;
        std::optional<QString> storeText;
        std::vector<DragContent> expected;
    };
    const auto text = [](QString t) {
        DragContent c;
        c.plainText = std::move(t);
        return c;
    };
    const Representation utf8{UTI::plainText, QByteArrayLiteral("caf\xc3\xa9")};
    const Representation invalid{UTI::plainText, QByteArrayLiteral("\xff\xfe bad")};
    const std::vector<Case> cases = {
        {ClipKind::text, {utf8}, QStringLiteral("store"), {text(QStringLiteral("café"))}},
        {ClipKind::link,
         {},
         QStringLiteral("https://example.org"),
         {text(QStringLiteral("https://example.org"))}},
        {ClipKind::color, {invalid}, QStringLiteral("#ff0000"), {text(QStringLiteral("#ff0000"))}},
        {ClipKind::other, {}, std::nullopt, {}},
        {ClipKind::text, {}, QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.kind, c.reps, c.storeText), c.expected) << static_cast<int>(c.kind);
}

TEST_F(DragContentsTest, RichTextAndHtmlCarryTheirDataBesideTheText)
{
    const QByteArray rtf = QByteArrayLiteral("{\\rtf1 hi}");
    const QByteArray html = QByteArrayLiteral("<b>hi</b>");
    DragContent richExpected;
    richExpected.rtf = rtf;
    richExpected.plainText = QStringLiteral("hi");
    EXPECT_EQ(resolve(ClipKind::richText, {{UTI::html, html}, {UTI::rtf, rtf}, {UTI::plainText, "hi"}}),
              std::vector{richExpected});
    DragContent htmlExpected;
    htmlExpected.html = html;
    htmlExpected.plainText = QStringLiteral("from store");
    EXPECT_EQ(resolve(ClipKind::html, {{UTI::rtf, rtf}, {UTI::html, html}}, QStringLiteral("from store")),
              std::vector{htmlExpected});
    // Without its data and without any text, the item is still made; it is simply empty.
    EXPECT_EQ(resolve(ClipKind::richText, {}), std::vector{DragContent{}});
}

TEST_F(DragContentsTest, AFileClipGivesOneFileItemPerPath)
{
    const auto contents = resolve(ClipKind::fileURL, {{UTI::fileURL, "file:///tmp/a.txt"},
                                                      {UTI::fileURL, "file:///tmp/b%20c.png"},
                                                      {UTI::fileURL, "file:///tmp/d"}});
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[0].fileURL, QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")));
    EXPECT_EQ(contents[1].fileURL, QUrl::fromLocalFile(QStringLiteral("/tmp/b c.png")));
    for (const DragContent& content : contents) {
        EXPECT_FALSE(content.plainText || content.pngData || content.rtf || content.html);
    }
    EXPECT_TRUE(resolve(ClipKind::fileURL, {}).empty());
}

TEST_F(DragContentsTest, AnImageGoesAsPngDataAndAsAPrivateFile)
{
    const QByteArray png = encoded("PNG");
    const auto contents = resolve(ClipKind::image, {{UTI::tiff, encoded("TIFF")}, {UTI::png, png}},
                                  std::nullopt, QStringLiteral("one two three.png"));
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].pngData, png);
    ASSERT_TRUE(contents[0].fileURL);
    const QString path = contents[0].fileURL->toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("one two three.png"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);
    // root/tulvo-drag (0700) / one new folder (0700) / the file (0600).
    const QString dragFolder = QFileInfo(path).absolutePath();
    EXPECT_EQ(QFileInfo(dragFolder).absolutePath(), files.folder());
    EXPECT_EQ(modeOf(files.folder()), 0700u);
    EXPECT_EQ(modeOf(dragFolder), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(last.temporaryFolders, std::vector<QString>{dragFolder});

    // Every drag gets its own folder.
    const auto again = resolve(ClipKind::image, {{UTI::png, png}});
    ASSERT_TRUE(again.at(0).fileURL);
    EXPECT_NE(QFileInfo(again[0].fileURL->toLocalFile()).absolutePath(), dragFolder);
}

TEST_F(DragContentsTest, AnImageWithoutPngIsConvertedAndAnUndecodableOneGivesNothing)
{
    const auto converted =
        resolve(ClipKind::image, {{UTI::plainText, "not an image"}, {UTI::jpeg, encoded("JPEG")}});
    ASSERT_EQ(converted.size(), 1u);
    ASSERT_TRUE(converted[0].pngData);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*converted[0].pngData, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(3, 2));

    EXPECT_TRUE(resolve(ClipKind::image, {{UTI::tiff, "garbage"}}).empty());
    EXPECT_TRUE(last.temporaryFolders.empty());
}

TEST_F(DragContentsTest, AFolderThatIsNotPrivateIsRefusedAndTheImageGoesAsDataOnly)
{
    // Someone else's folder (here: a link to one) in place of ours is never written into.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), files.folder()));
    const auto contents = resolve(ClipKind::image, {{UTI::png, encoded("PNG")}});
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_TRUE(contents[0].pngData);
    EXPECT_FALSE(contents[0].fileURL);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(DragContentsTest, AStoreFailureGivesNothing)
{
    store->setFailing(InMemoryClipStore::Operation::representations,
                      StoreFailure::database(5, QStringLiteral("busy")));
    EXPECT_TRUE(resolve(ClipKind::text, {{UTI::plainText, "x"}}, QStringLiteral("x")).empty());
}

TEST(DragMimeDataTest, ItemsBecomeOneMimeData)
{
    DragContent first;
    first.plainText = QStringLiteral("one");
    first.rtf = QByteArrayLiteral("{\\rtf1 one}");
    DragContent second;
    second.plainText = QStringLiteral("two");
    second.pngData = QByteArrayLiteral("png");
    second.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"));
    DragContent third;
    third.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/y.txt"));
    const auto mime = DragOutContents::makeMimeData({first, second, third});
    EXPECT_EQ(mime->text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(mime->data(QStringLiteral("text/rtf")), *first.rtf);
    EXPECT_EQ(mime->data(QStringLiteral("image/png")), QByteArrayLiteral("png"));
    EXPECT_EQ(mime->urls(), (QList<QUrl>{*second.fileURL, *third.fileURL}));
    EXPECT_FALSE(mime->hasHtml());
}

TEST(DragTempFilesTest, TheRuntimeFolderIsPreferredAndTheCacheFolderIsTheFallback)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(DragTempFiles::defaultRoot(), runtime.path());
    for (const QByteArray& unusable :
         {QByteArray(), QByteArrayLiteral("relative/dir"), QByteArrayLiteral("/no/such/dir")}) {
        qputenv("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(DragTempFiles::defaultRoot(),
                  QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(DragTempFilesTest, OnlyPlainNamesAreWrittenAndOnlyDragFoldersRemoved)
{
    QTemporaryDir root;
    const DragTempFiles files(root.path());
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("../x.png"), QStringLiteral("a/b.png")})
        EXPECT_EQ(files.write(name, "x"), std::unexpected(DragFileError::invalidName)) << name.toStdString();

    // A path outside the drag folder is left alone.
    QTemporaryDir outside;
    QFile keep(QDir(outside.path()).filePath(QStringLiteral("keep")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    files.remove(outside.path());
    files.remove(files.folder() + QStringLiteral("/../") + QFileInfo(outside.path()).fileName());
    EXPECT_TRUE(keep.exists());
}

// Whatever stands at the drag folder's name must be a real folder: a file or a link to a folder
// elsewhere gets no image written through it.
TEST(DragTempFilesTest, NothingIsWrittenThroughAFileOrALinkAtTheDragFolder)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path();
    struct Case {
        const char* name;
        std::function<bool(const QString&)> occupy;
    };
    const std::vector<Case> cases{
        {"a file",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         }},
        {"a link to a folder", [&](const QString& path) { return QFile::link(target, path); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const DragTempFiles files(root.path());
        ASSERT_TRUE(c.occupy(files.folder())) << c.name;
        EXPECT_EQ(files.write(QStringLiteral("image.png"), "x"),
                  std::unexpected(DragFileError::foreignFolder))
            << c.name;
    }
    EXPECT_TRUE(QDir(target).isEmpty());
}

// ---- Preparing, dragging and closing ---------------------------------------------------------

class DragOutTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        for (ClipID id = 1; id <= 5; ++id) {
            store->add(clip(id, ClipKind::text));
            store->setRepresentations(id, {{UTI::plainText, QByteArray::number(id)}});
        }
        makeModel();
    }
    std::vector<QString> payloadTexts() const
    {
        std::vector<QString> texts;
        for (const DragContent& content : state().drag.pendingDragWriters.value())
            texts.push_back(content.plainText.value_or(QString()));
        return texts;
    }
    QString imageFolder()
    {
        const auto& writers = state().drag.pendingDragWriters;
        if (!writers || writers->empty() || !writers->front().fileURL) return {};
        return QFileInfo(writers->front().fileURL->toLocalFile()).absolutePath();
    }
    void addImage(ClipID id, const QString& title)
    {
        store->add(clip(id, ClipKind::image, title));
        store->setRepresentations(id, {{UTI::png, encoded("PNG")}});
        settle();
    }
};

TEST_F(DragOutTest, PressingAMemberOfTheMultiSelectionDragsItInSelectionOrder)
{
    model->selectionRules().setMultiSelectionOrder({2, 4, 1});
    model->prepareDragPayload(clipAt(3)); // id 2
    EXPECT_EQ(state().drag.pendingDragItemID, 2);
    EXPECT_EQ(state().drag.draggingItemIDs, (std::vector<ClipID>{2, 4, 1}));
    settle();
    EXPECT_EQ(payloadTexts(), (std::vector<QString>{"2", "4", "1"}));

    // A clip outside the multi-selection goes alone.
    model->prepareDragPayload(clipAt(0)); // id 5
    EXPECT_EQ(state().drag.draggingItemIDs, std::vector<ClipID>{5});
    settle();
    EXPECT_EQ(payloadTexts(), std::vector<QString>{"5"});
}

TEST_F(DragOutTest, APayloadOvertakenByANewerPressIsDroppedWithItsFiles)
{
    addImage(10, QStringLiteral("first"));
    executor->setRunsAtOnce(false);
    model->prepareDragPayload(clipAt(0)); // the image, id 10
    model->prepareDragPayload(clipAt(1)); // id 5
    EXPECT_FALSE(state().drag.pendingDragWriters) << "no payload is ready before the store answered";
    // The image's resolve runs first but its answer is outdated by the second press.
    executor->runNext();
    const QStringList writtenFolders =
        QDir(DragTempFiles(dragRoot.path()).folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(writtenFolders.size(), 1);
    settle();
    EXPECT_EQ(payloadTexts(), std::vector<QString>{"5"});
    EXPECT_EQ(state().drag.pendingDragItemID, 5);
    executor->setRunsAtOnce(true);
    settle();
    EXPECT_TRUE(
        QDir(DragTempFiles(dragRoot.path()).folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).empty())
        << "the overtaken payload's file was left behind";
}

TEST_F(DragOutTest, ImageFilesAreRemovedAfterTheDragAndStaleOnesAtStartUp)
{
    addImage(10, QStringLiteral("picture"));
    model->prepareDragPayload(clipAt(0));
    settle();
    const QString folder = imageFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("picture.png"))));

    model->dragOut().beginDragOut();
    model->endDragOut(true);
    EXPECT_TRUE(QFileInfo::exists(folder)) << "the application that took the drop may still be copying";
    clock->advance(DragOut::kFileGraceSeconds);
    settle();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A payload that was never dragged goes when the pointer comes up.
    model->prepareDragPayload(clipAt(0));
    settle();
    const QString unused = imageFolder();
    ASSERT_FALSE(unused.isEmpty());
    model->dragOut().cancelDragPreparation();
    settle();
    EXPECT_FALSE(QFileInfo::exists(unused));
    EXPECT_FALSE(state().drag.pendingDragItemID);

    // Whatever an earlier run left is removed when the panel starts.
    const DragTempFiles files(dragRoot.path());
    const auto leftover = files.write(QStringLiteral("old.png"), "x");
    ASSERT_TRUE(leftover);
    model.reset();
    EXPECT_TRUE(QFileInfo::exists(*leftover));
    makeModel();
    EXPECT_FALSE(QFileInfo::exists(*leftover));
}

TEST_F(DragOutTest, EndingThePanelRemovesTheFilesOfItsDrags)
{
    addImage(10, QStringLiteral("picture"));
    model->prepareDragPayload(clipAt(0));
    settle();
    const QString prepared = imageFolder();
    model->dragOut().beginDragOut();
    model->endDragOut(false);
    model->prepareDragPayload(clipAt(0));
    settle();
    const QString pending = imageFolder();
    ASSERT_FALSE(prepared.isEmpty());
    ASSERT_FALSE(pending.isEmpty());
    model.reset();
    EXPECT_FALSE(QFileInfo::exists(prepared));
    EXPECT_FALSE(QFileInfo::exists(pending));
}

TEST_F(DragOutTest, LeavingThePanelClosesItAfterADelayUnlessThePointerComesBack)
{
    model->prepareDragPayload(clipAt(0));
    settle();
    model->dragOut().beginDragOut();
    EXPECT_TRUE(model->isDraggingOut());

    model->dragOutMoved(false);
    clock->advance(0.2);
    model->dragOutMoved(true);
    clock->advance(1.0);
    EXPECT_TRUE(requests.closeRequests.empty()) << "coming back within 0.3 s keeps the panel";

    model->dragOutMoved(false);
    model->dragOutMoved(false); // an unchanged report schedules nothing more
    clock->advance(0.25);
    EXPECT_TRUE(requests.closeRequests.empty());
    clock->advance(0.1);
    EXPECT_EQ(requests.closeRequests, std::vector<bool>{true});

    // Ending the drag cancels a pending close; a pinned panel is never closed by leaving it.
    model->dragOutMoved(true);
    model->dragOutMoved(false);
    model->endDragOut(false);
    clock->advance(1.0);
    EXPECT_EQ(requests.closeRequests.size(), 1u);
    model->setPinned(true);
    model->dragOut().beginDragOut();
    model->dragOutMoved(false);
    clock->advance(1.0);
    EXPECT_EQ(requests.closeRequests.size(), 1u);
}

TEST_F(DragOutTest, ADropOutsideClosesThePanelAndEveryEndResetsTheDrag)
{
    struct Case {
        bool dropped;
        bool handledInternally;
        bool pinned;
        bool closes;
    };
    const std::vector<Case> cases = {
        {true, false, false, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        requests.closeRequests.clear();
        model->setPinned(c.pinned);
        model->prepareDragPayload(clipAt(0));
        settle();
        model->dragOut().beginDragOut();
        model->dragOut().setDragHandledInternally(c.handledInternally);
        model->dragOut().setCurrentDragImage(QImage(1, 1, QImage::Format_RGB32));
        model->endDragOut(c.dropped);
        EXPECT_EQ(requests.closeRequests, c.closes ? std::vector<bool>{true} : std::vector<bool>{})
            << c.dropped << c.handledInternally << c.pinned;
        const PanelDragState& drag = state().drag;
        EXPECT_FALSE(drag.isDraggingOut || drag.pendingDragItemID || drag.pendingDragWriters ||
                     drag.currentDragImage || drag.dragHandledInternally);
        EXPECT_TRUE(drag.draggingItemIDs.empty());
        EXPECT_TRUE(drag.dragOutWasInsidePanel);
    }
}

TEST_F(DragOutTest, AResolveFinishingAfterTheDragEndedIsDropped)
{
    executor->setRunsAtOnce(false);
    model->prepareDragPayload(clipAt(0));
    model->endDragOut(false);
    executor->setRunsAtOnce(true);
    settle();
    EXPECT_FALSE(state().drag.pendingDragWriters);
    EXPECT_FALSE(state().drag.pendingDragItemID);
}

} // namespace tulvo::panel_testing
