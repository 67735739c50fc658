#include "widgets/AdjustableGlyphButton.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "ui/PanelTheme.h"
#include "widgets/ToolbarTestSupport.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tulvo::adjustable_glyph_testing {

using namespace tulvo::widgets;
using namespace tulvo::toolbar_testing;

// Records the keys nobody under it took.
class KeySink final : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class AdjustableGlyph : public ::testing::Test {
protected:
    AdjustableGlyph()
    {
        window.setGeometry(300, 300, 200, 100);
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        button = new AdjustableGlyphButton(rig.tooltip.get(), mainQueue, QStringLiteral("shadow"),
                                           QStringLiteral("Shadow"));
        layout->addWidget(button);
        button->value = [this] { return value; };
        button->hoverValue = [this] { return hoverValue; };
        button->onToggle = [this] { events.push_back(QStringLiteral("toggle")); };
        button->onReset = [this] { events.push_back(QStringLiteral("reset")); };
        button->onAdjust = [this](double step) { steps.push_back(step); };
        window.show();
        window.activateWindow();
    }

    void advance(double seconds) { clock->advance(seconds); }

    QPointF centre() const { return QRectF(button->rect()).center(); }

    // A press at the centre, moves to each offset from it, then the release.
    void dragBy(std::initializer_list<QPointF> offsets, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(button, QEvent::MouseButtonPress, centre());
        QPointF at = centre();
        for (const QPointF& offset : offsets) {
            at = centre() + offset;
            sendMouse(button, QEvent::MouseMove, at, Qt::LeftButton, modifiers);
        }
        sendMouse(button, QEvent::MouseButtonRelease, at);
    }

    TooltipRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    KeySink window;
    QLineEdit* field = nullptr;
    AdjustableGlyphButton* button = nullptr;
    std::optional<QString> value;
    std::optional<QString> hoverValue;
    std::vector<QString> events;
    std::vector<double> steps;
};

TEST_F(AdjustableGlyph, AClickTogglesAndADoubleClickTogglesThenResets)
{
    click(button, centre());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("toggle")}));
    events.clear();
    doubleClick(button, centre());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("toggle"), QStringLiteral("reset")}));
    EXPECT_TRUE(steps.empty());
}

TEST_F(AdjustableGlyph, DragsStepEveryFourPixelsOnceTheyTravelledMoreThanThree)
{
    struct Case {
        const char* name;
        std::vector<QPointF> offsets;
        Qt::KeyboardModifiers modifiers;
        std::vector<double> steps;
        bool toggles;
    };
    const Case cases[] = {
        {"a 2-pixel wobble is a click", {{2, 0}}, Qt::NoModifier, {}, true},
        {"8 right", {{4, 0}, {8, 0}}, Qt::NoModifier, {1, 1}, false},
        {"8 up with Shift", {{0, -4}, {0, -8}}, Qt::ShiftModifier, {10, 10}, false},
        {"8 left", {{-8, 0}}, Qt::NoModifier, {-1, -1}, false},
        {"8 right and 8 down in one move cancel out", {{8, 8}}, Qt::NoModifier, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        steps.clear();
        sendMouse(button, QEvent::MouseButtonPress, centre());
        QPointF at = centre();
        for (const QPointF& offset : c.offsets) {
            at = centre() + offset;
            sendMouse(button, QEvent::MouseMove, at, Qt::LeftButton, c.modifiers);
        }
        sendMouse(button, QEvent::MouseButtonRelease, at);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(events.size(), c.toggles ? 1u : 0u);
    }
}

TEST_F(AdjustableGlyph, WithAVectorCallbackADragReportsOffsetsFromTheCentreInstead)
{
    std::vector<QSizeF> vectors;
    button->onAdjustVector = [&](QSizeF offset) { vectors.push_back(offset); };
    dragBy({{2, 0}, {6, -5}, {10, 4}});
    // The first move has not travelled far enough; y grows upwards.
    EXPECT_EQ(vectors, (std::vector<QSizeF>{{6, 5}, {10, -4}}));
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(AdjustableGlyph, ScrollingAddsUpAcrossEventsByTheKindOfDevice)
{
    scroll(button, {0, 4}, {});
    EXPECT_TRUE(steps.empty());
    scroll(button, {0, 3}, {});
    EXPECT_EQ(steps, (std::vector<double>{1}));
    EXPECT_DOUBLE_EQ(button->scrollRemainder(), 1);
    scroll(button, {0, -13}, {});
    EXPECT_EQ(steps, (std::vector<double>{1, -1, -1}));
    EXPECT_DOUBLE_EQ(button->scrollRemainder(), 0);

    steps.clear();
    // A horizontal wheel notch with Shift held.
    scroll(button, {}, {1, 0}, Qt::ShiftModifier);
    EXPECT_EQ(steps, (std::vector<double>{10}));
    // No movement at all does nothing, not even a tooltip.
    rig.tooltip->cancel();
    scroll(button, {}, {}, Qt::NoModifier);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FALSE(rig.tooltip->isShowing());
}

TEST_F(AdjustableGlyph, KeysStepResetOrPassOn)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<double> steps;
        bool resets;
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::NoModifier, {1}, false},  {Qt::Key_Plus, Qt::ShiftModifier, {10}, false},
        {Qt::Key_Minus, Qt::NoModifier, {-1}, false}, {Qt::Key_Underscore, Qt::ShiftModifier, {-10}, false},
        {Qt::Key_Right, Qt::NoModifier, {1}, false},  {Qt::Key_Up, Qt::ShiftModifier, {10}, false},
        {Qt::Key_Left, Qt::NoModifier, {-1}, false},  {Qt::Key_Down, Qt::NoModifier, {-1}, false},
        {Qt::Key_0, Qt::NoModifier, {}, true},        {Qt::Key_A, Qt::NoModifier, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        steps.clear();
        events.clear();
        window.keys.clear();
        sendKey(button, c.key, c.modifiers);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(events.size(), c.resets ? 1u : 0u);
        // Only a key the button does not use reaches the widget below.
        const bool used = !c.steps.empty() || c.resets;
        EXPECT_EQ(window.keys.size(), used ? 0u : 1u);
    }
}

