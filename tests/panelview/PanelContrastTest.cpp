// Text of the bar modes, the cards and the abbreviation chip against the background actually shown,
// in light and dark. Without a compositor an X server shows a window's pixels as they are, so what a
// translucent pixel looks like there is that pixel laid over black. Renders go to PNG files under
// the build folder (tests/panel-renders/) for review.

#include "ChromeFixture.h"
#include "interfacesettings/LookSettings.h"
#include "panelview/AbbreviationChip.h"
#include "panelview/BarPanelView.h"
#include "panelview/ClipCardRules.h"
#include "panelview/ClipCardView.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

namespace panel_contrast_test {

QString contrastRendersFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    return folder;
}

// What the widget paints, and nothing behind it: transparent where it paints nothing.
QImage paintedAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The image as a display without a compositor shows it.
QImage shownWithoutCompositor(const QImage& image)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.setDevicePixelRatio(image.devicePixelRatio());
    shown.fill(Qt::black);
    QPainter painter(&shown);
    painter.drawImage(QPointF(0, 0), image);
    return shown;
}

// The strongest contrast any pixel of `area` has against `background`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

ClipItem snippetWithAbbreviation(ClipID id, const QString& text, const QString& abbreviation)
{
    ClipItem item;
    item.id = id;
    item.kind = ClipKind::text;
    item.preview = text;
    item.plainText = text;
    item.byteSize = text.size();
    item.contentHash = QStringLiteral("hash-%1").arg(id);
    item.createdAt = item.updatedAt = item.lastUsedAt = 1'000'000.0 + static_cast<double>(id);
    return item.withSnippet(true).withTextExpansion(abbreviation, true);
}

} // namespace panel_contrast_test

using namespace panel_contrast_test;

class PanelContrastTest : public ChromeFixture {
protected:
    // The bar mode in a window that asks to be translucent, as the panel's window does for bars.
    void makeBar(bool dark, AccentColor accent = AccentColor::graphite)
    {
        storedLook = LookSettings{.appearanceMode = dark ? AppearanceMode::dark : AppearanceMode::light,
                                  .accentColor = accent};
        makeView([](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::bottomBar; }, {1200, 340});
        view->hide();
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->show();
        settle();
    }
    BarPanelView& bar() { return *view->barPanel(); }
    PanelTheme theme() const { return view->theme(); }
};

TEST_F(PanelContrastTest, BarStandsOnTheOpaqueBackgroundWithoutACompositor)
{
    store->addTextClips(1, 6);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        makeBar(dark);
        ASSERT_FALSE(bar().seeThrough());
        const QImage shown = shownWithoutCompositor(paintedAlone(bar()));
        EXPECT_TRUE(shown.save(contrastRendersFolder() + (dark ? QStringLiteral("/bar-opaque-dark.png")
                                                               : QStringLiteral("/bar-opaque-light.png"))));
        // Left of the centred search row, inside the rounded corner.
        const QColor behindLabels = shown.pixelColor(14, 30);
        EXPECT_EQ(behindLabels.rgb(), theme().background().rgb());
        for (const QColor& text : {theme().fgPrimary(), theme().fgSecondary()})
            EXPECT_GE(contrastRatio(text, behindLabels), kReadableTextContrast) << text.name().toStdString();

        // Where the desktop composites, the bar stays see-through.
        struct Compositing final : DesktopCompositing {
            bool desktopComposites() override { return true; }
        };
        static Compositing compositing;
        bar().setCompositing(&compositing);
        view->hide();
        view->show();
        settle();
        EXPECT_TRUE(bar().seeThrough());
        EXPECT_LT(paintedAlone(bar()).pixelColor(14, 30).alpha(), 255);
        view.reset();
        model.reset();
    }
}

TEST_F(PanelContrastTest, CardFootersReadOnTheCard)
{
    store->addTextClips(1, 6);
    store->add(
        snippetWithAbbreviation(7, QStringLiteral("Kind regards,\nAda Lovelace"), QStringLiteral("sig")));
    for (const bool dark : {false, true}) {
        for (const AccentColor accent : {AccentColor::graphite, AccentColor::amber}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + rawName(accent).toStdString());
            makeBar(dark, accent);
            const QString name = QStringLiteral("/bar-cards-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(rawName(accent));
            EXPECT_TRUE(shownWithoutCompositor(paintedAlone(bar())).save(contrastRendersFolder() + name));
            // The second card: not selected, so its footer holds the text and the shortcut hint.
            ClipCardView* card = bar().strip()->cardAt(1);
            ASSERT_NE(card, nullptr);
            ASSERT_NE(model->selection().selectedID, card->clip().id);
            const QImage image = card->grab().toImage();
            const int footerTop =
                qRound(card->height() - clipcard::kFooterBottomInset - clipcard::kFooterHeight);
            const QRect footer(0, footerTop, card->width(), qRound(clipcard::kFooterHeight));
            EXPECT_GE(strongestContrast(image, footer, theme().card()), kReadableTextContrast);

            // The same snippet's chip on a list row, for review.
            changeSettings([](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::window; });
            EXPECT_TRUE(view->grab().toImage().save(
                contrastRendersFolder() +
                QString(name).replace(QStringLiteral("bar-cards"), QStringLiteral("window-chip"))));
            view.reset();
            model.reset();
        }
    }
}

// The abbreviation on a card's coloured header is white: its chip darkens the light headers.
TEST(AbbreviationChipContrast, CardChipTextReadsOnEveryHeader)
{
    const QColor lightVeil = colorFromHex(0xFFFFFF, 0.22);
    struct Case {
        const char* name;
        std::uint32_t header;
        bool keepsTheLightVeil;
    };
    const Case cases[] = {
        {"text", 0xF5A623, false},     {"rich text", 0xF2793A, false}, {"image", 0xF04A55, false},
        {"file", 0x14B394, false},     {"colour", 0xFF7A45, false},    {"white", 0xFFFFFF, false},
        {"deep blue", 0x1E3A8A, true}, {"black", 0x000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor header = colorFromHex(c.header);
        const QColor fill = clipcard::abbreviationChipFill(header);
        EXPECT_GE(contrastRatio(Qt::white, composited(fill, header)), kReadableTextContrast);
        EXPECT_EQ(fill == lightVeil, c.keepsTheLightVeil) << fill.name(QColor::HexArgb).toStdString();
    }
}

// The chip of a list row: the accent on its own tint, on a plain row and on a selected one.
TEST(AbbreviationChipContrast, ChipTextReadsOnItsTintForEveryAccent)
{
    for (const bool dark : {false, true}) {
        for (const AccentColor accent :
             {AccentColor::graphite, AccentColor::amber, AccentColor::indigo, AccentColor::blue}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + rawName(accent).toStdString());
            const PanelTheme theme(dark, accent);
            const abbreviation_chip::Look look =
                abbreviation_chip::look(AbbreviationSurface::panel, true, theme);
            const QColor onRow = composited(look.fill, theme.background());
            const QColor onSelectedRow =
                composited(look.fill, composited(theme.accentSoft(), theme.background()));
            EXPECT_GE(contrastRatio(look.text, onRow), kReadableTextContrast);
            EXPECT_GE(contrastRatio(look.text, onSelectedRow), kReadableTextContrast);
            // Still the accent's colour family: nearer the accent than the plain text colour is.
            EXPECT_LT(contrastRatio(look.text, theme.accent()),
                      contrastRatio(theme.fgPrimary(), theme.accent()));
        }
    }
}

} // namespace tulvo::chrome_testing
