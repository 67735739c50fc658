// The inline field on its own: how it ends, which clicks it leaves to the canvas, and its effects.

#include "CanvasInputSupport.h"

#include "fakes/WidgetTestApplication.h"
#include "widgets/InlineTextField.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::inline_field_testing {

using widgets::InlineTextField;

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
        field = new widgets::InlineTextField(&host);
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
    widgets::InlineTextField* field = nullptr;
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
    field->setEffects(12, Qt::black, widgets::InlineTextField::Shadow{QPointF(0, 4), 8});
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

namespace tulvo::canvas_input_testing {

// The field as the canvas opens it over an element: where it sits, how large it is, and the effects
// it shows, at a canvas scale of 1 (the canvas is the image's size).
class CanvasInlineFieldTest : public CanvasInputFixture {
protected:
    widgets::InlineTextField& openText(const QString& text, AnnotationStyle style = {})
    {
        const AnnotationElement label =
            makeElement(AnnotationKind::text(text), Geometry::point({300, 200}), style);
        addElements({label});
        canvas();
        controller().setTool(AnnotationTool::select);
        doubleClick({305, 205});
        EXPECT_TRUE(canvas().isEditingText());
        return *canvas().inlineField();
    }

    static double lineHeight(double pixelSize)
    {
        return AnnotationFonts::lineMetrics(AnnotationFonts::helvetica).lineHeight() * pixelSize /
               AnnotationFonts::kReferencePixelSize;
    }
};

TEST_F(CanvasInlineFieldTest, ATextFieldFitsItsLinesWithRoomToGrow)
{
    AnnotationStyle style;
    style.fontSize = 30;
    widgets::InlineTextField& field = openText(QStringLiteral("a\nbb wide\nccc"), style);
    EXPECT_EQ(field.font().pixelSize(), 30);
    const double widest = QFontMetricsF(field.font()).horizontalAdvance(QStringLiteral("bb wide"));
    ASSERT_TRUE(field.hugWidth);
    EXPECT_NEAR(*field.hugWidth, widest + 12, 0.01);
    EXPECT_NEAR(field.width(), widest + 12 + 6 * 30, 1);
    EXPECT_NEAR(field.height(), 3 * 1.25 * lineHeight(30) + 4, 1);
    // Its first line's ascender starts at the element's anchor, the headroom below the field's top.
    EXPECT_NEAR(field.x(), canvas().viewPoint({300, 200}).x(), 1);
    EXPECT_NEAR(field.y(), canvas().viewPoint({300, 200}).y() - 0.25 * lineHeight(30), 1);

    // Shift+Return adds a line and the field grows by one.
    const int before = field.height();
    QTest::keyClick(&field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_NEAR(field.height() - before, 1.25 * lineHeight(30), 1);
}

TEST_F(CanvasInlineFieldTest, TheFieldsFontNeverGoesBelowEightPoints)
{
    AnnotationStyle style;
    style.fontSize = 4;
    EXPECT_EQ(openText(QStringLiteral("tiny"), style).font().pixelSize(), 8);
}

TEST_F(CanvasInlineFieldTest, AStepBadgeFieldIsCentredWhiteAndWithoutEffects)
{
    AnnotationStyle style;
    style.shadow = true;
    const AnnotationElement badge =
        makeElement(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({500, 400}), style);
    addElements({badge});
    canvas();
    controller().setTool(AnnotationTool::select);
    doubleClick({500, 400});
    ASSERT_TRUE(canvas().isEditingText());
    widgets::InlineTextField& field = *canvas().inlineField();
    EXPECT_GE(field.width(), 48 + 6 * field.font().pixelSize() - 1);
    EXPECT_NEAR(field.geometry().center().x(), canvas().viewPoint({500, 400}).x(), 1);
    EXPECT_NEAR(field.geometry().center().y(), canvas().viewPoint({500, 400}).y(), 1);
    EXPECT_EQ(field.textColor(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(field.strokeWidth(), 0);
    EXPECT_FALSE(field.shadow());
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, QStringLiteral("2"));
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(controller().element(badge.id));
    EXPECT_EQ(*controller().element(badge.id)->kind.string(), QStringLiteral("2"));
}

TEST_F(CanvasInlineFieldTest, TextEffectsFollowTheElementsStyle)
{
    AnnotationStyle style;
    style.textOutline = true;
    style.shadow = true;
    widgets::InlineTextField& field = openText(QStringLiteral("halo"), style);
    // An outline without a width of its own is 6 image pixels; a shadow without a radius falls 2 down
    // with a blur of 4.
    EXPECT_DOUBLE_EQ(field.strokeWidth(), 6 * canvas().imageScale());
    ASSERT_TRUE(field.shadow());
    EXPECT_EQ(field.shadow()->offset, QPointF(0, 2) * canvas().imageScale());
    EXPECT_DOUBLE_EQ(field.shadow()->blur, 4 * canvas().imageScale());
}

TEST_F(CanvasInlineFieldTest, TypingAWatermarkUpdatesItLiveAndReturnKeepsIt)
{
    canvas();
    controller().setTool(AnnotationTool::watermark);
    click({200, 200});
    ASSERT_TRUE(canvas().isEditingText());
    widgets::InlineTextField& field = *canvas().inlineField();
    EXPECT_EQ(field.placeholderText(), QStringLiteral("annotation.watermark.placeholder"));
    EXPECT_GE(field.width(), 260 + 6 * field.font().pixelSize() - 1);
    const auto watermarkText = [&]() -> QString {
        const std::optional<AnnotationElement> watermark = controller().inlineText().existingWatermark();
        return watermark && watermark->kind.string() ? *watermark->kind.string() : QStringLiteral("<none>");
    };
    QTest::keyClicks(&field, QStringLiteral("DRAFT"));
    EXPECT_EQ(watermarkText(), QStringLiteral("DRAFT"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(watermarkText(), QStringLiteral("DRAFT"));
}

} // namespace tulvo::canvas_input_testing
