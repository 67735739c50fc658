#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "pin/PinnedImageContextMenu.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pintext/PinnedTextContentView.h"
#include "pintext/PinnedTextStickerMetrics.h"
#include "pintext/PinnedTextView.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo::pinned_text_window_testing {

using testing::PinWindowRig;

// Logical pixels of a font, whichever way its size was given.
double shownPixels(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

PinnedTextView& textView(const PinnedImageWindowController& controller)
{
    auto* view = qobject_cast<PinnedTextView*>(controller.panel().content());
    EXPECT_NE(view, nullptr);
    return *view;
}

struct OpeningCase {
    const char* name;
    bool isCode;
    double width;
};

TEST(PinnedTextWindowTest, ATextPinOpensWithItsTextCentredInTheVisibleFrame)
{
    // The rig's screen: 1440 x 900 with the visible frame (0, 25, 1440, 875).
    for (const OpeningCase& c : {OpeningCase{"prose", false, 576}, OpeningCase{"code", true, 648}}) {
        SCOPED_TRACE(c.name);
        PinWindowRig rig;
        const auto controller =
            rig.make(PinnedTextPayload{QStringLiteral("hello"), QStringLiteral("note"), c.isCode});
        ASSERT_TRUE(controller->hasContentView());
        const QRectF frame = controller->window()->frame();
        EXPECT_EQ(frame.size(), QSizeF(c.width, 120));
        EXPECT_NEAR(frame.center().x(), 720, 0.5);
        EXPECT_NEAR(frame.center().y(), 462.5, 0.5);
        PinnedImageSessionController& session = controller->sessionController();
        EXPECT_TRUE(session.isTextSticker());
        EXPECT_EQ(session.textContent(), QStringLiteral("hello"));
        EXPECT_EQ(session.isCodeText(), c.isCode);
        EXPECT_DOUBLE_EQ(session.textFontSize(), c.isCode ? 13 : 15);
        EXPECT_EQ(session.initialSize(), frame.size());
        EXPECT_DOUBLE_EQ(session.scale(), 1);
        EXPECT_EQ(textView(*controller).contentView().toPlainText(), QStringLiteral("hello"));
    }
}

TEST(PinnedTextWindowTest, APreferredFrameMovesAnOpeningTextPinButNeverResizesIt)
{
    PinWindowRig rig;
    const auto controller =
        rig.make(PinnedTextPayload{QStringLiteral("x"), {}, false}, std::nullopt, QRectF(40, 60, 999, 999));
    EXPECT_EQ(controller->window()->frame(), QRectF(40, 60, 576, 120));
}

QWheelEvent wheelAt(QPointF global, QPoint angle, Qt::KeyboardModifiers modifiers, QPoint pixels = {})
{
    return QWheelEvent(QPointF(1, 1), global, pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                       false);
}

TEST(PinnedTextWindowTest, AltWheelZoomsATextPinOnly)
{
    struct Case {
        const char* name;
        bool text;
        QPoint angle;
        QPoint pixels;
        bool handled;
        double factor;
    };
    const Case cases[] = {
        {"oneLineUp", true, {0, 120}, {}, true, std::exp(0.1)},
        {"oneLineDown", true, {0, -120}, {}, true, std::exp(-0.1)},
        // The desktop turns an Alt+wheel sideways.
        {"sidewaysLine", true, {120, 0}, {}, true, std::exp(0.1)},
        {"preciseTen", true, {0, 10}, {0, 10}, true, std::exp(0.1)},
        {"imagePinLeavesIt", false, {0, 120}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinWindowRig rig;
        const auto controller = c.text ? rig.make(PinnedTextPayload{QStringLiteral("zoom me"), {}, false})
                                       : rig.make(PinWindowRig::image({200, 100}));
        controller->show(false);
        PinnedImageSessionController& session = controller->sessionController();
        const QPointF centre = controller->window()->frame().center();
        EXPECT_EQ(controller->handleWheel(wheelAt(centre, c.angle, Qt::AltModifier, c.pixels)), c.handled);
        EXPECT_NEAR(session.scale(), c.factor, 1e-6);
        if (c.text) {
            EXPECT_NEAR(textView(*controller).contentView().zoomScale(), c.factor, 1e-6);
            EXPECT_TRUE(controller->controlsOverlay().isVisible()) << "the chrome shows while zooming";
        }
    }
}

TEST(PinnedTextWindowTest, ResizingAZoomedPinByItsEdgeKeepsTheTextSizeAsSeen)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinnedTextPayload{QStringLiteral("int x;"), {}, true});
    controller->show(false);
    PinnedImageSessionController& session = controller->sessionController();
    const QPointF centre = controller->window()->frame().center();
    controller->handleWheel(wheelAt(centre, {0, 120 * 4}, Qt::AltModifier));
    const double zoom = session.scale();
    ASSERT_NEAR(zoom, std::exp(0.4), 1e-6);
    PinnedTextContentView& content = textView(*controller).contentView();
    const double shownBefore = shownPixels(content.font());

    // Drag the bottom strip 40 pixels down.
    const QRectF frame = controller->window()->frame();
    const QPointF local(frame.width() / 2, frame.height() - 3);
    QWidget* target = content.viewport();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        const QPointF inViewport = target->mapFrom(&content, at);
        QMouseEvent event(type, inViewport, inViewport, frame.topLeft() + at,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(QEvent::MouseMove, local + QPointF(0, 40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, local + QPointF(0, 40), Qt::NoButton);

    EXPECT_EQ(controller->window()->frame().height(), frame.height() + 40);
    EXPECT_DOUBLE_EQ(session.scale(), 1);
    EXPECT_NEAR(session.textFontSize(), 13 * zoom, 1e-9);
    const double shownAfter = shownPixels(content.font());
    EXPECT_NEAR(shownAfter, shownBefore, 0.01) << "the text looks as large as before";
}

std::optional<QString> clipboardText(PinWindowRig& rig)
{
    const auto data = rig.pasteboard.data(0, QStringLiteral("public.utf8-plain-text"));
    if (!data) return std::nullopt;
    return QString::fromUtf8(*data);
}

TEST(PinnedTextWindowTest, CopyWritesTheTextAsEdited)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinnedTextPayload{QStringLiteral("first draft"), {}, false});
    controller->show(true);
    controller->perform(PinnedImageContextMenu::Action::copy);
    EXPECT_EQ(clipboardText(rig), QStringLiteral("first draft"));

    controller->sessionController().setTextContent(QStringLiteral("second draft"));
    controller->perform(PinnedImageContextMenu::Action::copy);
    EXPECT_EQ(clipboardText(rig), QStringLiteral("second draft"));
}

TEST(PinnedTextWindowTest, ReturnEditsTheTextAndEscapeFirstEndsEditingThenCloses)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinnedTextPayload{QStringLiteral("abc"), {}, false});
    controller->show(true);
    PinnedImageSessionController& session = controller->sessionController();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(controller->handleKey(enter));
    EXPECT_TRUE(session.isEditingText());
    EXPECT_FALSE(textView(*controller).contentView().isReadOnly());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(controller->handleKey(escape));
    EXPECT_FALSE(session.isEditingText());
    EXPECT_EQ(rig.closes, 0);
    EXPECT_TRUE(controller->handleKey(escape));
    EXPECT_EQ(rig.closes, 1);
}

} // namespace tulvo::pinned_text_window_testing
