#include "panelview/ClipDrag.h"
#include "core/UTI.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelFeatureFixture.h"
#include "panelview/DragFeedbackWindow.h"
#include "panelview/DragPreviewMorpher.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace tulvo::panel_testing {

namespace {

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList sortedFormats(const QMimeData& mime)
{
    QStringList formats = mime.formats();
    formats.sort();
    return formats;
}

} // namespace

TEST(ClipDragIDsTest, IdsRoundTripAndForeignDataIsRefused)
{
    EXPECT_EQ(ClipDrag::encodeClipIDs({3, 10, 7}), "3,10,7");
    EXPECT_EQ(ClipDrag::decodeClipIDs("3,10,7"), (std::vector<ClipID>{3, 10, 7}));
    EXPECT_EQ(ClipDrag::decodeClipIDs("42"), std::vector<ClipID>{42});
    for (const char* foreign : {"", ",", "1,,2", "1, 2", "-1", "+1", "1;2", "abc", "99999999999999999999"})
        EXPECT_FALSE(ClipDrag::decodeClipIDs(foreign)) << foreign;
}

TEST(ClipDragLabelTest, SymbolsByKindAndCount)
{
    const std::vector<std::pair<ClipKind, const char*>> cases = {
        {ClipKind::image, "photo"},   {ClipKind::fileURL, "doc"},    {ClipKind::color, "paintpalette"},
        {ClipKind::link, "link"},     {ClipKind::text, "doc.text"},  {ClipKind::richText, "doc.text"},
        {ClipKind::html, "doc.text"}, {ClipKind::other, "doc.text"},
    };
    for (const auto& [kind, symbol] : cases) {
        ClipItem clip;
        clip.kind = kind;
        EXPECT_EQ(ClipDrag::labelSymbol(clip, 1), symbol) << symbol;
        EXPECT_EQ(ClipDrag::labelSymbol(clip, 2), "square.on.square");
    }
}

