#include "ui/PanelButtons.h"

#include "fakes/WidgetTestApplication.h"
#include "ui/PanelTooltip.h"

#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace panel_buttons_test {

std::string describe(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper().toStdString() + "@" +
           std::to_string(qRound(color.alphaF() * 100));
}

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/ui-renders");
    QDir().mkpath(folder);
    return folder;
}

void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), widget->mapTo(widget->window(), QPointF(2, 2)),
                          widget->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// `top` laid over the opaque `bottom`.
QColor over(const QColor& bottom, const QColor& top)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

void expectNear(const QColor& actual, const QColor& expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 2) << describe(actual) << " vs " << describe(expected);
    EXPECT_NEAR(actual.green(), expected.green(), 2) << describe(actual) << " vs " << describe(expected);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << describe(actual) << " vs " << describe(expected);
}

bool settled(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 2000);
}

struct GlyphCase {
    bool enabled;
    bool selected;
    bool hovered;
    const char* light;
    const char* dark;
    const char* lightFill;
};

TEST(PanelIconButtonLook, GlyphColourAndHoverFillFollowTheFirstRuleThatApplies)
{
    // Graphite: fgTertiary #A9ABAE / #60626A, accent #7C8190, iconHover #F3F5F6 / white 0.08.
    const GlyphCase cases[] = {
        {false, true, true, "#A9ABAE@50", "#60626A@50", "#000000@0"},
        {false, false, false, "#A9ABAE@50", "#60626A@50", "#000000@0"},
        {true, true, true, "#7C8190@100", "#7C8190@100", "#F3F5F6@100"},
        {true, true, false, "#7C8190@100", "#7C8190@100", "#000000@0"},
        {true, false, true, "#0A0E19@100", "#FFFFFF@100", "#F3F5F6@100"},
        {true, false, false, "#6C6E75@100", "#9D9FA3@100", "#000000@0"},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enabled << c.selected << c.hovered);
        EXPECT_EQ(describe(PanelIconButton::glyphColor(PanelTheme(false), c.enabled, c.selected, c.hovered)),
                  c.light);
        EXPECT_EQ(describe(PanelIconButton::glyphColor(PanelTheme(true), c.enabled, c.selected, c.hovered)),
                  c.dark);
        EXPECT_EQ(describe(PanelIconButton::hoverFill(PanelTheme(false), c.enabled, c.hovered)), c.lightFill);
    }
    EXPECT_EQ(describe(PanelIconButton::hoverFill(PanelTheme(true), true, true)), "#FFFFFF@8");
    EXPECT_EQ(PanelIconButton::glyphName(QStringLiteral("pin"), true), QStringLiteral("pin.fill"));
    EXPECT_EQ(PanelIconButton::glyphName(QStringLiteral("pin"), false), QStringLiteral("pin"));
    EXPECT_EQ(PanelIconButton::glyphName(QStringLiteral("star.fill"), true), QStringLiteral("star.fill"));
}

struct PillCase {
    bool selected;
    bool hovered;
    bool tinted;
    bool dark;
    const char* fill;
    const char* glyph;
};

TEST(PanelTabPillLabelLook, FillAndGlyphByStateTintAndAppearance)
{
    const QColor tint = *colorFromHexString(QStringLiteral("#F04A55"));
    const PillCase cases[] = {
        {true, false, true, false, "#F04A55@18", "#F04A55@100"},
        {true, true, true, true, "#F04A55@18", "#F04A55@100"},
        {true, false, false, false, "#7C8190@20", "#0A0E19@100"},
        {true, false, false, true, "#7C8190@20", "#7C8190@100"},
        {false, true, true, false, "#F3F5F6@100", "#0A0E19@100"},
        {false, true, false, true, "#FFFFFF@8", "#FFFFFF@100"},
        {false, false, true, false, "#000000@0", "#6C6E75@100"},
        {false, false, false, true, "#000000@0", "#9D9FA3@100"},
    };
    for (const PillCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << c.hovered << c.tinted << c.dark);
        const PanelTabPillLabel pill{QStringLiteral("folder"), c.selected, c.hovered,
                                     c.tinted ? std::optional(tint) : std::nullopt};
        EXPECT_EQ(describe(pill.fill(PanelTheme(c.dark))), c.fill);
        EXPECT_EQ(describe(pill.glyphColor(PanelTheme(c.dark))), c.glyph);
    }
}

