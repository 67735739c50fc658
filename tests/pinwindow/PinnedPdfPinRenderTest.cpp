#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "fakes/FakeDesktopAppearance.h"
#include "fakes/ManualExecutor.h"
#include "fakes/PdfFixtures.h"
#include "fakes/ShippedLocalization.h"
#include "pinchrome/PinnedInteractiveContainerView.h"
#include "pinpdf/PinnedPdfView.h"
#include "pinwindow/PinnedImagePanel.h"
#include "ui/ThemedPalette.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tulvo {

namespace pdf_pin_render_test {

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/pinwindow-renders");
    QDir().mkpath(folder);
    return folder;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace pdf_pin_render_test

using namespace pdf_pin_render_test;

// Light (false) and dark (true) desktops: the pin as a user sees it, over a mid-grey desktop.
class PdfPinRenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        appearance.dark = GetParam();
        QApplication::setPalette(themedWindowPalette(PanelTheme(GetParam()), QApplication::palette()));
    }
    void TearDown() override { QApplication::setPalette(QPalette()); }

    std::unique_ptr<PinnedImageWindowController> make(const QString& file)
    {
        PinnedImageWindowDeps deps = rig.deps();
        deps.texts = texts.get();
        deps.executor = &executor;
        deps.appearance = &appearance;
        auto pin = std::make_unique<PinnedImageWindowController>(PinnedContentPayload(PinnedPDFPayload{file}),
                                                                 std::nullopt, std::nullopt,
                                                                 PinnedImageWindowCallbacks{}, deps);
        pin->show(true);
        while (executor.runNext())
            rig.queue->runPending();
        rig.queue->runPending();
        return pin;
    }

    QImage render(const PinnedImageWindowController& pin, const char* state) const
    {
        QImage image(pin.panel().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        pin.panel().render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(
            QStringLiteral("%1/pdf-pin-%2-%3.png").arg(renderFolder(), state, GetParam() ? "dark" : "light"));
        return image;
    }

    testing::PinWindowRig rig;
    ManualExecutor executor;
    FakeDesktopAppearance appearance;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    QTemporaryDir folder;
};

TEST_P(PdfPinRenderTest, pagesFillThePinInTheStickerStateAndTheBrowseBorderFramesThem)
{
    const QString path = folder.filePath(QStringLiteral("pages.pdf"));
    const QColor first(230, 120, 40);
    ASSERT_TRUE(
        testing::writeColouredPdf(path, {{QSizeF(300, 200), first}, {QSizeF(300, 200), Qt::darkBlue}}));
    const auto pin = make(path);
    const QImage sticker = render(*pin, "sticker");
    const QPoint middle(sticker.width() / 2, sticker.height() / 2);
    EXPECT_TRUE(near(sticker.pixelColor(middle), first, 2)) << "the first page fills the pin";

    pin->sessionController().setBrowsingContent(true);
    const QImage browsing = render(*pin, "browse");
    const QColor highlight = pin->interactiveContainer()->palette().color(QPalette::Highlight);
    EXPECT_TRUE(near(sticker.pixelColor(0, middle.y()), first, 2)) << "no border in the sticker state";
    EXPECT_TRUE(near(browsing.pixelColor(0, middle.y()), highlight, 40)) << "the border on the left edge";
    EXPECT_FALSE(near(browsing.pixelColor(0, middle.y()), first, 40)) << "the border on the left edge";
    EXPECT_TRUE(near(browsing.pixelColor(middle), first, 2)) << "only the edge";
}

TEST_P(PdfPinRenderTest, aLockedPdfSaysSoInTheDesktopsLook)
{
    const QString path = folder.filePath(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(testing::writeLockedPdf(path));
    const auto pin = make(path);
    const QImage shown = render(*pin, "locked");
    // The message card is dark on a dark desktop and light on a light one: across the middle, the
    // pixels that are not the desktop are mostly the card's (the text's strokes are thin).
    std::vector<int> lightness;
    for (int x = 0; x < shown.width(); ++x)
        if (const QColor pixel = shown.pixelColor(x, shown.height() / 2); pixel != QColor(128, 128, 128))
            lightness.push_back(pixel.lightness());
    ASSERT_GT(lightness.size(), 100U) << "no message on the pin";
    std::ranges::nth_element(lightness, lightness.begin() + std::ptrdiff_t(lightness.size() / 2));
    const int median = lightness[lightness.size() / 2];
    if (GetParam())
        EXPECT_LT(median, 100);
    else
        EXPECT_GT(median, 180);
}

INSTANTIATE_TEST_SUITE_P(Appearances, PdfPinRenderTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "dark" : "light"); });

} // namespace tulvo
