#include "previews/SyncRemoteContentPreview.h"

#include "core/ByteCount.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelFeatureFixture.h"
#include "previews/PreviewServices.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace tulvo {
namespace sync_remote_preview_test {

// ---- Rules ----

ClipItem remoteClip(ClipKind kind, std::int64_t byteSize, std::optional<QString> customTitle = {})
{
    ClipItem item;
    item.id = 7;
    item.kind = kind;
    item.byteSize = byteSize;
    item.preview = QStringLiteral("Quarterly numbers");
    item.customTitle = std::move(customTitle);
    return item;
}

TEST(SyncRemoteContentRules, SizeTextPrefersAnImageClipsOwnSize)
{
    struct Case {
        ClipKind kind;
        std::int64_t byteSize;
        std::optional<std::int64_t> remote;
        std::optional<std::int64_t> shown;
    };
    for (const Case& c :
         {Case{ClipKind::image, 2048, 9999, 2048}, Case{ClipKind::image, 0, 9999, 9999},
          Case{ClipKind::text, 2048, 9999, 9999}, Case{ClipKind::text, 2048, std::nullopt, std::nullopt},
          Case{ClipKind::fileURL, 0, 0, std::nullopt}, Case{ClipKind::fileURL, 0, -5, std::nullopt},
          Case{ClipKind::image, -1, std::nullopt, std::nullopt}}) {
        const std::optional<QString> text =
            SyncRemoteContent::sizeText(remoteClip(c.kind, c.byteSize), c.remote);
        if (c.shown)
            EXPECT_EQ(text, ByteCount::format(*c.shown)) << c.byteSize;
        else
            EXPECT_EQ(text, std::nullopt) << c.byteSize;
    }
}

TEST(SyncRemoteContentRules, TitlePercentageAndControl)
{
    EXPECT_EQ(SyncRemoteContent::title(remoteClip(ClipKind::text, 0, QStringLiteral("Budget"))),
              QStringLiteral("Budget"));
    EXPECT_EQ(SyncRemoteContent::title(remoteClip(ClipKind::text, 0, QString())),
              QStringLiteral("Quarterly numbers"));
    EXPECT_EQ(SyncRemoteContent::title(remoteClip(ClipKind::text, 0)), QStringLiteral("Quarterly numbers"));

    struct Percent {
        double progress;
        const char* text;
    };
    for (const Percent& p : {Percent{0, "0%"}, Percent{0.999, "99%"}, Percent{0.5049, "50%"},
                             Percent{1, "100%"}, Percent{std::numeric_limits<double>::quiet_NaN(), "0%"}})
        EXPECT_EQ(SyncRemoteContent::percentText(p.progress), QString::fromLatin1(p.text)) << p.progress;

    using SyncRemoteContent::Control;
    EXPECT_EQ(SyncRemoteContent::control(true, false), Control::progress);
    EXPECT_EQ(SyncRemoteContent::control(true, true), Control::progress);
    EXPECT_EQ(SyncRemoteContent::control(false, true), Control::button);
    EXPECT_EQ(SyncRemoteContent::control(false, false), Control::none);

    PanelSyncState sync;
    EXPECT_FALSE(SyncRemoteContent::isDownloading(sync, 7));
    sync.syncDownloadingItemID = 7;
    EXPECT_FALSE(SyncRemoteContent::isDownloading(sync, 7)) << "no progress published yet";
    sync.syncDownloadProgress = 0;
    EXPECT_TRUE(SyncRemoteContent::isDownloading(sync, 7));
    EXPECT_FALSE(SyncRemoteContent::isDownloading(sync, 8));
}

// ---- The view over the panel model ----

class SyncRemotePreview : public panel_testing::PanelFeatureFixture {
protected:
    SyncRemotePreview()
    {
        testing::widgetApplication();
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.clock = clock;
        services.texts = &localizer;
    }
    void TearDown() override { views.clear(); }

    void withoutSync()
    {
        auto base = adjustServices;
        adjustServices = [base](PanelServices& panel) {
            base(panel);
            panel.sync = nullptr;
        };
    }