struct FrameCase {
    PanelTooltipPlacement placement;
    PanelTooltipAnchor anchor;
    Qt::LayoutDirection direction;
    QRectF expected;
};

TEST(PanelTooltipGeometry, LinesUpByAnchorAndStands34PointsOut)
{
    // A 30-point button at (100, 200); a bubble of 80 × 24 overhangs it.
    const QRectF host(100, 200, 30, 30);
    const QSizeF bubble(80, 24);
    using P = PanelTooltipPlacement;
    using A = PanelTooltipAnchor;
    const FrameCase cases[] = {
        {P::above, A::center, Qt::LeftToRight, QRectF(75, 166, 80, 24)},
        {P::above, A::leading, Qt::LeftToRight, QRectF(100, 166, 80, 24)},
        {P::above, A::trailing, Qt::LeftToRight, QRectF(50, 166, 80, 24)},
        // The bubble's bottom edge 34 points below the host's bottom edge (230 + 34).
        {P::below, A::trailing, Qt::LeftToRight, QRectF(50, 240, 80, 24)},
        {P::below, A::center, Qt::LeftToRight, QRectF(75, 240, 80, 24)},
        {P::above, A::leading, Qt::RightToLeft, QRectF(50, 166, 80, 24)},
        {P::below, A::trailing, Qt::RightToLeft, QRectF(100, 240, 80, 24)},
    };
    for (const FrameCase& c : cases) {
        const QRectF frame = panelTooltipFrame(host, bubble, c.placement, c.anchor, c.direction);
        EXPECT_EQ(frame, c.expected) << int(c.placement) << int(c.anchor) << c.direction;
    }
}

TEST(PanelTooltipGeometry, ShowsOnlyWithTextAndTrigger)
{
    EXPECT_TRUE(panelTooltipShows(QStringLiteral("Pin"), true));
    EXPECT_FALSE(panelTooltipShows(QStringLiteral("Pin"), false));
    EXPECT_FALSE(panelTooltipShows(QString(), true));
    EXPECT_FALSE(panelTooltipShows(std::nullopt, true));
}

TEST(PanelTooltipGeometry, AnEmptyShortcutAddsNoChip)
{
    testing::widgetApplication();
    const QSizeF plain = PanelTooltipLabel::size(QStringLiteral("Keep open"), std::nullopt);
    EXPECT_EQ(PanelTooltipLabel::size(QStringLiteral("Keep open"), QString()), plain);
    const QSizeF chip = PanelTooltipLabel::size(QStringLiteral("Keep open"), QStringLiteral("Ctrl+P"));
    EXPECT_GT(chip.width(),
              plain.width() + PanelTooltipLabel::kSpacing + 2 * PanelTooltipLabel::kChipPaddingX);
    EXPECT_EQ(describe(PanelTooltipLabel::chipFill(PanelTheme(false))), "#0A0E19@7");
    EXPECT_EQ(describe(PanelTooltipLabel::chipFill(PanelTheme(true))), "#FFFFFF@12");
    EXPECT_DOUBLE_EQ(PanelTooltipLabel::shadowOpacity(PanelTheme(false)), 0.14);
    EXPECT_DOUBLE_EQ(PanelTooltipLabel::shadowOpacity(PanelTheme(true)), 0.28);
}