TEST(ClipDragLabelTest, TextAndSize)
{
    testing::widgetApplication();
    const KeyLocalizer texts;
    ClipItem clip;
    clip.kind = ClipKind::text;
    clip.preview = QStringLiteral("hi");
    EXPECT_EQ(ClipDrag::labelText(clip, 1, &texts), "hi");
    EXPECT_EQ(ClipDrag::labelText(clip, 3, &texts), "panel.drag.itemCount|3");

    clip.customTitle = QString(100, u'w');
    EXPECT_EQ(ClipDrag::labelText(clip, 1, &texts), QString(80, u'w'));
    // A character outside the basic plane is not cut in half.
    clip.customTitle = QString(79, u'a') + QStringLiteral("\U0001F600tail");
    EXPECT_EQ(ClipDrag::labelText(clip, 1, &texts), QString(79, u'a'));

    const PanelTheme light(false);
    clip.customTitle = QString(100, u'w');
    const QImage wide = ClipDrag::labelImage(clip, 1, &texts, light, 2.0);
    EXPECT_EQ(wide.deviceIndependentSize(), QSizeF(240 + 28 + 8, 26)) << "the text is capped at 240 points";
    EXPECT_EQ(wide.size(), QSize(2 * 276, 2 * 26));

    clip.customTitle = QStringLiteral("x");
    const QImage narrow = ClipDrag::labelImage(clip, 1, &texts, light, 1.0);
    EXPECT_LT(narrow.width(), 28 + 8 + 20);
    EXPECT_GT(narrow.width(), 28 + 8);
    EXPECT_EQ(narrow.height(), 26);

    // Painted from the theme: a light and a dark label differ inside, and the corners stay clear.
    const QImage dark = ClipDrag::labelImage(clip, 1, &texts, PanelTheme(true), 1.0);
    EXPECT_NE(narrow.pixelColor(4, 13), dark.pixelColor(4, 13));
    EXPECT_EQ(narrow.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(narrow.pixelColor(4, 13).alpha(), 230);

    // The symbol comes from the panel's symbol set; an unknown symbol leaves its place empty.
    int asked = 0;
    const QImage withSymbol = ClipDrag::labelImage(clip, 1, &texts, light, 1.0, [&](const QString& name) {
        ++asked;
        EXPECT_EQ(name, "doc.text");
        QPixmap square(14, 14);
        square.fill(Qt::green);
        return QIcon(square);
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(withSymbol.pixelColor(15, 13), QColor(Qt::green));
    EXPECT_NE(narrow.pixelColor(15, 13), QColor(Qt::green));
}

class ClipDragTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        makeModel();
    }

    void add(ClipID id, ClipKind kind, std::vector<Representation> representations,
             std::optional<QString> title = std::nullopt)
    {
        store->add(clip(id, kind, std::move(title)));
        store->setRepresentations(id, std::move(representations));
        settle();
    }

    ClipItem listed(ClipID id) const
    {
        for (const ClipItem& item : state().list.items)
            if (item.id == id) return item;
        ADD_FAILURE() << "clip " << id << " is not listed";
        return {};
    }

    // The MIME data a drag from the clip carries once its payload is ready.
    std::unique_ptr<QMimeData> preparedMime(ClipID id)
    {
        ClipDrag::prepare(*model, listed(id));
        settle();
        const auto& writers = state().drag.pendingDragWriters;
        if (!writers) {
            ADD_FAILURE() << "no payload for " << id;
            return std::make_unique<QMimeData>();
        }
        return ClipDrag::mimeData(*writers, state().drag.draggingItemIDs);
    }
};

TEST_F(ClipDragTest, TheMimeDataOfEachKind)
{
    const QString ids(ClipDrag::kClipIDsMimeType);
    add(1, ClipKind::text, {{UTI::plainText, "hello"}});
    add(2, ClipKind::richText, {{UTI::rtf, "{\\rtf1 bold}"}, {UTI::plainText, "bold"}});
    add(3, ClipKind::html, {{UTI::html, "<b>bold</b>"}, {UTI::plainText, "bold"}});
    add(4, ClipKind::image, {{UTI::png, pngBytes()}}, QStringLiteral("a/b:c"));
    add(5, ClipKind::fileURL, {{UTI::fileURL, "file:///tmp/a.txt"}, {UTI::fileURL, "file:///tmp/b%20c.png"}});
    add(6, ClipKind::color, {{UTI::plainText, "#FF0000"}});
    add(7, ClipKind::link, {{UTI::plainText, "https://example.org/"}});

    struct Case {
        ClipID id;
        QStringList formats;
    };
    const std::vector<Case> cases = {
        {1, {ids, "text/plain"}},
        {2, {ids, "text/plain", "text/rtf"}},
        {3, {ids, "text/html", "text/plain"}},
        {4, {ids, "image/png", "text/uri-list"}},
        {5, {ids, "text/uri-list"}},
        {6, {ids, "text/plain"}},
        {7, {ids, "text/plain"}},
    };
    for (const Case& c : cases) {
        const auto mime = preparedMime(c.id);
        QStringList expected = c.formats;
        expected.sort();
        EXPECT_EQ(sortedFormats(*mime), expected) << "clip " << c.id;
        EXPECT_EQ(ClipDrag::decodeClipIDs(mime->data(ids)), std::vector<ClipID>{c.id});
    }

    EXPECT_EQ(preparedMime(1)->text(), "hello");
    EXPECT_EQ(preparedMime(2)->data(QStringLiteral("text/rtf")), "{\\rtf1 bold}");
    EXPECT_EQ(preparedMime(3)->html(), "<b>bold</b>");
    const auto image = preparedMime(4);
    EXPECT_EQ(image->data(QStringLiteral("image/png")), pngBytes());
    ASSERT_EQ(image->urls().size(), 1);
    const QFileInfo file(image->urls().front().toLocalFile());
    EXPECT_EQ(file.fileName(), "a b c.png");
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(preparedMime(5)->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                                    QUrl::fromLocalFile(QStringLiteral("/tmp/b c.png"))}));
}

TEST_F(ClipDragTest, AMemberOfTheMultiSelectionDragsItInSelectionOrder)
{
    for (ClipID id = 1; id <= 4; ++id)
        add(id, ClipKind::text, {{UTI::plainText, QByteArray::number(id)}});
    model->selectionRules().setMultiSelectionOrder({3, 1, 4});
    const auto mime = preparedMime(1);
    EXPECT_EQ(ClipDrag::decodeClipIDs(mime->data(QString(ClipDrag::kClipIDsMimeType))),
              (std::vector<ClipID>{3, 1, 4}));
    EXPECT_EQ(mime->text(), "3\n1\n4");
    EXPECT_EQ(ClipDrag::draggedCount(*model, listed(1)), 3);
    EXPECT_EQ(ClipDrag::draggedCount(*model, listed(2)), 1) << "a clip outside the selection goes alone";
}

