#include "previews/LinkPreview.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "linkpreview/LinkSources.h"

#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace link_preview_test {

// Sources that keep every request until the test answers it.
template <typename Key, typename Value> struct HeldRequests {
    std::vector<std::pair<Key, std::function<void(Value)>>> asked;
    void answer(std::size_t index, Value value) { asked.at(index).second(std::move(value)); }
};

struct FakeTitles final : LinkTitleSource, HeldRequests<QUrl, std::optional<QString>> {
    void title(const QUrl& url, std::function<void(std::optional<QString>)> done) override
    {
        asked.emplace_back(url, std::move(done));
    }
};

struct FakeIcons final : LinkIconSource, HeldRequests<QString, std::optional<QImage>> {
    void icon(const QString& host, std::function<void(std::optional<QImage>)> done) override
    {
        asked.emplace_back(host, std::move(done));
    }
};

inline QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class LinkPreviewTest : public ::testing::Test {
protected:
    LinkPreviewTest()
    {
        testing::widgetApplication();
        services.mainQueue = queue;
        services.texts = texts.get();
        services.linkTitles = &titles;
        services.linkIcons = &icons;
    }

    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    FakeTitles titles;
    FakeIcons icons;
    PreviewServices services;
};

TEST(LinkPreviewRules, TheTitleLineFallsBackToTheHostWithoutWwwThenToTheText)
{
    struct Case {
        std::optional<QString> title;
        QString host;
        QString expected;
    };
    const QString text = QStringLiteral("the link text");
    for (const Case& c : {
             Case{QStringLiteral("Page"), QStringLiteral("www.example.com"), QStringLiteral("Page")},
             Case{QString(), QStringLiteral("www.example.com"), QStringLiteral("example.com")},
             Case{std::nullopt, QStringLiteral("www.example.com"), QStringLiteral("example.com")},
             Case{std::nullopt, QStringLiteral("www."), QStringLiteral("www.")},
             Case{std::nullopt, QStringLiteral("WWW.example.com"), QStringLiteral("WWW.example.com")},
             Case{std::nullopt, QStringLiteral("www.www.example.com"), QStringLiteral("www.example.com")},
             Case{std::nullopt, QStringLiteral("wwwexample.com"), QStringLiteral("wwwexample.com")},
             Case{std::nullopt, QString(), text},
             Case{QString(), QString(), text},
         }) {
        EXPECT_EQ(LinkPreviewRules::displayTitle(c.title, c.host, text), c.expected) << c.host.toStdString();
    }
}

TEST(LinkPreviewRules, TheBadgeIsAThirdOfTheTileUpToTwentyTwoPoints)
{
    EXPECT_DOUBLE_EQ(LinkPreviewRules::badgeSide(100), 22);
    EXPECT_DOUBLE_EQ(LinkPreviewRules::badgeSide(40), 13.6);
    EXPECT_DOUBLE_EQ(LinkPreviewRules::badgeSide(100) * 0.5, 11);
}

TEST_F(LinkPreviewTest, ShowsTheHostThenTheTitleThenTheIconEvenWhenTheIconComesFirst)
{
    LinkDetailPreview view(services);
    view.resize(400, 420);
    view.update(
        {QUrl(QStringLiteral("https://www.example.com/a")), QStringLiteral("https://www.example.com/a")});
    ASSERT_EQ(titles.asked.size(), 1u);
    ASSERT_EQ(icons.asked.size(), 1u);
    EXPECT_EQ(icons.asked[0].first, QStringLiteral("www.example.com"));
    EXPECT_EQ(view.shownTitle(), QStringLiteral("example.com"));

    icons.answer(0, solidImage(64, 64, Qt::red));
    queue->runPending();
    EXPECT_FALSE(view.image()) << "the icon waits for the title";

    titles.answer(0, QStringLiteral("<b>Example</b> Domain"));
    queue->runPending();
    EXPECT_EQ(view.shownTitle(), QStringLiteral("<b>Example</b> Domain"));
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.iconRect().size(), QSizeF(132, 132));
    const auto* title = view.findChildren<QLabel*>().at(0);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>Example</b> Domain"));
}

TEST_F(LinkPreviewTest, ANewAddressKeepsTheOldAnswersUntilItsOwnArriveAndDropsLateOnes)
{
    LinkDetailPreview view(services);
    view.resize(400, 420);
    view.update({QUrl(QStringLiteral("https://one.example/")), QStringLiteral("one")});
    titles.answer(0, QStringLiteral("One"));
    icons.answer(0, solidImage(32, 32, Qt::blue));
    queue->runPending();
    ASSERT_TRUE(view.image());

    // Only the text changes: nothing is fetched again.
    view.update({QUrl(QStringLiteral("https://one.example/")), QStringLiteral("one, again")});
    EXPECT_EQ(titles.asked.size(), 1u);

    view.update({QUrl(QStringLiteral("https://two.example/")), QStringLiteral("two")});
    view.update({QUrl(QStringLiteral("https://three.example/")), QStringLiteral("three")});
    ASSERT_EQ(titles.asked.size(), 3u);
    EXPECT_EQ(view.title(), QStringLiteral("One"));
    EXPECT_TRUE(view.image());

    // The answers for "two" arrive after "three" was asked for: dropped.
    titles.answer(1, QStringLiteral("Two"));
    icons.answer(1, std::nullopt);
    queue->runPending();
    EXPECT_EQ(view.title(), QStringLiteral("One"));
    EXPECT_TRUE(view.image());

    titles.answer(2, std::nullopt);
    icons.answer(2, std::nullopt);
    queue->runPending();
    EXPECT_EQ(view.title(), std::nullopt);
    EXPECT_FALSE(view.image());
    EXPECT_EQ(view.shownTitle(), QStringLiteral("three.example"));
    EXPECT_EQ(view.iconRect().size(), QSizeF(84, 84));
}

