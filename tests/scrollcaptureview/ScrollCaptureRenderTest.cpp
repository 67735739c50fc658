#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"
#include "scrollcaptureview/ScrollCaptureWindowsRig.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {

namespace scroll_capture_render_test {

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/scrollcaptureview-renders");
    QDir().mkpath(folder);
    return folder;
}

QImage render(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of the desktop's orange (either shade), as the warning draws them.
int orangePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 220 && c.green() > 120 && c.green() < 175 && c.blue() < 60)
                ++count;
        }
    }
    return count;
}

// A stitched document: stripes of text-like lines on white.
QImage thumbnail()
{
    QImage image(200, 900, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 10; y < 900; y += 24)
        painter.fillRect(QRect(12, y, 120 + (y * 7) % 60, 10), QColor(0x2B, 0x5C, 0xB8));
    return image;
}

} // namespace scroll_capture_render_test

using namespace scroll_capture_render_test;

class ScrollCaptureRenderTest : public ::testing::TestWithParam<bool> {
protected:
    // Closed bars go with the next turn of the event loop.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testing::ScrollCaptureWindowsRig rig;
    const QRectF region{200, 150, 600, 300};
};

TEST_P(ScrollCaptureRenderTest, BarAndPreviewInTheDesktopsLook)
{
    const bool dark = GetParam();
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    rig.appearance.dark = dark;

    ScrollCaptureHUDPanel bar(rig.deps());
    rig.model.setCapturedPoints(1234.9);
    rig.model.setProgress(0.456);
    rig.model.setAutoAvailable(true);
    bar.show(region, rig.model, {}, rig.screens);
    ASSERT_NE(bar.window(), nullptr);
    const QImage running = render(*bar.window());
    ASSERT_TRUE(running.save(renderFolder() + QStringLiteral("/bar-running-%1.png").arg(look)));
    EXPECT_EQ(orangePixels(running), 0);
    // The card's fill, between the padding and the status symbol.
    const QColor fill = running.pixelColor(5, running.height() / 2);
    if (dark)
        EXPECT_LT(qGray(fill.rgb()), 90);
    else
        EXPECT_GT(qGray(fill.rgb()), 200);

    rig.model.setPaused(true);
    rig.model.setAutoMode(true);
    rig.model.setRecordingFrames(true);
    bar.close();
    bar.show(region, rig.model, {}, rig.screens);
    const QImage paused = render(*bar.window());
    ASSERT_TRUE(paused.save(renderFolder() + QStringLiteral("/bar-paused-recording-%1.png").arg(look)));
    EXPECT_GT(orangePixels(paused), 20);

    ScrollCapturePreviewPanel preview(rig.deps());
    preview.show(region, rig.model, rig.screens);
    ASSERT_NE(preview.window(), nullptr);
    const QImage empty = render(*preview.window());
    ASSERT_TRUE(empty.save(renderFolder() + QStringLiteral("/preview-empty-%1.png").arg(look)));
    rig.model.setPreview(thumbnail());
    const QImage filled = render(*preview.window());
    ASSERT_TRUE(filled.save(renderFolder() + QStringLiteral("/preview-%1.png").arg(look)));
    const auto shown = preview.view()->imageRect();
    ASSERT_TRUE(shown.has_value());
    // The thumbnail's white margin right of its stripes shows where it is drawn.
    const QPoint margin(int(shown->right() - shown->width() * 0.03), int(shown->center().y()));
    EXPECT_EQ(filled.pixelColor(margin), QColor(Qt::white));
    // Its first stripe (rows 10 to 19, columns 12 to 131 of the thumbnail) in the stripes' blue.
    const double scale = shown->height() / 900;
    const QColor stripe =
        filled.pixelColor(QPointF(shown->left() + 60 * scale, shown->top() + 15 * scale).toPoint());
    EXPECT_LT(stripe.red(), 80);
    EXPECT_GT(stripe.blue(), 150);
    EXPECT_NE(empty.pixelColor(QPointF(shown->left() + 60 * scale, shown->top() + 15 * scale).toPoint()),
              stripe);
}

INSTANTIATE_TEST_SUITE_P(Looks, ScrollCaptureRenderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "dark" : "light";
                         });

} // namespace tulvo
