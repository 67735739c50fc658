#include "LiveCanvasRig.h"

#include "editor/AnnotationImageImport.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using annotation::AnnotationElement;
using annotation::Point;
using annotation::Rect;
using live_canvas_rig::LiveCanvasRig;

QByteArray png(int width, int height, QColor color = Qt::blue)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Rect rectOf(const AnnotationElement& element)
{
    return element.geometry.asRect() != nullptr ? *element.geometry.asRect() : Rect();
}

TEST(LiveCanvasClipboardTest, RepeatedPastesLandFurtherOnAsOneUndoStepEach)
{
    LiveCanvasRig rig;
    rig.paste({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10)), LiveCanvasRig::rectangle(Rect(100, 0, 10, 10))});
    rig.canvas->selectAllElements();
    ASSERT_TRUE(rig.canvas->copySelection(rig.pasteboard));
    const std::vector<AnnotationElement> copied = rig.canvas->document().elements;

    for (int paste = 1; paste <= 3; ++paste) {
        SCOPED_TRACE(paste);
        const int changes = rig.documentChanges;
        ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
        EXPECT_EQ(rig.documentChanges, changes + 1);
        const auto& elements = rig.canvas->document().elements;
        ASSERT_EQ(elements.size(), 2u + 2u * paste);
        const AnnotationElement& a = elements[elements.size() - 2];
        const AnnotationElement& b = elements.back();
        EXPECT_EQ(rectOf(a).origin, rectOf(copied[0]).origin + Point{16.0 * paste, 16.0 * paste});
        EXPECT_EQ(rectOf(b).origin, rectOf(copied[1]).origin + Point{16.0 * paste, 16.0 * paste});
        EXPECT_NE(a.id, copied[0].id);
        // Exactly this paste's copies are selected, the last one primary.
        EXPECT_EQ(rig.canvas->state().selectedID, b.id);
        EXPECT_EQ(rig.canvas->state().coSelectedIDs, std::set<QUuid>{a.id});
    }
    // One undo removes one paste.
    rig.canvas->undo();
    EXPECT_EQ(rig.canvas->document().elements.size(), 6u);
}

TEST(LiveCanvasClipboardTest, CopyWithNothingSelectedKeepsWhatWasCopiedBefore)
{
    LiveCanvasRig rig;
    rig.paste({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10))});
    rig.canvas->clearSelection();
    EXPECT_FALSE(rig.canvas->copySelection(rig.pasteboard));
    EXPECT_FALSE(rig.canvas->cutSelection(rig.pasteboard));
    EXPECT_EQ(rig.canvas->document().elements.size(), 1u);
    ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
    EXPECT_EQ(rig.canvas->document().elements.size(), 2u);
}

TEST(LiveCanvasClipboardTest, CutCopiesThenDeletesAsOneStep)
{
    LiveCanvasRig rig;
    const AnnotationElement pasted = rig.paste({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10))}).front();
    ASSERT_TRUE(rig.canvas->cutSelection(rig.pasteboard));
    EXPECT_TRUE(rig.canvas->document().elements.empty());
    ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
    EXPECT_EQ(rectOf(rig.canvas->document().elements.front()).origin, rectOf(pasted).origin + Point{16, 16});
}

TEST(LiveCanvasClipboardTest, ACopiedImageElsewhereWinsOverCopiedElementsButTextDoesNot)
{
    LiveCanvasRig rig;
    rig.paste({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10))});
    ASSERT_TRUE(rig.canvas->copySelection(rig.pasteboard));

    // Text copied in another program: the count moved, no image: the elements again.
    rig.pasteboard.externalChange();
    ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
    EXPECT_EQ(rig.canvas->document().elements.back().kind.kind(), annotation::AnnotationKind::Case::rectangle);

    // An image copied in another program: the image.
    rig.pasteboard.image = png(40, 20);
    rig.pasteboard.externalChange();
    ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
    EXPECT_EQ(rig.canvas->document().elements.back().kind.kind(), annotation::AnnotationKind::Case::image);
}