// A window with one button in it, shown offscreen.
class PanelIconButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        m_windowOwner = std::make_unique<QWidget>();
        m_window = m_windowOwner.get();
        m_window->resize(300, 200);
        m_button = new PanelIconButton(
            QStringLiteral("pin"), [this] { ++m_runs; }, m_window);
        m_button->move(130, 80);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }

    std::unique_ptr<QWidget> m_windowOwner;
    QWidget* m_window = nullptr;
    PanelIconButton* m_button = nullptr;
    int m_runs = 0;
};

TEST_F(PanelIconButtonTest, HoverShowsTheTooltipAboveAndLeavingHidesIt)
{
    m_button->setTooltip(QStringLiteral("Keep open"));
    m_button->setTooltipShortcut(QStringLiteral("Ctrl+P"));
    ASSERT_NE(m_button->tooltipBubble(), nullptr);
    EXPECT_FALSE(m_button->tooltipBubble()->isShown());

    hover(m_button, true);
    PanelTooltip* bubble = m_button->tooltipBubble();
    EXPECT_TRUE(bubble->isShown());
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->parentWidget(), m_window);
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRectF frame = bubble->bubbleFrame();
    EXPECT_DOUBLE_EQ(frame.top(), 80 - kPanelTooltipOffset);
    EXPECT_DOUBLE_EQ(frame.center().x(), 145);
    EXPECT_TRUE(settled([&] { return m_button->hoverAmount() == 1.0; }));

    hover(m_button, false);
    EXPECT_FALSE(bubble->isShown());
    EXPECT_TRUE(settled([&] { return !bubble->isVisible(); }));
}

TEST_F(PanelIconButtonTest, ADisabledButtonShowsItsTooltipButNoFillAndDoesNotAct)
{
    m_button->setTooltip(QStringLiteral("Paste"));
    m_button->setActionEnabled(false);
    hover(m_button, true);
    EXPECT_TRUE(m_button->tooltipBubble()->isShown());
    ASSERT_TRUE(settled([&] { return m_button->hoverAmount() == 1.0; }));
    const QImage image = m_window->grab().toImage();
    // The corner of the button: no fill over the window's own background.
    EXPECT_EQ(image.pixelColor(131, 81), m_window->palette().window().color());

    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(m_runs, 0);
    m_button->setActionEnabled(true);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(m_runs, 1);
}

TEST_F(PanelIconButtonTest, PressingShowsThePressedLookUntilRelease)
{
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(settled([&] { return m_button->pressAmount() == 1.0; }));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(settled([&] { return m_button->pressAmount() == 0.0; }));
    EXPECT_EQ(m_runs, 1);
}

TEST_F(PanelIconButtonTest, AnEmptyTooltipShowsNoBubbleAndIsTheAccessibleName)
{
    EXPECT_EQ(m_button->accessibleName(), QStringLiteral("pin"));
    m_button->setTooltip(QString());
    hover(m_button, true);
    EXPECT_FALSE(m_button->tooltipBubble()->isShown());
    EXPECT_FALSE(m_button->tooltipBubble()->isVisible());
    EXPECT_EQ(m_button->accessibleName(), QString());
    m_button->setTooltip(QStringLiteral("Settings"));
    EXPECT_EQ(m_button->accessibleName(), QStringLiteral("Settings"));
    EXPECT_TRUE(m_button->tooltipBubble()->isShown());
}

TEST_F(PanelIconButtonTest, ASelectedHoveredButtonDrawsTheAccentOnTheHoverFill)
{
    m_button->setSelected(true);
    hover(m_button, true);
    ASSERT_TRUE(settled([&] { return m_button->hoverAmount() == 1.0; }));
    const QImage image = m_window->grab().toImage();
    EXPECT_EQ(image.pixelColor(131, 85), QColor(0xF3, 0xF5, 0xF6));
    bool accentFound = false;
    for (int y = 80; y < 110 && !accentFound; ++y)
        for (int x = 130; x < 160 && !accentFound; ++x)
            accentFound = image.pixelColor(x, y) == QColor(0x7C, 0x81, 0x90);
    EXPECT_TRUE(accentFound);
}

