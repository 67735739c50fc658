#include "screenshotoverlay/ScreenshotHintPanelView.h"

#include "HintPanelStates.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/SpinUntil.h"
#include "fakes/WidgetTestApplication.h"
#include "screenshotoverlay/ModeCommandsRig.h"
#include "ui/PanelFont.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>

namespace tulvo::hint_panel_view_test {

using testing::spinUntil;

using overlay_testing::everyHintPanelState;
using overlay_testing::ModeCommandsRig;

using annotation::AnnotationKind;
using annotation::AnnotationTool;
using Mode = ScreenshotOverlay::Mode;
using View = ScreenshotHintPanelView;

// The modes this program offers: a shot (S) and text (E).
CaptureModeShortcuts offeredChips()
{
    const ModeCommandsRig commands(true);
    return CaptureModeShortcuts::offered(&commands.registry);
}

HintPanelContent sample(std::optional<CaptureModeTarget> modes = std::nullopt)
{
    return {.title = QStringLiteral("Screenshot"),
            .rows = {{.text = QStringLiteral("Cancel"), .key = QStringLiteral("Esc")},
                     {.text = QStringLiteral("Copy the colour"), .key = QStringLiteral("C")}},
            .modes = modes,
            .footer = QStringLiteral("Hide these hints: Ctrl+/")};
}

class ScreenshotHintPanelViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    KeyLocalizer keys;
    // The overlay's commands as the program registers them, with text recognition.
    ModeCommandsRig commands{true};
};

TEST_F(ScreenshotHintPanelViewTest, TheOfferedModesBecomeChipsAndOnlyTheCurrentOneIsNamed)
{
    View view(keys, offeredChips());
    view.apply(sample(CaptureModeTarget::annotate));
    const std::vector<QRectF> annotate = view.modeChipRects();
    ASSERT_EQ(annotate.size(), 2u) << "a shot and text, nothing this program lacks";
    for (const QRectF& chip : annotate) {
        EXPECT_EQ(chip.height(), View::kChipHeight);
        EXPECT_EQ(chip.top(), annotate.front().top());
    }
    EXPECT_EQ(annotate[0].left(), View::kSideMargin);
    EXPECT_EQ(annotate[1].left(), annotate[0].right() + View::kChipSpacing);

    view.apply(sample(CaptureModeTarget::captureText));
    const std::vector<QRectF> text = view.modeChipRects();
    ASSERT_EQ(text.size(), 2u);
    // The named chip is wider than the same chip unnamed.
    EXPECT_GT(annotate[0].width(), text[0].width());
    EXPECT_GT(text[1].width(), annotate[1].width());

    view.apply(sample());
    EXPECT_TRUE(view.modeChipRects().empty());
}

TEST_F(ScreenshotHintPanelViewTest, WithTranslationOfferedTheTChipStandsBetweenShotAndText)
{
    const ModeCommandsRig translating(true, false, true);
    View view(keys, CaptureModeShortcuts::offered(&translating.registry));
    view.apply(sample(CaptureModeTarget::translate));
    const std::vector<QRectF> rects = view.modeChipRects();
    ASSERT_EQ(rects.size(), 3u);
    // The current mode's chip is the one named, so it is the widest.
    EXPECT_GT(rects[1].width(), rects[0].width());
    EXPECT_GT(rects[1].width(), rects[2].width());
    EXPECT_EQ(rects[1].left(), rects[0].right() + View::kChipSpacing);
}

TEST_F(ScreenshotHintPanelViewTest, ModesThatStartAtOnceStandApartBehindAWiderGap)
{
    ModeCommandsRig commands(true);
    commands.runLeavingFeatures();
    const CaptureModeShortcuts chips = CaptureModeShortcuts::offered(&commands.registry);
    View view(keys, chips);
    view.apply(sample(CaptureModeTarget::annotate));
    const std::vector<QRectF> rects = view.modeChipRects();
    ASSERT_EQ(rects.size(), 4u);
    ASSERT_EQ(chips.immediateGroupStart(), 2u);
    EXPECT_EQ(rects[1].left() - rects[0].right(), 3);
    EXPECT_EQ(rects[2].left() - rects[1].right(), 12);
    EXPECT_EQ(rects[3].left() - rects[2].right(), 3);
    const std::vector<double> widths =
        View::modeChipWidths(chips, CaptureModeTarget::annotate, QStringLiteral("capture.mode.shot"));
    EXPECT_EQ(View::modeRowWidth(chips, widths), std::ceil(rects.back().right() - rects.front().left()));
}

TEST_F(ScreenshotHintPanelViewTest, ThePanelIsAsWideAsItsWidestPart)
{
    View view(keys, offeredChips());
    view.apply(sample());
    const int plain = view.width();

    HintPanelContent longTitle = sample();
    longTitle.title = QString(120, QLatin1Char('W'));
    view.apply(longTitle);
    const int titleWidth = int(std::ceil(
        QFontMetricsF(panelFont(View::kTitlePoints, QFont::DemiBold)).horizontalAdvance(longTitle.title)));
    EXPECT_GE(view.width(), titleWidth + 24);
    EXPECT_LE(view.width(), titleWidth + 26);

    HintPanelContent longKey = sample();
    longKey.rows.push_back({.text = QStringLiteral("x"), .key = QString(80, QLatin1Char('K'))});
    view.apply(longKey);
    EXPECT_GT(view.width(), plain);
    EXPECT_GT(view.height(), 0);
}

