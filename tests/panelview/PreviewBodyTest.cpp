#include "panelview/PreviewBody.h"

#include "ChromeFixture.h"
#include "core/ByteCount.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/PreviewClips.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PreviewSnapshotCache.h"
#include "panelview/PreviewColumn.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace preview_body_testing {

// One call of the maker or the updater: which route kind, for which clip (0 where the route names
// none), and the text or needle it carried.
struct Made {
    std::size_t kind;
    std::int64_t clip;
    QString text;
    QString needle;
};

std::int64_t clipOf(const PreviewRoute& route)
{
    if (const auto* text = std::get_if<preview_route::LargeText>(&route)) return text->resetToken;
    if (const auto* rich = std::get_if<preview_route::RichText>(&route)) return rich->resetToken;
    if (const auto* image = std::get_if<preview_route::Image>(&route)) return image->itemID;
    if (const auto* remote = std::get_if<preview_route::SyncRemote>(&route)) return remote->item.id;
    return 0;
}

Made recordOf(const PreviewRoute& route)
{
    Made made{route.index(), clipOf(route), {}, {}};
    if (const auto* text = std::get_if<preview_route::LargeText>(&route)) {
        made.text = text->text;
        made.needle = text->searchNeedle;
    }
    return made;
}

// The preview body over a view model whose store knows texts and representations, with a maker that
// records the routes it gets (its views are plain widgets).
class PreviewBodyFixture : public chrome_testing::ChromeFixture {
protected:
    PreviewBodyFixture() { storeForModel = store; }

    ~PreviewBodyFixture() override
    {
        pane.reset();
        model.reset();
    }

    ClipItem addClip(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
    {
        return clips.add(id, kind, std::move(text));
    }

    void makeBody(bool dark = false)
    {
        const bool runsAtOnce = executorRunsAtOnce;
        makeModel();
        pane = std::make_unique<PreviewPane>(*model, texts.get());
        pane->setTheme(PanelTheme(dark));
        body = new PreviewBody(*model, cache);
        body->setContentMaker(
            [this](const PreviewRoute& route, QWidget* parent) {
                made.push_back(recordOf(route));
                auto* view = new QWidget(parent);
                view->setObjectName(QStringLiteral("view%1").arg(made.size()));
                return view;
            },
            [this](QWidget*, const PreviewRoute& route) {
                updated.push_back(recordOf(route));
                return true;
            });
        pane->setBody(body);
        pane->resize(420, 360);
        pane->show();
        // The body's own loads run when the test says so.
        QCoreApplication::processEvents();
        mainQueue->runPending();
        if (runsAtOnce) settle();
    }

    void select(ClipID id) { model->selectionRules().setSelectedID(id); }
    bool everMade(std::int64_t clip) const
    {
        return std::ranges::any_of(made, [&](const Made& m) { return m.clip == clip; }) ||
               std::ranges::any_of(updated, [&](const Made& m) { return m.clip == clip; });
    }

    PreviewSnapshotCache cache;
    std::unique_ptr<PreviewPane> pane;
    PreviewBody* body = nullptr;
    std::vector<Made> made;
    std::vector<Made> updated;
    PreviewClips clips{*store};
    // Whether the body's store work runs as it is posted (else the test runs it).
    bool executorRunsAtOnce = true;
};

constexpr std::size_t kLargeText = 10;
constexpr std::size_t kLink = 8;

TEST_F(PreviewBodyFixture, ShowsTheSelectedTextThroughTheMaker)
{
    addClip(1, ClipKind::text, QStringLiteral("hello there"));
    makeBody();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, kLargeText);
    EXPECT_EQ(made[0].clip, 1);
    EXPECT_EQ(made[0].text, u"hello there");
    ASSERT_TRUE(body->contentView());
    EXPECT_TRUE(body->contentView()->isVisible());
    // The whole text is in: no load footer.
    ASSERT_TRUE(body->textLoadFooter());
    EXPECT_FALSE(body->textLoadFooter()->isVisible());
    EXPECT_FALSE(pane->showsEmptyState());
}

TEST_F(PreviewBodyFixture, SlowLoadOfClipAFinishingAfterClipBIsSelectedNeverShowsA)
{
    addClip(1, ClipKind::image);
    addClip(2, ClipKind::text, QStringLiteral("clip B"));
    store->setRepresentations(1, {{QStringLiteral("public.png"), QByteArray("not really an image")}});
    executorRunsAtOnce = false;
    executor->setRunsAtOnce(false);
    makeBody();
    select(2);
    // Clip B's read finishes first, then all of clip A's slow work.
    while (executor->runNewest()) {
        mainQueue->runPending();
        QCoreApplication::processEvents();
    }
    settle();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back().clip, 2);
    EXPECT_FALSE(everMade(1));
}

