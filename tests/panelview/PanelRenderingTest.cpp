// Paints the whole panel over a fixed history (text, code, link, image, file, colour) in light and
// dark, with and without the multi-selection bar and a toast, into PNG files under the build folder
// (tests/panel-renders/) for review.

#include "ChromeFixture.h"
#include "interfacesettings/LookSettings.h"
#include "panelview/PanelBottomOverlays.h"
#include "panelview/PanelTopBar.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::chrome_testing {

namespace panel_rendering_test {

constexpr int kRenderDeadlineMs = 5000;

ClipItem clip(ClipID id, ClipKind kind, ClipSubkind subkind, const QString& preview, std::int64_t bytes = 0)
{
    ClipItem item;
    item.id = id;
    item.kind = kind;
    item.subkind = subkind;
    item.preview = preview;
    item.plainText = preview;
    item.byteSize = bytes;
    item.contentHash = QStringLiteral("hash-%1").arg(id);
    item.createdAt = item.updatedAt = item.lastUsedAt = 1'000'000.0 + static_cast<double>(id);
    return item;
}

// The fixed history, newest last.
std::vector<ClipItem> fixedHistory()
{
    return {
        clip(1, ClipKind::color, ClipSubkind::color, QStringLiteral("#3B82F6")),
        clip(2, ClipKind::fileURL, ClipSubkind::none, QStringLiteral("quarterly-report.pdf")),
        clip(3, ClipKind::image, ClipSubkind::none, QStringLiteral("Image 1280\u00D7800"), 184'000),
        clip(4, ClipKind::link, ClipSubkind::link, QStringLiteral("https://www.kernel.org/doc/html/latest/")),
        clip(5, ClipKind::text, ClipSubkind::code,
             QStringLiteral("for (const auto& clip : history) {\n    paint(clip);\n}")),
        clip(6, ClipKind::text, ClipSubkind::none,
             QStringLiteral("Meeting moved to Thursday at 10:30, room 4B. Bring the draft.")),
    };
}

QString rendersFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    return folder;
}

} // namespace panel_rendering_test

using namespace panel_rendering_test;

class PanelRenderingTest : public ChromeFixture {
protected:
    void SetUp() override
    {
        for (const ClipItem& item : fixedHistory())
            store->add(item);
    }

    QImage render(const QString& name)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->overlays()->isAnimating(); }, kRenderDeadlineMs));
        const QImage image = view->grab().toImage();
        EXPECT_TRUE(image.save(rendersFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
        return image;
    }
};

TEST_F(PanelRenderingTest, LightAndDark)
{
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const bool dark = mode == AppearanceMode::dark;
        storedLook = LookSettings{.appearanceMode = mode};
        makeView({}, {760, 480});
        ASSERT_EQ(model->items().size(), fixedHistory().size());
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        const QImage plain = render(QStringLiteral("panel-") + suffix);
        // The same at twice the pixel density, as on a high-resolution screen.
        QImage sharp(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
        sharp.setDevicePixelRatio(2);
        sharp.fill(Qt::transparent);
        view->render(&sharp);
        EXPECT_TRUE(
            sharp.save(rendersFolder() + QStringLiteral("/panel-") + suffix + QStringLiteral("@2x.png")));
        EXPECT_EQ(sharp.pixelColor(2 * 740, 2 * 460).rgb(), PanelTheme(dark).background().rgb());
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(plain.size(), QSize(760, 480) * plain.devicePixelRatio());
        // The preview's empty corner shows the theme's background; the top bar's hairline its stroke.
        EXPECT_EQ(plain.pixelColor(740, 460).rgb(), PanelTheme(dark).background().rgb());
        EXPECT_EQ(view->theme().isDark(), dark);

        model->selectionRules().setMultiSelectionOrder({6, 5, 4});
        model->showToast(QStringLiteral("Copied to the clipboard"));
        model->setQuery(QStringLiteral("meeting"));
        settle();
        const QImage busy = render(QStringLiteral("panel-") + suffix + QStringLiteral("-selection-toast"));
        EXPECT_NE(busy, plain);

        model->selectionRules().clearMultiSelection();
        changeSettings([](PanelSettings& s) { s.previewVisible = false; });
        view->resize(380, 520);
        settle();
        render(QStringLiteral("panel-") + suffix + QStringLiteral("-narrow"));

        view.reset();
        model.reset();
    }
}

} // namespace tulvo::chrome_testing