TEST_F(ScreenshotHintPanelViewTest, ContentIsMeasuredOnceAndAgainOnlyWhenItChanges)
{
    View fresh(keys, offeredChips());
    // Empty content equals the content a panel starts with; it is measured all the same.
    fresh.apply({});
    EXPECT_FALSE(fresh.size().isEmpty());

    View view(keys, offeredChips());
    view.apply(sample());
    const QSize measured = view.size();
    view.resize(1, 1); // a size of its own that only a new measurement replaces
    view.apply(sample());
    EXPECT_EQ(view.size(), QSize(1, 1));
    view.apply(sample(CaptureModeTarget::annotate));
    EXPECT_GT(view.height(), measured.height()) << "the chips add their row";
}

TEST_F(ScreenshotHintPanelViewTest, ClicksOnThePanelReachTheOverlay)
{
    QWidget overlay;
    overlay.resize(800, 600);
    auto* panel = new View(keys, offeredChips(), &overlay);
    panel->apply(sample(CaptureModeTarget::annotate));
    panel->move(24, 24);
    panel->show();
    // A plain child beside it does take the pointer.
    auto* plain = new QWidget(&overlay);
    plain->setGeometry(600, 400, 100, 100);
    plain->show();
    ASSERT_EQ(overlay.childAt(QPoint(650, 450)), plain);
    EXPECT_EQ(overlay.childAt(panel->geometry().center()), nullptr);
    EXPECT_EQ(overlay.childAt(panel->mapToParent(panel->modeChipRects().front().center().toPoint())),
              nullptr);
}

TEST_F(ScreenshotHintPanelViewTest, ThePanelDarkensWhatLiesBehindItAndVanishesAtNoOpacity)
{
    View view(keys, offeredChips());
    view.apply(sample());
    const auto render = [&view] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage shown = render();
    // Black at 0.72 over white, away from every text.
    const QColor background = shown.pixelColor(view.width() - 3, view.height() / 2);
    EXPECT_NEAR(background.red(), 255 * (1 - View::kBackgroundOpacity), 3);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white)) << "rounded corners";

    view.setAlpha(0);
    EXPECT_TRUE(view.isHidden());
    const QImage hidden = render();
    EXPECT_EQ(hidden.pixelColor(view.width() / 2, view.height() / 2), QColor(Qt::white));
}

TEST_F(ScreenshotHintPanelViewTest, ShippedHintsNameDesktopKeysAndHaveAFooter)
{
    const auto texts = testing::shippedLocalization();
    const QString footer = texts->string(QStringLiteral("hint.footer"));
    EXPECT_NE(footer, QStringLiteral("hint.footer")) << "the footer has a text";
    for (const HintPanelState& state : everyHintPanelState()) {
        const HintPanelContent content = HintPanelContent::content(state, true, &commands.registry, *texts);
        EXPECT_EQ(content.footer, footer);
        EXPECT_FALSE(content.title.startsWith(QStringLiteral("hint."))) << content.title.toStdString();
        for (const HintPanelContent::Row& row : content.rows) {
            EXPECT_FALSE(row.text.startsWith(QStringLiteral("hint."))) << row.text.toStdString();
            for (const QChar mac : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)})
                EXPECT_FALSE(row.key.contains(mac)) << row.key.toStdString();
        }
    }
}

TEST_F(ScreenshotHintPanelViewTest, TheSurfaceMakesThePanelOnFirstUseAndKeepsItOnTop)
{
    QWidget overlay;
    overlay.resize(800, 600);
    WidgetHintPanelSurface surface(overlay, keys, offeredChips(), &commands.registry, true);
    EXPECT_EQ(surface.view(), nullptr);
    EXPECT_EQ(surface.size(), QSizeF());

    surface.raise();
    ASSERT_NE(surface.view(), nullptr);
    EXPECT_EQ(surface.view()->parentWidget(), &overlay);
    EXPECT_EQ(surface.targetAlpha(), 0);
    EXPECT_FALSE(surface.view()->isVisibleTo(&overlay));

    auto* toolbar = new QWidget(&overlay);
    EXPECT_EQ(overlay.children().back(), toolbar);
    surface.raise();
    EXPECT_EQ(overlay.children().back(), surface.view());

    const QSizeF size = surface.apply(HintPanelState::idle(Mode::annotate));
    EXPECT_EQ(size, QSizeF(surface.view()->size()));
    EXPECT_EQ(surface.view()->content().modes, CaptureModeTarget::annotate);
    EXPECT_EQ(surface.view()->content().rows.size(), 5u) << "element picking offered";
}

TEST_F(ScreenshotHintPanelViewTest, AFadeThatIsTakenOverNeverReportsItsEnd)
{
    QWidget overlay;
    overlay.resize(800, 600);
    WidgetHintPanelSurface surface(overlay, keys, offeredChips(), &commands.registry, false);
    surface.raise();
    surface.apply(HintPanelState::dragging());

    bool inDone = false;
    surface.fadeTo(1, 0.01, [&inDone] { inDone = true; });
    ASSERT_TRUE(spinUntil([&] { return inDone; }));
    EXPECT_EQ(surface.view()->alpha(), 1);
    EXPECT_TRUE(surface.view()->isVisibleTo(&overlay));

    bool slowDone = false;
    bool outDone = false;
    surface.fadeTo(0.5, 60, [&slowDone] { slowDone = true; });
    EXPECT_EQ(surface.targetAlpha(), 0.5);
    surface.fadeTo(0, 0.01, [&outDone] { outDone = true; });
    EXPECT_EQ(surface.targetAlpha(), 0);
    ASSERT_TRUE(spinUntil([&] { return outDone; }));
    EXPECT_FALSE(slowDone);
    EXPECT_EQ(surface.view()->alpha(), 0);
    EXPECT_FALSE(surface.view()->isVisibleTo(&overlay));
}

} // namespace tulvo::hint_panel_view_test