TEST_F(PanelIconButtonTest, APanelTooltipFollowsItsTriggerAndGoesWithItsHost)
{
    auto* host = new QWidget(m_window);
    host->setGeometry(20, 120, 40, 20);
    host->show();

    PanelTooltip* bubble = panelTooltip(host, QString(), std::nullopt, true);
    EXPECT_FALSE(bubble->isShown());
    EXPECT_EQ(panelTooltip(host, QStringLiteral("Synced"), std::nullopt, true, PanelTooltipPlacement::below,
                           PanelTooltipAnchor::leading),
              bubble);
    EXPECT_TRUE(bubble->isShown());
    EXPECT_DOUBLE_EQ(bubble->bubbleFrame().left(), 20);
    EXPECT_DOUBLE_EQ(bubble->bubbleFrame().bottom(), 140 + kPanelTooltipOffset);

    // The host moving carries its bubble along.
    host->move(50, 120);
    EXPECT_DOUBLE_EQ(bubble->geometry().left() + PanelTooltip::kShadowMargin, 50);

    QPointer<PanelTooltip> watched(bubble);
    delete host;
    EXPECT_TRUE(settled([&] { return watched.isNull(); }));
}

// Every look of the buttons, pills and a tooltip, in light and dark, saved for review.
TEST(PanelButtonsRendering, DrawsEveryStateInLightAndDark)
{
    testing::widgetApplication();
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark, AccentColor::blue);
        QWidget window;
        window.resize(420, 150);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, theme.background());
        window.setPalette(palette);
        window.setAutoFillBackground(true);

        std::vector<PanelIconButton*> buttons;
        const char* names[] = {"magnifyingglass", "pin", "gearshape", "plus", "doc.on.doc", "trash"};
        for (int i = 0; i < 6; ++i) {
            auto* button = new PanelIconButton(QString::fromLatin1(names[i]), {}, &window);
            button->setTheme(theme);
            button->move(20 + i * 40, 60);
            buttons.push_back(button);
        }
        buttons[1]->setSelected(true);
        buttons[3]->setActionEnabled(false);
        buttons[5]->setIconRotationDegrees(45);
        buttons[2]->setTooltip(QStringLiteral("Settings"));
        buttons[2]->setTooltipShortcut(QStringLiteral("Ctrl+,"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        hover(buttons[2], true);
        hover(buttons[4], true);
        ASSERT_TRUE(
            settled([&] { return buttons[2]->hoverAmount() == 1.0 && buttons[4]->hoverAmount() == 1.0; }));

        QImage image = window.grab().toImage();
        {
            QPainter painter(&image);
            const QColor tint(0xF0, 0x4A, 0x55);
            const PanelTabPillLabel pills[] = {
                {QStringLiteral("doc.on.clipboard"), true, false, std::nullopt},
                {QStringLiteral("star"), true, false, tint},
                {QStringLiteral("photo"), false, true, std::nullopt},
                {QStringLiteral("folder"), false, false, std::nullopt},
                {QStringLiteral("link"), false, false, tint},
            };
            for (int i = 0; i < 5; ++i)
                pills[i].paint(painter, QRectF(20 + i * 40, 105, 30, 30), theme);
        }
        const QString path = renderFolder() + (dark ? QStringLiteral("/panel-buttons-dark.png")
                                                    : QStringLiteral("/panel-buttons-light.png"));
        ASSERT_TRUE(image.save(path));

        // The hovered enabled button's fill, and the selected pill's accentSoft over the background.
        expectNear(image.pixelColor(190, 62), over(theme.background(), theme.iconHover()));
        expectNear(image.pixelColor(35, 107), over(theme.background(), theme.accentSoft()));
    }
}

} // namespace panel_buttons_test
} // namespace tulvo