    SyncRemoteContentPreview& make(ClipID id, bool downloadable, QImage thumbnail = {})
    {
        SyncRemoteContentInput input;
        input.item = remoteClip(ClipKind::text, 0);
        input.item.id = id;
        input.note = QStringLiteral("On Work Laptop");
        input.thumbnail = std::move(thumbnail);
        input.downloadable = downloadable;
        input.remoteByteSize = 123456;
        views.push_back(std::make_unique<SyncRemoteContentPreview>(*model, services));
        SyncRemoteContentPreview& view = *views.back();
        view.resize(400, 300);
        view.update(input);
        view.show();
        return view;
    }

    PreviewServices services;
    std::vector<std::unique_ptr<SyncRemoteContentPreview>> views;
};

TEST_F(SyncRemotePreview, TheButtonDownloadsAndTheProgressFollowsTheModel)
{
    makeModel();
    SyncRemoteContentPreview& view = make(7, true);
    ASSERT_TRUE(view.downloadButton()->isVisible());
    EXPECT_EQ(view.control(), SyncRemoteContent::Control::button);

    QTest::mouseClick(view.downloadButton(), Qt::LeftButton);
    ASSERT_EQ(sync->downloads.size(), 1u);
    EXPECT_EQ(sync->downloads[0].id, 7);
    EXPECT_EQ(view.control(), SyncRemoteContent::Control::progress);
    EXPECT_FALSE(view.downloadButton()->isVisible());
    // Without a thumbnail the bar is 180 points wide.
    EXPECT_EQ(view.progressBarRect().width(), SyncRemoteContentPreview::kLargeProgressWidth);

    sync->downloads[0].progress(0.999);
    settle();
    EXPECT_EQ(state().sync.syncDownloadProgress, 0.999);

    // A failure brings the button back, with the toast.
    sync->downloads[0].done(false);
    settle();
    EXPECT_EQ(view.control(), SyncRemoteContent::Control::button);
    EXPECT_TRUE(view.downloadButton()->isVisible());
    EXPECT_EQ(toasts.back(), QStringLiteral("sync.toast.downloadFailed"));
}

TEST_F(SyncRemotePreview, AnotherClipKeepsItsButtonWhileOneDownloads)
{
    makeModel();
    SyncRemoteContentPreview& first = make(7, true);
    SyncRemoteContentPreview& second = make(8, true);
    QTest::mouseClick(first.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(first.control(), SyncRemoteContent::Control::progress);
    EXPECT_EQ(second.control(), SyncRemoteContent::Control::button);

    // Pressing it does nothing until the first has finished.
    QTest::mouseClick(second.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(sync->downloads.size(), 1u);
    EXPECT_EQ(second.control(), SyncRemoteContent::Control::button);

    // A view made while the download runs shows its progress at once.
    SyncRemoteContentPreview& again = make(7, true);
    EXPECT_EQ(again.control(), SyncRemoteContent::Control::progress);
}

TEST_F(SyncRemotePreview, WithAThumbnailTheProgressTakesTheBarsWidth)
{
    makeModel();
    QImage thumbnail(160, 90, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkCyan);
    SyncRemoteContentPreview& view = make(7, true, thumbnail);
    EXPECT_TRUE(view.isCompact());
    QTest::mouseClick(view.downloadButton(), Qt::LeftButton);
    const QRectF bar = view.progressBarRect();
    EXPECT_EQ(bar.left(), SyncRemoteContentPreview::kCompactBarHorizontalPadding);
    EXPECT_GT(bar.width(), 300) << "beside the percentage, across the bar";
    EXPECT_LT(bar.right(), 400 - SyncRemoteContentPreview::kCompactBarHorizontalPadding);
}

TEST_F(SyncRemotePreview, NothingDownloadableShowsNoButton)
{
    makeModel();
    SyncRemoteContentPreview& view = make(7, false);
    EXPECT_EQ(view.control(), SyncRemoteContent::Control::none);
    EXPECT_FALSE(view.downloadButton()->isVisible());
    EXPECT_TRUE(view.progressBarRect().isEmpty());
}

TEST_F(SyncRemotePreview, WithoutASyncEngineTheButtonDoesNothing)
{
    withoutSync();
    makeModel();
    SyncRemoteContentPreview& view = make(7, true);
    QTest::mouseClick(view.downloadButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(state().sync.syncDownloadingItemID, std::nullopt);
    EXPECT_EQ(view.control(), SyncRemoteContent::Control::button);
    EXPECT_TRUE(sync->downloads.empty());
    EXPECT_TRUE(toasts.empty());
}

} // namespace sync_remote_preview_test
} // namespace tulvo