TEST_F(AdjustableGlyph, TheTooltipShowsTheValueAndAfterTheHoverDelayTheHoverValue)
{
    hoverValue = QStringLiteral("8");
    enter(button);
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Shadow"));
    advance(0.99);
    EXPECT_FALSE(button->isArmed());
    advance(0.01);
    EXPECT_TRUE(button->isArmed());
    EXPECT_EQ(button->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Shadow\uFF1A8"));

    value = QStringLiteral("12");
    sendKey(button, Qt::Key_Equal);
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Shadow\uFF1A12"));

    leave(button);
    EXPECT_FALSE(button->isArmed());
    EXPECT_FALSE(rig.tooltip->isShowing());
    EXPECT_NE(button->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(AdjustableGlyph, LeavingBeforeTheDelayCancelsTheArming)
{
    hoverValue = QStringLiteral("8");
    enter(button);
    advance(0.5);
    leave(button);
    advance(2);
    EXPECT_FALSE(button->isArmed());
    EXPECT_FALSE(rig.tooltip->isShowing());
}

TEST_F(AdjustableGlyph, ANonAdjustableButtonNeverArmsButStillAdjusts)
{
    button->setAdjustable(false);
    hoverValue = QStringLiteral("8");
    enter(button);
    advance(5);
    EXPECT_FALSE(button->isArmed());
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Shadow"));
    scroll(button, {}, {0, 1});
    EXPECT_EQ(steps, (std::vector<double>{1}));
    // After a change the tooltip may show the hover value.
    EXPECT_EQ(rig.tooltip->text(), QStringLiteral("Shadow\uFF1A8"));
}

TEST_F(AdjustableGlyph, HoverTakesTheKeyboardAndGivesItBackUnlessTextIsBeingTyped)
{
    QWidget* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.layout()->addWidget(other);
    other->show();
    other->setFocus();
    ASSERT_EQ(window.focusWidget(), other);

    enter(button);
    EXPECT_EQ(window.focusWidget(), button);
    leave(button);
    EXPECT_EQ(window.focusWidget(), other);

    field->setFocus();
    ASSERT_EQ(window.focusWidget(), field);
    enter(button);
    EXPECT_EQ(window.focusWidget(), field);
    leave(button);
    EXPECT_EQ(window.focusWidget(), field);
}

TEST_F(AdjustableGlyph, TheBackgroundShowsTheOptionAndTheHover)
{
    const QColor accent = button->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor label = button->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(button->backgroundColor().alpha(), 0);
    enter(button);
    EXPECT_EQ(button->backgroundColor(), withOpacity(label, 0.12));
    button->setActive(true);
    EXPECT_EQ(button->backgroundColor(), withOpacity(accent, 0.25));
}

TEST_F(AdjustableGlyph, AButtonGoneWithinTheDelayRunsNothing)
{
    enter(button);
    rig.tooltip->cancel();
    delete button;
    button = nullptr;
    advance(2);
    // The armed work would have shown the tooltip again.
    EXPECT_FALSE(rig.tooltip->isShowing());
}

} // namespace tulvo::adjustable_glyph_testing
