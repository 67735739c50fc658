// What is typed into a text or badge field lies where the element will be drawn once the field
// closes: the field's letters and the drawn letters cover the same pixels, within antialiasing.

#include "CanvasInputSupport.h"

#include "annotation/LeaderSupport.h"
#include "widgets/InlineTextField.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace tulvo::canvas_input_testing {

namespace inline_field_placement {

// The bounding box of the pixels that `matches`, within `area` (the whole image when empty).
QRect inkBox(const QImage& image, const std::function<bool(QColor)>& matches, QRect area = {})
{
    if (area.isEmpty()) area = image.rect();
    area &= image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (matches(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

bool isRed(QColor c)
{
    return c.red() > 180 && c.green() < 120 && c.blue() < 120;
}

bool isWhite(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

void expectSameInk(QRect typed, QRect drawn, const char* name)
{
    ASSERT_FALSE(typed.isEmpty()) << name;
    ASSERT_FALSE(drawn.isEmpty()) << name;
    EXPECT_NEAR(typed.top(), drawn.top(), 1) << name;
    EXPECT_NEAR(typed.bottom(), drawn.bottom(), 1) << name;
    EXPECT_NEAR(typed.left(), drawn.left(), 1) << name;
    EXPECT_NEAR(typed.right(), drawn.right(), 2) << name;
}

} // namespace inline_field_placement

using namespace inline_field_placement;

class InlineFieldPlacementTest : public CanvasInputFixture {
protected:
    // The open field alone, drawn where it lies on the canvas over `background`.
    QImage fieldOnCanvas(QColor background)
    {
        widgets::InlineTextField* field = canvas().inlineField();
        QTextCursor cursor = field->textCursor();
        cursor.clearSelection();
        field->setTextCursor(cursor);
        QImage image(canvas().size(), QImage::Format_ARGB32);
        image.fill(background);
        QImage own(field->size(), QImage::Format_ARGB32);
        own.fill(Qt::transparent);
        field->render(&own);
        QPainter(&image).drawImage(field->geometry().topLeft(), own);
        return image;
    }

    QImage canvasPicture()
    {
        QImage image(canvas().size(), QImage::Format_ARGB32);
        canvas().render(&image);
        return image;
    }

    // Opens the element's field with a click on it, as a user does on the selected element.
    void openField(const AnnotationElement& element, Point inside)
    {
        controller().setTool(AnnotationTool::select);
        controller().selectedID = element.id;
        click(inside);
    }
};

TEST_F(InlineFieldPlacementTest, TypedTextLiesWhereItIsDrawn)
{
    struct Case {
        const char* name;
        QString text;
        double fontSize;
        double viewScale; // view points per image pixel
    };
    const Case cases[] = {
        {"default size", QStringLiteral("Label"), 24, 1},
        {"large", QStringLiteral("Hello"), 64, 1},
        {"two lines", QStringLiteral("Two\nlines"), 30, 1},
        {"shown at half size", QStringLiteral("Label"), 40, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().document.modify([](AnnotationDocument& document) { document.elements.clear(); });
        AnnotationStyle style;
        style.fontSize = c.fontSize;
        const AnnotationElement label =
            makeElement(AnnotationKind::text(c.text), Geometry::point({300, 200}), style);
        addElements({label});
        canvas().resize((QSizeF(baseImage.size()) * c.viewScale).toSize());
        openField(label, {305, 205});
        ASSERT_TRUE(canvas().isEditingText());
        ASSERT_EQ(canvas().inlineField()->toPlainText(), c.text);
        const QRect typed = inkBox(fieldOnCanvas(Qt::white), isRed);

        fieldKey(Qt::Key_Return);
        ASSERT_FALSE(canvas().isEditingText());
        const QRect drawn = inkBox(canvasPicture(), isRed);
        expectSameInk(typed, drawn, c.name);
    }
}

TEST_F(InlineFieldPlacementTest, ABadgeLabelBeingTypedLiesWhereItIsDrawn)
{
    const AnnotationElement badge =
        makeElement(AnnotationKind::stepBadge(QStringLiteral("7")), Geometry::point({500, 400}));
    addElements({badge});
    canvas();
    // The label inside the badge's disc, away from its white rim.
    const double radius = annotation::LeaderSupport::badgeRadius(badge.style) * canvas().imageScale();
    const QPointF centre = canvas().viewPoint({500, 400});
    const QRect disc = QRectF(centre - QPointF(radius, radius) * 0.6, QSizeF(radius, radius) * 1.2).toRect();

    openField(badge, {500, 400});
    ASSERT_NE(canvas().inlineField(), nullptr);
    const QRect typed = inkBox(fieldOnCanvas(QColor(255, 59, 48)), isWhite, disc);
    fieldKey(Qt::Key_Return);

    ASSERT_EQ(canvas().inlineField(), nullptr);
    expectSameInk(typed, inkBox(canvasPicture(), isWhite, disc), "badge");
}

} // namespace tulvo::canvas_input_testing