TEST_F(LinkPreviewTest, AnAddressWithoutAHostShowsItsTextAndAsksForNoHost)
{
    LinkDetailPreview view(services);
    view.update({QUrl(QStringLiteral("https:///path-only")), QStringLiteral("the text")});
    ASSERT_EQ(icons.asked.size(), 1u);
    EXPECT_EQ(icons.asked[0].first, QString());
    EXPECT_EQ(view.shownTitle(), QStringLiteral("the text"));
}

TEST_F(LinkPreviewTest, ADestroyedViewIgnoresLateAnswers)
{
    auto view = std::make_unique<LinkDetailPreview>(services);
    view->update({QUrl(QStringLiteral("https://example.com/")), QString()});
    view.reset();
    titles.answer(0, QStringLiteral("Late"));
    icons.answer(0, solidImage(16, 16, Qt::red));
    queue->runPending();
    SUCCEED() << "no use of the destroyed view (the sanitizer watches)";
}

TEST_F(LinkPreviewTest, TheOpenControlOpensItsAddressAndShowsItsHover)
{
    std::vector<QUrl> opened;
    BrowserOpenLink link(services);
    link.setOpener([&](const QUrl& url) { opened.push_back(url); });
    link.update({QUrl(QStringLiteral("https://example.com/page"))});
    link.resize(link.sizeHint());
    EXPECT_EQ(link.text(), QStringLiteral("Open in Browser"));

    const QImage idle = link.grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.isHovered());
    const QImage hovered = link.grab().toImage();
    EXPECT_NE(idle, hovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.isHovered());
    EXPECT_EQ(link.grab().toImage(), idle);

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, link.height() / 2));
    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://example.com/page")),
                                         QUrl(QStringLiteral("https://example.com/page"))}));
}

TEST_F(LinkPreviewTest, TheIconTileKeepsItsIconOnceFound)
{
    LinkPreviewIcon tile(services);
    tile.resize(100, 100);
    tile.update({QUrl(QStringLiteral("mailto:someone@example.com")), 100});
    EXPECT_TRUE(icons.asked.empty());

    tile.update({QUrl(QStringLiteral("https://One.example/x")), 100});
    ASSERT_EQ(icons.asked.size(), 1u);
    // Another page of the same host asks nothing new.
    tile.update({QUrl(QStringLiteral("https://one.example/y")), 100});
    EXPECT_EQ(icons.asked.size(), 1u);
    icons.answer(0, solidImage(48, 48, Qt::green));
    queue->runPending();
    ASSERT_TRUE(tile.image());

    tile.update({QUrl(QStringLiteral("https://two.example/")), 100});
    EXPECT_EQ(icons.asked.size(), 1u);
    EXPECT_EQ(tile.image()->pixelColor(0, 0), QColor(Qt::green));

    // The badge: 22 points, moved 0.28 of itself out of the top-trailing corner.
    EXPECT_EQ(tile.badgeRect(), QRectF(100 - 22 + 0.28 * 22, -0.28 * 22, 22, 22));
}

// Renders the pane in both appearances (written to TULVO_RENDER_DIR when set, for looking at) and
// checks where the tile and the texts land.
TEST_F(LinkPreviewTest, RendersTheTileOrTheIconWithTheTextsInBothAppearances)
{
    const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
    for (const bool dark : {false, true}) {
        for (const bool withIcon : {false, true}) {
            FakeTitles stepTitles;
            FakeIcons stepIcons;
            services.linkTitles = &stepTitles;
            services.linkIcons = &stepIcons;
            const PanelTheme theme(dark);
            QWidget frame;
            frame.setAutoFillBackground(true);
            QPalette palette = frame.palette();
            palette.setColor(QPalette::Window, theme.background());
            frame.setPalette(palette);
            frame.resize(440, 460);
            LinkDetailPreview view(services, &frame);
            view.setTheme(theme);
            view.resize(frame.size());
            view.update({QUrl(QStringLiteral("https://www.example.com/articles/2024/how-links-look")),
                         QStringLiteral("https://www.example.com/articles/2024/how-links-look")});
            if (withIcon) {
                stepTitles.answer(
                    0, QStringLiteral("How links look in the preview pane of a clipboard manager"));
                QImage icon = solidImage(64, 64, QColor(0xF4, 0x80, 0x24));
                stepIcons.answer(0, icon);
                queue->runPending();
            }
            const QImage shot = frame.grab().toImage();
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                shot.save(QStringLiteral("%1/link-%2-%3.png")
                              .arg(folder, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                   withIcon ? QStringLiteral("icon") : QStringLiteral("placeholder")));
            }
            const double ratio = shot.devicePixelRatio();
            const QPoint iconCentre = view.iconRect().center().toPoint() * ratio;
            const QColor centre = shot.pixelColor(iconCentre);
            if (withIcon) {
                EXPECT_EQ(centre, QColor(0xF4, 0x80, 0x24));
            } else {
                // The link tile's blue gradient.
                EXPECT_GT(centre.blue(), centre.red() + 60) << centre.name().toStdString();
            }
            // The background far from everything is the theme's.
            EXPECT_EQ(shot.pixelColor(QPoint(3, 3) * ratio), theme.background());
        }
    }
}

} // namespace link_preview_test
} // namespace tulvo
