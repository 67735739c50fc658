#include "pintext/PinnedTextView.h"

#include "codehighlight/CodeHighlighter.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pintext/PinnedCodeHighlightProvider.h"
#include "pintext/PinnedTextContentView.h"
#include "pintext/PinnedTextHighlighting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tulvo::pinned_text_view_testing {

const QString kProse = QStringLiteral("Meeting notes\nBring the signed forms and the blue folder.");
const QString kCode = QStringLiteral("int main() {\n    return 42; // answer\n}");

// A text pin's view filling a 300 x 200 frameless window at (100, 100), over its session, whose
// window is a fake at the same place.
class PinnedTextViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    void make(const QString& text, bool isCode, bool editing = false)
    {
        session.setInitialText(text, isCode);
        if (editing) session.beginTextEditing();
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 300, 200);
        session.setWindow(handle);
        view = new PinnedTextView(session, {texts, queue, &appearance, provider},
                                  {.onHoverChanged = [this](bool inside) { hovers.push_back(inside); },
                                   .onPointerMoved = [this] { ++pointerMoves; },
                                   .onRightClick = [this](QPoint screen) { rightClicks.push_back(screen); }},
                                  &window);
        view->setGeometry(window.rect());
        // Shown, so that the views take their sizes.
        window.show();
    }

    PinnedTextContentView& content() const { return view->contentView(); }

    // A mouse event on the text at `local` (the view's coordinates).
    void mouse(QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* target = content().viewport();
        const QPointF at = target->mapFrom(&content(), local);
        const QPointF global = local + QPointF(window.pos());
        if (type == QEvent::MouseButtonPress) pressed = true;
        if (type == QEvent::MouseButtonRelease) pressed = false;
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        const Qt::MouseButtons held = type == QEvent::MouseMove
                                          ? (pressed ? Qt::MouseButtons(button) : Qt::NoButton)
                                      : type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                           : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, global, changed, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    bool wheel(Qt::KeyboardModifiers modifiers, int angle)
    {
        QWidget* target = content().viewport();
        const QPointF at(150, 100);
        QWheelEvent event(at, at + QPointF(window.pos()), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        queue->runPending();
    }

    std::optional<QColor> colourAt(int position) const
    {
        const QTextBlock block = content().document()->findBlock(position);
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (position - block.position() >= range.start &&
                position - block.position() < range.start + range.length)
                return range.format.foreground().color();
        return std::nullopt;
    }

    QImage rendered()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    KeyLocalizer texts;
    FakeDesktopAppearance appearance;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<PinnedCodeHighlightProviding> provider;
    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud =
        std::make_shared<FakePinnedImageZoomHUDPresenting::Record>();
    PinnedImageSessionController session{QSizeF(300, 200), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
    std::shared_ptr<FakePinWindowHandle> handle =
        std::make_shared<FakePinWindowHandle>(QRectF(100, 100, 300, 200));
    QWidget window;
    PinnedTextView* view = nullptr;
    bool pressed = false;
    std::vector<bool> hovers;
    int pointerMoves = 0;
    std::vector<QPoint> rightClicks;
};

TEST_F(PinnedTextViewTest, TheTextCanBeEditedOnlyWhileTheSessionSaysSo)
{
    make(kProse, false);
    EXPECT_EQ(content().toPlainText(), kProse);
    EXPECT_TRUE(content().isReadOnly());
    EXPECT_EQ(content().textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(content().focusPolicy(), Qt::NoFocus);

    session.beginTextEditing();
    EXPECT_FALSE(content().isReadOnly());
    EXPECT_EQ(content().textInteractionFlags(), Qt::TextEditorInteraction);
    activate();
    EXPECT_TRUE(content().hasFocus()) << "editing takes the keyboard on the next turn";

    session.finishTextEditing();
    EXPECT_TRUE(content().isReadOnly());
    EXPECT_FALSE(content().hasFocus());
    EXPECT_FALSE(content().textCursor().hasSelection());
    EXPECT_EQ(content().textCursor().position(), 0);
}

TEST_F(PinnedTextViewTest, TypingStoresTheWholeTextAndTheSessionNeverOverwritesWhatIsTyped)
{
    make(QStringLiteral("abc"), false, true);
    activate();
    ASSERT_TRUE(content().hasFocus());
    EXPECT_EQ(content().textCursor().position(), 3) << "a pin that starts editing puts the caret at the end";

    QTest::keyClicks(&content(), QStringLiteral("de"));
    EXPECT_EQ(session.textContent(), QStringLiteral("abcde"));

    session.setTextContent(QStringLiteral("from elsewhere"));
    EXPECT_EQ(content().toPlainText(), QStringLiteral("abcde"));

    session.finishTextEditing();
    EXPECT_EQ(content().toPlainText(), QStringLiteral("from elsewhere"))
        << "read-only shows the session's text";
    session.setTextContent(QStringLiteral("again"));
    EXPECT_EQ(content().toPlainText(), QStringLiteral("again"));
}

TEST_F(PinnedTextViewTest, ADoubleClickStartsEditingWithoutSelectingAndEscapeEndsIt)
{
    make(kProse, false);
    mouse(QEvent::MouseButtonPress, {150, 100});
    mouse(QEvent::MouseButtonRelease, {150, 100});
    mouse(QEvent::MouseButtonDblClick, {150, 100});
    EXPECT_TRUE(session.isEditingText());
    mouse(QEvent::MouseButtonRelease, {150, 100});
    EXPECT_FALSE(content().textCursor().hasSelection());

    // In editing too a double click selects no word.
    mouse(QEvent::MouseButtonDblClick, {60, 20});
    EXPECT_FALSE(content().textCursor().hasSelection());

    QTest::keyClick(&content(), Qt::Key_Escape);
    EXPECT_FALSE(session.isEditingText());
    EXPECT_EQ(content().toPlainText(), kProse) << "Escape never reaches the text";
}

TEST_F(PinnedTextViewTest, LosingTheKeyboardEndsEditing)
{
    make(kProse, false);
    session.beginTextEditing();
    activate();
    ASSERT_TRUE(content().hasFocus());
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    EXPECT_FALSE(session.isEditingText());
}

TEST_F(PinnedTextViewTest, AnEdgeDragResizesTheWindowAndFoldsTheZoomIntoTheFontSize)
{
    make(kProse, false);
    session.setTextFontSize(20);
    session.setScale(1.5, QPointF(250, 200), PinnedStickerScaleAnimation::immediate);
    ASSERT_DOUBLE_EQ(session.scale(), 1.5);

    mouse(QEvent::MouseButtonPress, {150, 195});
    mouse(QEvent::MouseMove, {150, 225});
    EXPECT_EQ(handle->frame(), QRectF(100, 100, 300, 230));
    EXPECT_DOUBLE_EQ(session.textFontSize(), 30);
    EXPECT_DOUBLE_EQ(session.scale(), 1.0);
    EXPECT_EQ(session.percent(), 100);
    EXPECT_EQ(session.initialSize(), QSizeF(300, 230));
    EXPECT_DOUBLE_EQ(content().zoomScale(), 1.0);
    EXPECT_EQ(content().font().pixelSize(), 30) << "the view shows the folded size at zoom 1";
    mouse(QEvent::MouseButtonRelease, {150, 225});
    EXPECT_FALSE(content().isResizing());
}

TEST_F(PinnedTextViewTest, AnEdgeDragThatEndsOnTheCurrentFrameChangesNothing)
{
    make(kProse, false);
    session.setTextFontSize(20);
    session.setScale(1.5, QPointF(250, 200), PinnedStickerScaleAnimation::immediate);
    handle->currentFrame = QRectF(window.geometry());
    const std::size_t changes = handle->frameChanges.size();

    mouse(QEvent::MouseButtonPress, {5, 100});
    mouse(QEvent::MouseMove, {5, 100});
    mouse(QEvent::MouseButtonRelease, {5, 100});
    EXPECT_EQ(handle->frameChanges.size(), changes);
    EXPECT_DOUBLE_EQ(session.scale(), 1.5);
    EXPECT_DOUBLE_EQ(session.textFontSize(), 20);
}

TEST_F(PinnedTextViewTest, ZoomEnlargesTheTextAndItsRoomAlike)
{
    make(kProse, false);
    session.setScale(2.0, QPointF(250, 200), PinnedStickerScaleAnimation::immediate);
    EXPECT_EQ(content().font().pixelSize(), 30);
    const QTextFrameFormat room = content().document()->rootFrame()->frameFormat();
    EXPECT_DOUBLE_EQ(room.leftMargin(), 24);
    EXPECT_DOUBLE_EQ(room.topMargin(), 16);
}

TEST_F(PinnedTextViewTest, AFullyTransparentPinShowsOnlyItsOutlineWhileRevealed)
{
    make(kProse, false);
    window.setAttribute(Qt::WA_TranslucentBackground);
    session.setOpacity(0.0001);
    EXPECT_FALSE(view->isContentHidden());
    EXPECT_DOUBLE_EQ(view->effectiveOpacity(), 0.0001);

    session.setCommandRevealingTransparentSticker(true);
    EXPECT_TRUE(view->isContentHidden());
    EXPECT_TRUE(content().contentHiddenForTransparentReveal());
    EXPECT_DOUBLE_EQ(view->effectiveOpacity(), 1.0);
    const QImage shown = rendered();
    EXPECT_EQ(qAlpha(shown.pixel(150, 100)), 0) << "no card, no text";
    EXPECT_GT(qAlpha(shown.pixel(150, 0)), 100) << "the outline";

    // Still grabbable: a drag in the middle moves the window.
    const QPoint before = window.pos();
    mouse(QEvent::MouseButtonPress, {150, 100});
    mouse(QEvent::MouseMove, {170, 90});
    mouse(QEvent::MouseButtonRelease, {170, 90});
    EXPECT_EQ(window.pos(), before + QPoint(20, -10));
}

TEST_F(PinnedTextViewTest, AReadOnlyDragMovesTheWindowByThePointersTravel)
{
    make(kProse, false);
    const QPoint before = window.pos();
    mouse(QEvent::MouseButtonPress, {150, 100});
    EXPECT_TRUE(content().isMovingWindow());
    mouse(QEvent::MouseMove, {180, 120});
    EXPECT_EQ(window.pos(), before + QPoint(30, 20));
    mouse(QEvent::MouseButtonRelease, {180, 120});
    EXPECT_FALSE(content().isMovingWindow());
    EXPECT_FALSE(content().textCursor().hasSelection());
    EXPECT_GT(pointerMoves, 0);
}

TEST_F(PinnedTextViewTest, ASecondaryClickIsReportedAndTheEditorsMenuNeverShows)
{
    make(kProse, false);
    session.beginTextEditing();
    mouse(QEvent::MouseButtonPress, {40, 50}, Qt::RightButton);
    ASSERT_EQ(rightClicks.size(), 1u);
    EXPECT_EQ(rightClicks[0], QPoint(140, 150));

    bool sawMenu = false;
    QTimer::singleShot(0, [&sawMenu] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            sawMenu = true;
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 50), QPoint(140, 150));
    QApplication::sendEvent(content().viewport(), &menu);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawMenu);
}

TEST_F(PinnedTextViewTest, ALongTextScrollsWithThePlainWheelOnly)
{
    QStringList lines;
    for (int line = 1; line <= 300; ++line)
        lines << QStringLiteral("line %1").arg(line);
    make(lines.join(u'\n'), false);
    window.show();
    QScrollBar* bar = content().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    EXPECT_FALSE(wheel(Qt::AltModifier, -120)) << "left to the pin's zoom";
    EXPECT_FALSE(wheel(Qt::ControlModifier, -120));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(content().font().pixelSize(), 15) << "the editor's own wheel zoom never runs";

    wheel(Qt::NoModifier, -120);
    EXPECT_GT(bar->value(), 0);

    // Changes of the session keep the reader's place.
    const int place = bar->value();
    session.setOpacity(0.8);
    EXPECT_EQ(bar->value(), place);
}

TEST_F(PinnedTextViewTest, TheTooltipJoinsTheThreeHints)
{
    make(kProse, false);
    EXPECT_EQ(view->toolTip(), QStringLiteral("sticker.hint.text1sticker.hint.text2sticker.hint.textEdit"));
}

TEST_F(PinnedTextViewTest, CodeIsColouredByTheCodeHighlighterInTheDesktopsLook)
{
    for (const bool dark : {false, true}) {
        ManualExecutor executor;
        FakeDesktopAppearance look;
        look.dark = dark;
        PinnedImageSessionController own{QSizeF(300, 200), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
        own.setInitialText(kCode, true);
        PinnedTextView code(
            own, {texts, queue, &look, std::make_shared<PinnedCodeHighlightProvider>(executor, queue)}, {});
        EXPECT_FALSE(code.highlighting().hasColours());
        executor.runAll();
        queue->runPending();
        ASSERT_TRUE(code.highlighting().hasColours()) << dark;
        // "return" opens the second line.
        const QTextBlock second = code.contentView().document()->begin().next();
        const QColor keyword =
            CodeHighlighter::Palette::forAppearance(dark).color(CodeHighlighter::TokenClass::keyword);
        bool keywordColoured = false;
        for (const QTextLayout::FormatRange& range : second.layout()->formats())
            if (range.start == 4 && range.length == 6 && range.format.foreground().color() == keyword)
                keywordColoured = true;
        EXPECT_TRUE(keywordColoured) << "\"return\" in the keyword colour, dark " << dark;
        EXPECT_EQ(code.contentView().font().pixelSize(), 13);
        EXPECT_TRUE(QFontInfo(code.contentView().font()).fixedPitch());
    }
}

// The look, rendered for a person to check: light and dark, prose and coloured code, one being
// edited. The pixels checked are the card's and the text's.
TEST_F(PinnedTextViewTest, RendersLightAndDark)
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/pintext-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        for (const bool isCode : {false, true}) {
            ManualExecutor executor;
            FakeDesktopAppearance look;
            look.dark = dark;
            PinnedImageSessionController own{QSizeF(360, 150), 1.0,
                                             std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
            own.setInitialText(isCode ? kCode : kProse, isCode);
            if (isCode) own.beginTextEditing();
            QWidget host;
            host.setAttribute(Qt::WA_TranslucentBackground);
            host.resize(360, 150);
            auto* shown = new PinnedTextView(
                own, {texts, queue, &look, std::make_shared<PinnedCodeHighlightProvider>(executor, queue)},
                {}, &host);
            shown->setGeometry(host.rect());
            if (isCode) own.finishTextEditing();
            executor.runAll();
            queue->runPending();
            if (isCode) own.beginTextEditing();

            QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QString name = QStringLiteral("%1/%2-%3.png")
                                     .arg(folder, isCode ? QStringLiteral("code") : QStringLiteral("prose"),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(name));

            const QColor card = image.pixelColor(340, 130);
            EXPECT_GT(card.alpha(), 200) << name.toStdString();
            EXPECT_EQ(card.lightness() < 128, dark) << name.toStdString();
            // Some pixel of the first line's text stands out from the card.
            int contrasting = 0;
            for (int x = 12; x < 200; ++x)
                for (int y = 8; y < 26; ++y)
                    if (std::abs(image.pixelColor(x, y).lightness() - card.lightness()) > 90) ++contrasting;
            EXPECT_GT(contrasting, 20) << name.toStdString();
        }
    }
}

} // namespace tulvo::pinned_text_view_testing