// A hidden panel loads no preview, whatever changes meanwhile; shown again, it loads the selected clip.
TEST_F(PreviewBodyFixture, HiddenBodyLoadsNothingUntilShownAgain)
{
    addClip(1, ClipKind::text, QStringLiteral("clip A"));
    addClip(2, ClipKind::text, QStringLiteral("clip B"));
    makeBody();
    ASSERT_TRUE(everMade(1));
    pane->hide();
    const int reads = store->callCount(InMemoryClipStore::Operation::plainText);
    select(2);
    model->requestPreviewReload();
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::plainText), reads);
    EXPECT_FALSE(everMade(2));

    pane->show();
    QCoreApplication::processEvents();
    settle();
    ASSERT_TRUE(everMade(2));
    EXPECT_EQ(body->loadCycle().displayed()->item.id, 2);
}

TEST_F(PreviewBodyFixture, StreamingTextUpdatesTheSameViewAndShowsTheLoadFooter)
{
    QString text;
    while (text.size() < 200'000)
        text += QStringLiteral("some words of a long text\n");
    addClip(1, ClipKind::text, text);
    executorRunsAtOnce = false;
    executor->setRunsAtOnce(false);
    makeBody();
    executor->runNext();
    mainQueue->runPending();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text.size(), 8192);
    PreviewTextLoadFooter* footer = body->textLoadFooter();
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->text(), texts->text(QStringLiteral("preview.loadedOf"), formattedByteCount(8192),
                                          formattedByteCount(text.size())));
    ASSERT_TRUE(footer->footer());
    EXPECT_TRUE(footer->footer()->showsProgress);
    settle();
    // Later pieces went to the view already made.
    EXPECT_EQ(made.size(), 1u);
    ASSERT_FALSE(updated.empty());
    EXPECT_EQ(updated.back().text, text);
    EXPECT_FALSE(footer->isVisible());
}

TEST_F(PreviewBodyFixture, SearchNeedleFollowsTheQuery)
{
    addClip(1, ClipKind::text, QStringLiteral("find the words"));
    makeBody();
    model->setQuery(QStringLiteral("words type:text"));
    settle();
    ASSERT_FALSE(updated.empty());
    EXPECT_EQ(updated.back().needle, u"words");
}

TEST_F(PreviewBodyFixture, AnotherKindGetsANewView)
{
    addClip(1, ClipKind::text, QStringLiteral("plain"));
    addClip(2, ClipKind::link, QStringLiteral("https://example.com"));
    makeBody();
    select(2);
    settle();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].kind, kLink);
    EXPECT_EQ(body->route()->index(), kLink);
}

TEST_F(PreviewBodyFixture, IndicatorAppearsAfterHalfASecondWithNothingShown)
{
    addClip(1, ClipKind::text, QStringLiteral("late"));
    executorRunsAtOnce = false;
    executor->setRunsAtOnce(false);
    makeBody();
    EXPECT_FALSE(body->showsLoadingIndicator());
    clock->advance(0.5);
    EXPECT_TRUE(body->showsLoadingIndicator());
    settle();
    EXPECT_FALSE(body->showsLoadingIndicator());
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(PreviewBodyFixture, EmptyHistoryShowsTheEmptyStateWithoutBody)
{
    makeBody();
    EXPECT_TRUE(pane->showsEmptyState());
    EXPECT_FALSE(body->isVisible());
    EXPECT_TRUE(made.empty());
}

// Renders the load footer and the loading indicator in both appearances for a look.
TEST(PreviewBodyRendering, FooterAndIndicatorRenderInBothAppearances)
{
    testing::widgetApplication();
    const auto texts = testing::shippedLocalization();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark);
        QWidget host;
        host.resize(360, 120);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, theme.background());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* footer = new PreviewTextLoadFooter(texts.get(), &host);
        footer->setTheme(theme);
        footer->setFooter(preview_route::TextLoadFooter{8192, 10'000'000, true});
        footer->setGeometry(0, 10, 360, footer->sizeHint().height());
        auto* indicator = new PreviewBusyIndicator(28, &host);
        indicator->setColor(theme.fgTertiary());
        indicator->move(166, 60);
        host.show();
        EXPECT_TRUE(footer->isVisible());
        EXPECT_FALSE(footer->text().isEmpty());
        const QImage image = host.grab().toImage();
        // The sizes line is drawn in the tertiary colour over the background.
        const QRect line = footer->geometry().adjusted(40, 0, 0, 0);
        bool inked = false;
        for (int y = line.top(); y < line.bottom() && !inked; ++y)
            for (int x = line.left(); x < line.right() && !inked; ++x)
                inked = image.pixelColor(x, y) != theme.background();
        EXPECT_TRUE(inked);
        EXPECT_TRUE(image.save(folder + (dark ? QStringLiteral("/preview-load-footer-dark.png")
                                              : QStringLiteral("/preview-load-footer-light.png"))));
    }
}

} // namespace preview_body_testing
} // namespace tulvo