TEST(LiveCanvasClipboardTest, PasteIsRefusedAndChangesNothing)
{
    struct Case {
        const char* name;
        bool drawingEnabled;
        bool typing;
        bool somethingCopied;
    };
    for (const Case& c : {Case{"drawing off", false, false, true}, Case{"text being typed", true, true, true},
                          Case{"nothing usable", true, false, false}}) {
        SCOPED_TRACE(c.name);
        LiveCanvasRig rig;
        if (c.somethingCopied) rig.elementClipboard.copy({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10))}, rig.pasteboard);
        if (c.typing) rig.canvas->beginTextEditing(Point{50, 50});
        rig.canvas->isDrawingEnabled = c.drawingEnabled;
        const int changes = rig.documentChanges;
        EXPECT_FALSE(rig.canvas->pasteClipboard(rig.pasteboard));
        EXPECT_TRUE(rig.canvas->document().elements.empty());
        EXPECT_FALSE(rig.canvas->canUndo());
        EXPECT_EQ(rig.documentChanges, changes);
        EXPECT_EQ(rig.canvas->isEditingText(), c.typing);
    }
}

TEST(LiveCanvasClipboardTest, APastedPictureIsScaledAndCentredOnTheCanvas)
{
    LiveCanvasRig rig({1000, 800});
    rig.canvas->backingScaleFactor = [] { return 2.0; };
    rig.canvas->pointerLocation = [] { return std::optional<Point>(Point{-5, 300}); }; // outside
    rig.pasteboard.image = png(4000, 1000);
    ASSERT_TRUE(rig.canvas->pasteClipboard(rig.pasteboard));
    const AnnotationElement& image = rig.canvas->document().elements.back();
    ASSERT_NE(image.kind.imagePayload(), nullptr);
    EXPECT_EQ(image.kind.imagePayload()->pixelSize(), (annotation::Size{2000, 500}));
    EXPECT_EQ(rectOf(image), Rect(250, 338, 500, 125));
    EXPECT_EQ(rig.canvas->state().selectedID, image.id);
    EXPECT_TRUE(rig.canvas->canUndo());
}

TEST(LiveCanvasClipboardTest, ADropIsCentredOnItsPointAndKeptInsideTheCanvas)
{
    LiveCanvasRig rig;
    rig.canvas->backingScaleFactor = [] { return 2.0; };
    QMimeData data;
    data.setData(QStringLiteral("image/png"), png(40, 20));
    EXPECT_TRUE(rig.canvas->canAcceptDrop(data));
    // A drop is taken while text is typed: the typed text goes.
    rig.canvas->beginTextEditing(Point{200, 200});
    rig.canvas->textFieldDidChange(QStringLiteral("typed"));
    ASSERT_TRUE(rig.canvas->performDrop(data, Point{5, 5}));
    EXPECT_FALSE(rig.canvas->isEditingText());
    ASSERT_EQ(rig.canvas->document().elements.size(), 1u);
    EXPECT_EQ(rectOf(rig.canvas->document().elements.front()), Rect(0, 0, 20, 10));

    QMimeData text;
    text.setText(QStringLiteral("no picture"));
    EXPECT_FALSE(rig.canvas->canAcceptDrop(text));
    EXPECT_FALSE(rig.canvas->performDrop(text, Point{5, 5}));
    rig.canvas->isDrawingEnabled = false;
    EXPECT_FALSE(rig.canvas->canAcceptDrop(data));
    EXPECT_FALSE(rig.canvas->performDrop(data, Point{5, 5}));
    EXPECT_EQ(rig.canvas->document().elements.size(), 1u);
}

TEST(LiveCanvasClipboardTest, PastedInkGetsABirthdayAndExpires)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(2);
    rig.clock->advance(1);
    const QUuid id = rig.paste({LiveCanvasRig::rectangle(Rect(0, 0, 10, 10))}).front().id;
    ASSERT_TRUE(rig.canvas->state().birthdays.contains(id));
    EXPECT_DOUBLE_EQ(rig.canvas->state().birthdays.at(id).at, rig.clock->uptime());
    rig.clock->advance(2.05);
    EXPECT_EQ(rig.canvas->element(id), nullptr);
}

} // namespace
} // namespace tulvo
