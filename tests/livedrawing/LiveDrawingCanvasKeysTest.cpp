#include "livedrawing/LiveDrawingCanvasKeys.h"

#include "LiveDrawingHostRig.h"

#include "editor/AnnotationElementClipboard.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/ManualMainQueue.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo::livedrawing_testing {

constexpr std::uint16_t kNoKeyCode = 0;
constexpr std::uint16_t kForwardDelete = 117;

class LiveDrawingCanvasKeysTest : public ::testing::Test {
protected:
    LiveDrawingCanvasKeysTest()
    {
        surface.canvas().isDrawingEnabled = true;
        surface.drawStroke({20, 20}, {120, 90});
        surface.drawStroke({200, 40}, {260, 120});
    }

    std::optional<bool> press(std::uint16_t keyCode, std::uint64_t flags, const QString& characters = {})
    {
        return LiveDrawingCanvasKeys::handle(canvas(), keyCode, flags, characters, pasteboard);
    }
    LiveAnnotationCanvas& canvas() { return surface.canvas(); }
    // The canvas as it paints, selection and all.
    QImage picture()
    {
        QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas().draw(painter, std::nullopt);
        return image;
    }
    std::size_t inkCount() { return canvas().document().elements.size(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    editor::AnnotationElementClipboard elementClipboard;
    FakeEditorClipboard pasteboard;
    FakeDrawingSurface<> surface{QRect(0, 0, 640, 360),
                                 LiveCanvasServices{mainQueue, clock, &elementClipboard}, std::nullopt};
};

TEST_F(LiveDrawingCanvasKeysTest, WithoutASelectionOnlyTheCommandKeysAreTaken)
{
    ASSERT_EQ(inkCount(), 2u);
    ASSERT_FALSE(canvas().hasSelection());
    const struct {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t flags;
        QString characters;
        std::optional<bool> taken;
    } cases[] = {
        {"Ctrl+C copies nothing", kNoKeyCode, KeyFlags::command, QStringLiteral("c"), false},
        {"Ctrl+X cuts nothing", kNoKeyCode, KeyFlags::command, QStringLiteral("x"), false},
        {"Ctrl+V with nothing copied", kNoKeyCode, KeyFlags::command, QStringLiteral("v"), false},
        {"Ctrl+] with nothing to move", kNoKeyCode, KeyFlags::command, QStringLiteral("]"), true},
        {"Delete", KeyCodes::deleteBackward, 0, {}, std::nullopt},
        {"an arrow", KeyCodes::leftArrow, KeyFlags::shift, {}, std::nullopt},
        {"Ctrl+Z is the host's", kNoKeyCode, KeyFlags::command, QStringLiteral("z"), std::nullopt},
        {"a letter is the host's", kNoKeyCode, 0, QStringLiteral("a"), std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(press(row.keyCode, row.flags, row.characters), row.taken);
    }
    EXPECT_EQ(inkCount(), 2u);
}

TEST_F(LiveDrawingCanvasKeysTest, TheSelectionIsMadeDuplicatedCutPastedNudgedAndDeletedByItsKeys)
{
    EXPECT_EQ(press(kNoKeyCode, KeyFlags::command, QStringLiteral("A")), true);
    EXPECT_TRUE(canvas().hasSelection());
    EXPECT_EQ(press(kNoKeyCode, KeyFlags::command, QStringLiteral("d")), true);
    EXPECT_EQ(inkCount(), 4u);

    EXPECT_EQ(press(kNoKeyCode, KeyFlags::command, QStringLiteral("x")), true);
    EXPECT_EQ(inkCount(), 2u);
    EXPECT_EQ(press(kNoKeyCode, KeyFlags::command, QStringLiteral("v")), true);
    EXPECT_EQ(inkCount(), 4u);

    ASSERT_TRUE(canvas().hasSelection());
    const QImage before = picture();
    for (const std::uint16_t arrow :
         {KeyCodes::leftArrow, KeyCodes::rightArrow, KeyCodes::upArrow, KeyCodes::downArrow})
        EXPECT_EQ(press(arrow, KeyFlags::shift), true);
    // Left then right, up then down: back where it was.
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(press(KeyCodes::rightArrow, 0), true);
    EXPECT_NE(picture(), before);
    // With Ctrl an arrow is not a nudge.
    EXPECT_EQ(press(KeyCodes::rightArrow, KeyFlags::command), std::nullopt);

    EXPECT_EQ(press(kForwardDelete, 0), true);
    EXPECT_EQ(inkCount(), 2u);
    EXPECT_FALSE(canvas().hasSelection());
}

} // namespace tulvo::livedrawing_testing
