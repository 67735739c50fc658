#include "captureview/CaptureCardView.h"

#include "captureview/CaptureGlyphButton.h"
#include "captureview/CardCommandsRig.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QDir>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo {
namespace capture_card_render_test {

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/captureview-renders");
    QDir().mkpath(folder);
    return folder;
}

// A desktop-like picture: a light window with a title bar and text lines on a blue backdrop.
QImage screenshot(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, size.width(), size.height());
    backdrop.setColorAt(0, QColor(0x2B, 0x5C, 0xB8));
    backdrop.setColorAt(1, QColor(0x8E, 0x4F, 0xC9));
    painter.fillRect(image.rect(), backdrop);
    const QRect window(size.width() / 8, size.height() / 8, size.width() * 3 / 4, size.height() * 3 / 4);
    painter.fillRect(window, QColor(0xF4, 0xF4, 0xF6));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), size.height() / 12)), QColor(0xDD, 0xDE, 0xE2));
    for (int line = 0; line < 6; ++line)
        painter.fillRect(QRect(window.left() + size.width() / 20, window.top() + size.height() / 6 + line * size.height() / 14,
                               window.width() * (line % 2 ? 5 : 7) / 10, size.height() / 40),
                         QColor(0x55, 0x5A, 0x66));
    return image;
}

struct RenderCase {
    const char* name;
    CaptureCardItem item;
};

std::vector<RenderCase> cases()
{
    const auto nothing = [] {};
    CaptureCardItem shot;
    shot.kind = CaptureCardItem::Kind::image;
    shot.image = screenshot({1440, 900});
    shot.title = QStringLiteral("Screenshot 2026-12-16 at 03.12.40");
    shot.onCopy = nothing;
    shot.onCopyText = nothing;
    shot.onEdit = nothing;
    shot.onPin = nothing;
    shot.onReveal = nothing;
    shot.onDelete = nothing;
    shot.onOpen = nothing;

    // A tall capture kept as a file: it fills the card's width and is cut at the top and bottom.
    CaptureCardItem file;
    file.kind = CaptureCardItem::Kind::image;
    file.image = screenshot({500, 1400});
    file.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Tulvo Screenshot.png"));
    file.title = QStringLiteral("Tulvo Screenshot.png");
    file.onCopy = nothing;
    file.onReveal = nothing;
    file.onDelete = nothing;

    CaptureCardItem video;
    video.kind = CaptureCardItem::Kind::video;
    video.image = screenshot({1920, 1080});
    video.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Recording.mp4"));
    video.title = QStringLiteral("Recording.mp4");
    video.onCopy = nothing;
    video.onReveal = nothing;
    video.onDelete = nothing;
    video.onOpen = nothing;

    CaptureCardItem audio;
    audio.kind = CaptureCardItem::Kind::audio;
    audio.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Audio.m4a"));
    audio.title = QStringLiteral("Audio.m4a");
    for (int i = 0; i < 240; ++i)
        audio.waveform.push_back(float(0.15 + 0.8 * std::abs(std::sin(i * 0.09) * std::cos(i * 0.023))));
    audio.duration = 3725.4;
    audio.onReveal = nothing;
    audio.onDelete = nothing;

    CaptureCardItem silent = audio;
    silent.waveform.clear();
    silent.duration = 59.9;

    return {{"screenshot", shot}, {"file", file}, {"video", video}, {"audio", audio}, {"audioNoLevels", silent}};
}

void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), widget->mapTo(widget->window(), QPointF(5, 5)),
                          widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

QImage render(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int luminance(QRgb pixel)
{
    return qGray(pixel);
}

} // namespace capture_card_render_test

using namespace capture_card_render_test;

class CaptureCardRenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { testing::widgetApplication(); }

    std::unique_ptr<CaptureCardView> make(const CaptureCardItem& item, bool dark)
    {
        CaptureCardHost host;
        host.item = item;
        host.theme = {dark, AccentColor::blue};
        CaptureCardViewDeps deps;
        deps.texts = m_texts.get();
        deps.clock = std::make_shared<ManualClock>();
        deps.commands = m_commands.commands;
        auto view = std::make_unique<CaptureCardView>(std::move(host), std::move(deps));
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->show();
        return view;
    }

    std::unique_ptr<LocalizationManager> m_texts = testing::shippedLocalization();
    captureview_testing::CardCommandsRig m_commands;
};