TEST_F(ClipDragTest, NoDragBeforeThePayloadIsReadyOrWhenItIsEmpty)
{
    add(1, ClipKind::text, {{UTI::plainText, "hello"}});
    add(2, ClipKind::image, {{UTI::plainText, "not an image"}});
    QWidget source;
    int runs = 0;
    const ClipDrag::StartOptions runner{.exec =
                                            [&](QDrag&) {
                                                ++runs;
                                                return Qt::CopyAction;
                                            },
                                        .pointer = [] { return QPoint(); }};

    executor->setRunsAtOnce(false);
    ClipDrag::prepare(*model, listed(1));
    EXPECT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), runner),
              ClipDrag::StartResult::notReady);
    EXPECT_EQ(ClipDrag::start(*model, listed(2), &source, PanelTheme(), runner),
              ClipDrag::StartResult::notReady)
        << "another clip's payload is not this clip's";
    executor->setRunsAtOnce(true);
    settle();

    ClipDrag::prepare(*model, listed(2));
    settle();
    ASSERT_TRUE(state().drag.pendingDragWriters);
    EXPECT_EQ(ClipDrag::start(*model, listed(2), &source, PanelTheme(), runner),
              ClipDrag::StartResult::notReady)
        << "an image without image data carries nothing";
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(model->isDraggingOut());

    ClipDrag::cancel(*model);
    EXPECT_FALSE(state().drag.pendingDragItemID);
}

// A picture stored as JPEG leaves the panel as PNG. The conversion is done ahead, from the press, on the
// executor: until that work has run there is no payload and no drag starts, however often the GUI thread
// turns meanwhile, and the PNG the drop takes holds the picture.
TEST_F(ClipDragTest, ANonPngImageIsConvertedOffTheGuiThreadAndDropsAsAPngOfThePicture)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 8; x < picture.width(); ++x)
            picture.setPixelColor(x, y, Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 100));
    add(1, ClipKind::image, {{UTI::jpeg, jpeg}});

    QWidget source;
    std::optional<QByteArray> dropped;
    const ClipDrag::StartOptions runner{.exec =
                                            [&](QDrag& drag) {
                                                dropped = drag.mimeData()->data(QStringLiteral("image/png"));
                                                return Qt::CopyAction;
                                            },
                                        .pointer = [] { return QPoint(); }};

    executor->setRunsAtOnce(false);
    ClipDrag::prepare(*model, listed(1));
    for (int turn = 0; turn < 5; ++turn)
        mainQueue->runPending();
    EXPECT_GT(executor->pending(), 0u) << "the conversion waits on the executor";
    EXPECT_FALSE(state().drag.pendingDragWriters);
    EXPECT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), runner),
              ClipDrag::StartResult::notReady);
    EXPECT_FALSE(dropped);

    // The conversion runs on a thread of its own, as on the executor.
    std::thread converter([&] { executor->runAll(); });
    converter.join();
    executor->setRunsAtOnce(true);
    settle();
    ASSERT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), runner), ClipDrag::StartResult::ran);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->startsWith("\x89PNG"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*dropped, "PNG"));
    ASSERT_EQ(decoded.size(), picture.size());
    for (const QPoint at : {QPoint(1, 1), QPoint(6, 6), QPoint(9, 1), QPoint(14, 6)}) {
        const QColor expected = picture.pixelColor(at), got = decoded.pixelColor(at);
        EXPECT_LE(std::abs(got.red() - expected.red()) + std::abs(got.green() - expected.green()) +
                      std::abs(got.blue() - expected.blue()),
                  24)
            << at.x() << "," << at.y();
    }
}

