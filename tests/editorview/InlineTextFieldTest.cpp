// The inline field on its own: how it ends, which clicks it leaves to the canvas, and its effects.

#include "editorview/InlineTextField.h"
#include "fakes/WidgetTestApplication.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::inline_field_testing {

using editorview::InlineTextField;

class PressCounter final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class InlineTextFieldTest : public ::testing::Test {
protected:
    InlineTextFieldTest()
    {
        host.resize(600, 400);
        field = new InlineTextField(&host);
        field->setGeometry(100, 100, 300, 40);
        other = new QLineEdit(&host);
        other->setGeometry(0, 300, 100, 30);
        field->onCommit = [this] { ++commits; };
        field->onCancel = [this] { ++cancels; };
        host.show();
        field->setFocus();
    }

    void pressAt(QPoint point)
    {
        QWidget* target = field->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, point, target->mapToGlobal(QPointF(point)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // The application is made before the first widget.
    struct Application {
        Application()
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            tulvo::testing::widgetApplication();
        }
    } application;
    PressCounter host;
    InlineTextField* field = nullptr;
    QLineEdit* other = nullptr;
    int commits = 0;
    int cancels = 0;
};

TEST_F(InlineTextFieldTest, ReturnCommitsShiftReturnStartsALineEscapeCancels)
{
    QTest::keyClicks(field, QStringLiteral("one"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("two"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(commits, 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("one\ntwo")) << "Return adds no line";
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(commits, 2);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(commits, 2);
}

TEST_F(InlineTextFieldTest, LeavingTheFieldCommitsButTheWindowGoingBackDoesNot)
{
    QFocusEvent windowWent(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(field, &windowWent);
    QFocusEvent menuOpened(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(field, &menuOpened);
    EXPECT_EQ(commits, 0);
    other->setFocus(Qt::MouseFocusReason);
    QFocusEvent clickedElsewhere(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &clickedElsewhere);
    EXPECT_GE(commits, 1);
}

TEST_F(InlineTextFieldTest, ClicksBesideTheTextGoToWhatLiesBelow)
{
    struct Case {
        const char* name;
        bool centred;
        std::optional<double> hug;
        int x;
        bool fieldTakesIt;
    };
    const Case cases[] = {
        {"left-aligned, on the text", false, 120.0, 60, true},
        {"left-aligned, right of the text", false, 120.0, 200, false},
        {"centred, in the middle strip", true, 120.0, 150, true},
        {"centred, left of the strip", true, 120.0, 40, false},
        {"centred, right of the strip", true, 120.0, 260, false},
        {"no text width: the whole frame", false, std::nullopt, 290, true},
    };
    for (const Case& c : cases) {
        field->centred = c.centred;
        field->hugWidth = c.hug;
        EXPECT_EQ(field->takesClickAt(QPointF(c.x, 20)), c.fieldTakesIt) << c.name;
        const int before = host.presses;
        pressAt(QPoint(c.x, 20));
        EXPECT_EQ(host.presses - before, c.fieldTakesIt ? 0 : 1) << c.name;
    }
}

TEST_F(InlineTextFieldTest, TheShadowIsOneEffectUnderHaloAndGlyphs)
{
    EXPECT_EQ(field->graphicsEffect(), nullptr);
    field->setEffects(12, Qt::black, InlineTextField::Shadow{QPointF(0, 4), 8});
    EXPECT_DOUBLE_EQ(field->strokeWidth(), 12);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(field->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->offset(), QPointF(0, 4));
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 8);
    field->setEffects(0, Qt::black, std::nullopt);
    EXPECT_EQ(field->graphicsEffect(), nullptr);
    EXPECT_DOUBLE_EQ(field->strokeWidth(), 0);
}

} // namespace tulvo::inline_field_testing
