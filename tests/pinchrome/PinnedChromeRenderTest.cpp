#include "pinchrome/PinChromeRig.h"
#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pinchrome/PinnedImageZoomHUDWindow.h"

#include "fakes/ManualMainQueue.h"
#include "pinchrome/FakePinWindow.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {

namespace chrome_render_test {

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/pinchrome-renders");
    QDir().mkpath(folder);
    return folder;
}

// The widget alone, without a window background, at its place on `canvas` (whose top-left corner
// stands at `origin` on the screen).
void paintWindow(QPainter& painter, QWidget& window, const QPoint& origin)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawImage(window.geometry().topLeft() - origin, image);
}

// A screenshot-like pin: a sky gradient with a few shapes.
void paintPin(QPainter& painter, const QRect& frame)
{
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(1, QColor(0xF5, 0xE6, 0xC8));
    painter.fillRect(frame, sky);
    painter.fillRect(frame.adjusted(40, 60, -300, -200), QColor(0xFF, 0xFF, 0xFF, 230));
    painter.setBrush(QColor(0xE0, 0x5A, 0x47));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(frame.center(), 60, 60);
}

bool isDarkChrome(const QColor& pixel)
{
    return pixel.red() < 90 && pixel.green() < 90 && pixel.blue() < 90;
}

int whitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() > 230) ++count;
    return count;
}

} // namespace chrome_render_test

using namespace chrome_render_test;

// The chrome is white on a black capsule whatever the desktop's appearance: each render puts it over
// a light and a dark desktop.
class PinnedChromeRenderTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }
    void TearDown() override { clock->close(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_P(PinnedChromeRenderTest, drawsTheChromeAroundAPin)
{
    const bool dark = GetParam();
    testing::PinChromeRig rig;
    const QRect frame(140, 120, 600, 380);
    const QPoint origin(100, 40);
    testing::FakePinWindow pin;
    pin.setGeometry(frame);
    pin.show();

    const auto nothing = [] {};
    PinnedImageControlsOverlay image({&rig.texts, true, true}, rig.session, nullptr, true, false, false,
                                     {nothing, nothing, nothing, nothing, nothing, nothing, {}, {}});
    rig.session.beginImageTextSelection();
    rig.session.setOpacity(0.85);
    image.reveal(1, QRectF(frame), &pin);

    PinnedImageZoomHUDWindow zoom(std::make_shared<ManualMainQueue>(clock));
    zoom.show(135, QPointF(frame.center().x(), frame.bottom() - 40));

    QImage canvas(820, 520, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xEC, 0xEC, 0xEE));
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPin(painter, frame.translated(-origin));
        for (PinnedImageChromePanel* panel :
             {image.rotateChrome(), image.opacityChrome(), &image.actionsChrome()})
            paintWindow(painter, panel->panel(), origin);
        paintWindow(painter, zoom.panel(), origin);
    }
    const QString name = QStringLiteral("%1/image-pin-%2.png").arg(renderFolder(), dark ? "dark" : "light");
    ASSERT_TRUE(canvas.save(name));

    // The capsule is dark just inside its left inset, the copy and close glyphs white.
    const QRect actions = image.actionsChrome().panel().geometry().translated(-origin);
    EXPECT_TRUE(isDarkChrome(canvas.pixelColor(actions.left() + 3, actions.center().y())));
    EXPECT_GT(whitePixels(canvas, actions.adjusted(6, 6, -6, -6)), 20);
    // The Live Text switch is on: an accent-coloured disc in the left panel.
    const QRect left = image.rotateChrome()->panel().geometry().translated(-origin);
    const QColor accent = PinnedImageChromeButtonAppearance::accentColor();
    const QColor disc = canvas.pixelColor(left.right() - 6 - 10, left.top() + 6 + 3);
    EXPECT_NEAR(disc.hueF(), accent.hueF(), 0.05);
}

TEST_P(PinnedChromeRenderTest, drawsATextPinsChromeWithItsFontSizeSlider)
{
    const bool dark = GetParam();
    testing::PinChromeRig rig;
    const QRect frame(140, 120, 360, 200);
    const QPoint origin(100, 40);
    testing::FakePinWindow pin;
    pin.setGeometry(frame);
    pin.show();

    const auto nothing = [] {};
    PinnedImageControlsOverlay text({&rig.texts, false, true}, rig.session, nullptr, false, true, false,
                                    {nothing, nothing, nothing, nothing, nothing, nothing, {}, nothing});
    rig.session.setShowsFontSizeSlider(true);
    rig.session.setTextFontSize(24);
    text.reveal(1, QRectF(frame), &pin);

    QImage canvas(620, 340, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xEC, 0xEC, 0xEE));
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.translated(-origin), dark ? QColor(0x2B, 0x2D, 0x31) : Qt::white);
        painter.setPen(dark ? Qt::white : Qt::black);
        painter.drawText(frame.translated(-origin).adjusted(16, 16, -16, -16), QStringLiteral("A text pin"));
        for (PinnedImageChromePanel* panel :
             {text.rotateChrome(), text.fontSizeChrome(), &text.actionsChrome()})
            paintWindow(painter, panel->panel(), origin);
    }
    ASSERT_TRUE(
        canvas.save(QStringLiteral("%1/text-pin-%2.png").arg(renderFolder(), dark ? "dark" : "light")));

    // The middle panel shows the size in white on the capsule.
    const QRect middle = text.fontSizeChrome()->panel().geometry().translated(-origin);
    EXPECT_TRUE(isDarkChrome(canvas.pixelColor(middle.left() + 3, middle.center().y())));
    EXPECT_GT(whitePixels(canvas, middle.adjusted(middle.width() - 40, 6, -6, -6)), 10);
}

INSTANTIATE_TEST_SUITE_P(Appearances, PinnedChromeRenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace tulvo