TEST_F(ClipDragTest, ADropOutsideClosesThePanelAndLeavingItSchedulesTheClose)
{
    add(1, ClipKind::text, {{UTI::plainText, "hello"}});
    QWidget source;
    source.setGeometry(100, 100, 200, 200);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    QPoint pointer = source.frameGeometry().center();

    ClipDrag::prepare(*model, listed(1));
    settle();
    bool sawDragging = false;
    QString carried;
    QSizeF image;
    const ClipDrag::StartOptions runner{
        .exec =
            [&](QDrag& drag) {
                sawDragging = model->isDraggingOut();
                carried = drag.mimeData()->text();
                image = QSizeF(drag.pixmap().size()) / drag.pixmap().devicePixelRatio();
                // The pointer leaves the panel: the view model hears it.
                pointer = QPoint(1000, 1000);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !state().drag.dragOutWasInsidePanel; }));
                EXPECT_TRUE(state().drag.dragOutHidePending);
                return Qt::CopyAction;
            },
        .pointer = [&] { return pointer; }};

    EXPECT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), runner), ClipDrag::StartResult::ran);
    EXPECT_TRUE(sawDragging);
    EXPECT_EQ(carried, "hello");
    EXPECT_EQ(image.height(), 26);
    EXPECT_FALSE(model->isDraggingOut());
    EXPECT_FALSE(state().drag.pendingDragItemID);
    EXPECT_EQ(requests.closeRequests, std::vector<bool>{true})
        << "a drop into another application closes the panel";
}

TEST_F(ClipDragTest, ARefusedDropKeepsThePanelAndAPointerInsideSchedulesNothing)
{
    add(1, ClipKind::text, {{UTI::plainText, "hello"}});
    QWidget source;
    source.setGeometry(100, 100, 200, 200);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

    ClipDrag::prepare(*model, listed(1));
    settle();
    int pointerReads = 0;
    const ClipDrag::StartOptions runner{.exec =
                                            [&](QDrag&) {
                                                // Several polls of the pointer pass while it rests inside.
                                                EXPECT_TRUE(
                                                    QTest::qWaitFor([&] { return pointerReads >= 3; }));
                                                EXPECT_TRUE(state().drag.dragOutWasInsidePanel);
                                                EXPECT_FALSE(state().drag.dragOutHidePending);
                                                return Qt::IgnoreAction;
                                            },
                                        .pointer =
                                            [&] {
                                                ++pointerReads;
                                                return source.frameGeometry().center();
                                            }};
    EXPECT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), runner), ClipDrag::StartResult::ran);
    EXPECT_TRUE(requests.closeRequests.empty());
    EXPECT_FALSE(model->isDraggingOut());
}

TEST_F(ClipDragTest, WithAMorpherTheLabelFollowsThePointerInAWindowThatCanShrink)
{
    add(1, ClipKind::text, {{UTI::plainText, "hello"}});
    QWidget source;
    source.setGeometry(100, 100, 200, 200);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    DragPreviewMorpher morpher(mainQueue);
    QPoint pointer(150, 150);

    const auto feedbackWindow = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<DragFeedbackWindow*>(widget); window && window->isVisible())
                return window;
        return static_cast<DragFeedbackWindow*>(nullptr);
    };
    ClipDrag::prepare(*model, listed(1));
    settle();
    QSize qtImage;
    const ClipDrag::StartOptions options{
        .morpher = &morpher,
        .exec =
            [&](QDrag& drag) {
                qtImage = drag.pixmap().size();
                DragFeedbackWindow* window = feedbackWindow();
                EXPECT_TRUE(window);
                if (!window) return Qt::CopyAction;
                EXPECT_EQ(window->geometry().height(), 26);
                pointer = QPoint(400, 300);
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return (QRectF(window->geometry()).center() - QPointF(pointer)).manhattanLength() <= 1;
                })) << "the label does not follow the pointer";

                morpher.setHoveringCategory(true);
                clock->advance(DragPreviewMorpher::kSettleSeconds);
                EXPECT_TRUE(morpher.isShrunken());
                EXPECT_EQ(window->geometry().width(), 44) << "over a tab the label shrinks";
                EXPECT_LE((QRectF(window->geometry()).center() - QPointF(pointer)).manhattanLength(), 1)
                    << "the small label stays centred on the pointer";
                return Qt::IgnoreAction;
            },
        .pointer = [&] { return pointer; }};

    EXPECT_EQ(ClipDrag::start(*model, listed(1), &source, PanelTheme(), options), ClipDrag::StartResult::ran);
    EXPECT_EQ(qtImage, QSize(1, 1)) << "Qt's own drag image stays empty";
    EXPECT_FALSE(feedbackWindow()) << "the label's window outlived the drag";
    EXPECT_FALSE(morpher.isShrunken());
}

} // namespace tulvo::panel_testing
