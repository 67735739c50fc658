#include "pinchrome/PinnedInteractiveContainerView.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/SpinUntil.h"
#include "fakes/WidgetTestApplication.h"
#include "pinchrome/FakePinWindow.h"
#include "ui/ThemedPalette.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleHints>

#include <gtest/gtest.h>

namespace tulvo {

namespace interactive_render_test {

// A page of live content: a title bar and lines of text, in the window's colours.
class FakePage final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.fillRect(QRect(0, 0, width(), 36), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(16, 0, width() - 32, 36), Qt::AlignVCenter,
                         QStringLiteral("example.org — Release notes"));
        for (int i = 0; i < 9; ++i)
            painter.fillRect(QRect(16, 56 + i * 24, width() - 32 - (i % 3) * 60, 10),
                             palette().color(QPalette::Mid));
    }
};

QString interactiveRenderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/pinchrome-renders");
    QDir().mkpath(folder);
    return folder;
}

// Close enough to tell the colour apart from the page under it.
bool nearColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace interactive_render_test

using namespace interactive_render_test;

// Light (false) and dark (true) desktops.
class PinnedInteractiveContainerRenderTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    void SetUp() override
    {
        window.setPalette(themedWindowPalette(PanelTheme(GetParam()), QApplication::palette()));
        container = new PinnedInteractiveContainerView(new FakePage, {texts.get(), queue}, &window);
        window.setGeometry(200, 200, 420, 280);
        container->setGeometry(window.rect());
        window.show();
    }
    void TearDown() override { clock->close(); }

    QImage render()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    QString name(const char* state) const
    {
        return QStringLiteral("%1/interactive-%2-%3.png")
            .arg(interactiveRenderFolder(), state, GetParam() ? "dark" : "light");
    }

    // The shipped English texts: the pill shows what a user reads.
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    testing::FakePinWindow window;
    PinnedInteractiveContainerView* container = nullptr;
};

TEST_P(PinnedInteractiveContainerRenderTest, stickerStateShowsTheHintPillAndNoBorder)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(210, 140), QPointF(410, 340), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&container->overlay(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(210, 140), QPointF(410, 340), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&container->overlay(), &release);
    clock->advance(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0);
    PinnedStickerBrowseHint* hint = container->overlay().hintView();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "Double-click to browse");
    ASSERT_TRUE(testing::spinUntil([hint] { return hint->alpha() == 1; }));

    const QImage image = render();
    ASSERT_TRUE(image.save(name("sticker")));
    const QRect pill = hint->geometry();
    const QColor inside = image.pixelColor(pill.left() + pill.height() / 2, pill.top() + 2);
    EXPECT_LT(inside.lightness(), 90) << "black at 0.65 over the page";
    int white = 0;
    for (int x = pill.left(); x <= pill.right(); ++x)
        if (image.pixelColor(x, pill.center().y()).lightness() > 200) ++white;
    EXPECT_GT(white, 3) << "the text is drawn in white";
    const QColor highlight = window.palette().color(QPalette::Highlight);
    EXPECT_FALSE(nearColour(image.pixelColor(1, 140), highlight)) << "no border in the sticker state";
}

TEST_P(PinnedInteractiveContainerRenderTest, browseStateDrawsTheBorderInTheHighlightColour)
{
    container->setBrowsing(true);
    const QImage image = render();
    ASSERT_TRUE(image.save(name("browse")));
    const QColor highlight = window.palette().color(QPalette::Highlight);
    for (const QPoint& at : {QPoint(0, 140), QPoint(210, 0), QPoint(419, 140), QPoint(210, 279)})
        EXPECT_TRUE(nearColour(image.pixelColor(at), highlight)) << at.x() << "," << at.y();
    EXPECT_FALSE(nearColour(image.pixelColor(210, 140), highlight)) << "only the edge";
}

INSTANTIATE_TEST_SUITE_P(Appearances, PinnedInteractiveContainerRenderTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "dark" : "light"); });

} // namespace tulvo