TEST_P(CaptureCardRenderTest, CardsDrawTheirFaceInTheRoundedTileAndDimUnderTheButtonsWhenHovered)
{
    const bool dark = GetParam();
    const PanelTheme theme(dark, AccentColor::blue);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const RenderCase& c : cases()) {
        SCOPED_TRACE(c.name);
        auto view = make(c.item, dark);
        const QImage resting = render(*view);
        resting.save(renderFolder() + QStringLiteral("/card-%1-%2.png").arg(QLatin1String(c.name), look));
        hover(view.get(), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hoverAmount() >= 1; }, 5000));
        const QImage hovered = render(*view);
        hovered.save(renderFolder() + QStringLiteral("/card-%1-%2-hovered.png").arg(QLatin1String(c.name), look));

        ASSERT_EQ(resting.size(), QSize(196, 138) * resting.devicePixelRatio());
        // The corners are cut round; the edge carries the theme's stroke.
        EXPECT_EQ(qAlpha(resting.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(resting.pixel(195, 137)), 0);
        const QColor edge = resting.pixelColor(0, 69);
        EXPECT_NEAR(edge.red(), theme.stroke().red(), 40);
        EXPECT_NEAR(edge.blue(), theme.stroke().blue(), 40);
        // Hovering dims the face: a point between the buttons is darker than before.
        EXPECT_LT(luminance(hovered.pixel(98, 40)), luminance(resting.pixel(98, 40)));
        // The close button stands in the top right corner only while hovered.
        EXPECT_NE(hovered.pixel(179, 17), resting.pixel(179, 17));
    }
}

TEST_P(CaptureCardRenderTest, AButtonsTooltipStaysInsideTheCard)
{
    const bool dark = GetParam();
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    auto view = make(cases().front().item, dark);
    hover(view.get(), true);
    const auto buttons = view->buttons();
    ASSERT_GE(buttons.size(), 3u);
    for (auto* button : {buttons.front(), buttons[buttons.size() / 2], buttons.back()}) {
        SCOPED_TRACE(button->symbol().toStdString());
        hover(button, true);
        ASSERT_NE(button->tooltipBubble(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->tooltipBubble()->isShown(); }, 5000));
        const QRectF bubble = button->tooltipBubble()->bubbleFrame();
        EXPECT_TRUE(QRectF(view->rect()).contains(bubble))
            << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height();
        QTest::qWait(150); // let the bubble's scale settle for the picture only
        render(*view).save(renderFolder() + QStringLiteral("/card-tooltip-%1-%2.png")
                                                .arg(QString(button->symbol()).replace(QLatin1Char('.'), QLatin1Char('-')), look));
        hover(button, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, CaptureCardRenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("dark") : std::string("light"); });

TEST(CaptureCardVideoMarkerTest, ShowsOnlyWhileThePointerIsNotOnAVideoCard)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    for (const auto kind : {CaptureCardItem::Kind::video, CaptureCardItem::Kind::image}) {
        CaptureCardHost host;
        host.item.kind = kind;
        QImage black(100, 70, QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::black);
        host.item.image = black;
        CaptureCardViewDeps deps;
        deps.texts = &texts;
        CaptureCardView view(std::move(host), std::move(deps));
        view.show();
        // The marker's triangle is white in the middle of the card.
        const auto centreIsLight = [&] { return luminance(render(view).pixel(99, 69)) > 200; };
        EXPECT_EQ(centreIsLight(), kind == CaptureCardItem::Kind::video);
        hover(&view, true);
        EXPECT_FALSE(centreIsLight());
        hover(&view, false);
        EXPECT_EQ(centreIsLight(), kind == CaptureCardItem::Kind::video);
    }
}

} // namespace tulvo
