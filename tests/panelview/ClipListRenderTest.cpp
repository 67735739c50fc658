// Paints the clip list with a fixed set of clips in light and dark into PNG files under the build
// folder (panelview_renders/), for people to look at. Each file holds the light rendering on the
// left and the dark one on the right.

#include "ClipListPaneFixture.h"

#include "core/UTI.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "panelview/ClipCardView.h"
#include "panelview/ClipRowPainter.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::panelview_testing {

class ClipListRenderTest : public ClipListPaneFixture {
protected:
    static constexpr double kPixelRatio = 2;

    ClipListRenderTest()
    {
        adjustServices = [this](PanelServices& services) { services.texts = texts.get(); };
    }

    ClipItem clip(ClipID id, ClipKind kind, ClipSubkind subkind, const QString& preview)
    {
        ClipItem item;
        item.id = id;
        item.kind = kind;
        item.subkind = subkind;
        item.preview = preview;
        item.plainText = preview;
        item.contentHash = QStringLiteral("render-%1").arg(id);
        item.createdAt = item.updatedAt = item.lastUsedAt = 10'000.0 - static_cast<double>(id);
        return item;
    }

    // The same clips every time: text, code, link, image, file, colour, snippet, screenshot, rich text.
    void addFeaturedClips(ClipID firstFiller, int fillers)
    {
        ClipItem text = clip(1, ClipKind::text, ClipSubkind::none,
                             QStringLiteral("Meeting notes: ship the beta on Friday, then collect feedback"));
        text.source = SourceApp{QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("Thunderbird")};
        store->add(text);
        store->add(clip(2, ClipKind::text, ClipSubkind::code,
                        QStringLiteral("const total = items.reduce((sum, item) => sum + item.price, 0);")));
        store->add(
            clip(3, ClipKind::link, ClipSubkind::link, QStringLiteral("https://kde.org/announcements/")));
        ClipItem image = clip(4, ClipKind::image, ClipSubkind::none, QStringLiteral("Image 1280×720"));
        image.byteSize = 245'000;
        image.thumbPath = thumbnailFile();
        store->add(image);
        store->add(
            clip(5, ClipKind::fileURL, ClipSubkind::documentFile, QStringLiteral("Quarterly report.pdf")));
        store->add(clip(6, ClipKind::color, ClipSubkind::color, QStringLiteral("#3B82F6")));
        ClipItem snippet = clip(7, ClipKind::text, ClipSubkind::none, QStringLiteral("Kind regards,\nAlex"));
        snippet.isSnippet = true;
        snippet.snippetAbbreviation = QStringLiteral(";sig");
        snippet.snippetExpansionEnabled = true;
        store->add(snippet);
        ClipItem screenshot =
            clip(8, ClipKind::image, ClipSubkind::screenshot, QStringLiteral("Image 1920×1080"));
        screenshot.byteSize = 1'240'000;
        store->add(screenshot);
        store->add(
            clip(9, ClipKind::richText, ClipSubkind::none, QStringLiteral("Release checklist for 2.4")));
        ClipItem renamed = clip(10, ClipKind::text, ClipSubkind::email, QStringLiteral("alex@example.org"));
        renamed.customTitle = QStringLiteral("Alex's address");
        store->add(renamed);
        for (int i = 0; i < fillers; ++i) {
            ClipItem filler =
                clip(firstFiller + i, ClipKind::text, ClipSubkind::none,
                     QStringLiteral("Copied line number %1 from the terminal").arg(firstFiller + i));
            store->add(filler);
        }
    }

    QString thumbnailFile()
    {
        QImage image(256, 160, QImage::Format_ARGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 160);
        sky.setColorAt(0, QColor(0x4A, 0x90, 0xE2));
        sky.setColorAt(1, QColor(0xF5, 0xC2, 0x6B));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x2E, 0x5E, 0x3E));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(80, 190), 140, 80);
        painter.end();
        const QString path = folder.filePath(QStringLiteral("thumb.png"));
        image.save(path);
        return path;
    }

    // Lets the pane ask for its images and draw them.
    void loadImages()
    {
        QImage scratch(pane->size(), QImage::Format_ARGB32_Premultiplied);
        pane->render(&scratch);
        settle();
        QCoreApplication::processEvents();
    }

    QImage renderWith(const PanelTheme& theme)
    {
        pane->setTheme(theme);
        QImage image(QSize(kWidth, kHeight) * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kPixelRatio);
        image.fill(theme.background());
        // The panel behind the list draws the background; the list draws only its rows.
        pane->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Saves light and dark side by side; returns the file's path.
    QString save(const QString& name)
    {
        const QImage light = renderWith(PanelTheme(false, AccentColor::blue));
        const QImage dark = renderWith(PanelTheme(true, AccentColor::blue));
        QImage both(QSize(2 * kWidth, kHeight) * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
        both.setDevicePixelRatio(kPixelRatio);
        both.fill(Qt::black);
        QPainter painter(&both);
        painter.drawImage(0, 0, light);
        painter.drawImage(kWidth, 0, dark);
        painter.end();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/panelview_renders");
        QDir().mkpath(dir);
        const QString path = dir + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(both.save(path)) << path.toStdString();
        lastLight = light;
        return path;
    }

    // The colour of the light rendering at a point of the pane.
    QColor lightPixel(QPointF point) const { return lastLight.pixelColor((point * kPixelRatio).toPoint()); }

    QImage lastLight;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(ClipListRenderTest, FeaturedClipsAtTheTop)
{
    addFeaturedClips(100, 20);
    makePane();
    loadImages();
    // The keys moved the selection to the first row; the pointer rests on the fourth one.
    model->setMouseInListPane(true);
    model->navigation().selectFirst();
    hover(rowCentre(3));
    ASSERT_EQ(selectedID(), 1);
    save(QStringLiteral("clip-list-top"));
    const PanelTheme light(false, AccentColor::blue);
    // The selected row is tinted, the hovered one greyed, a plain one left clear.
    const QPointF inRow0(pane->rowRect(0).left() + 4, pane->rowRect(0).center().y());
    const QPointF inRow3(pane->rowRect(3).left() + 4, pane->rowRect(3).center().y());
    const QPointF inRow4(pane->rowRect(4).left() + 4, pane->rowRect(4).center().y());
    EXPECT_NE(lightPixel(inRow0), light.background());
    EXPECT_EQ(lightPixel(inRow3), light.rowHover());
    EXPECT_EQ(lightPixel(inRow4), light.background());
}

TEST_F(ClipListRenderTest, MultiSelectionAndLoadMoreAtTheBottom)
{
    addFeaturedClips(100, HistoryList::kPageSize);
    makePane();
    pane->scrollController().scrollTo(pane->contentHeight());
    QCoreApplication::processEvents();
    const int count = static_cast<int>(state().list.items.size());
    ASSERT_TRUE(model->canLoadMore());
    model->navigation().handleModifiedClick(clipAt(static_cast<std::size_t>(count - 5)), true, false);
    model->navigation().handleModifiedClick(clipAt(static_cast<std::size_t>(count - 3)), true, false);
    model->navigation().handleModifiedClick(clipAt(static_cast<std::size_t>(count - 2)), true, false);
    hover(rowCentre(count - 4));
    save(QStringLiteral("clip-list-bottom"));
}

TEST_F(ClipListRenderTest, SearchMatchesHighlighted)
{
    addFeaturedClips(100, 12);
    makePane();
    model->setQuery(QStringLiteral("line"));
    clock->advance(1);
    settle();
    QCoreApplication::processEvents();
    ASSERT_FALSE(state().list.items.empty());
    loadImages();
    save(QStringLiteral("clip-list-search"));
}

TEST_F(ClipListRenderTest, RenamingAndEmpty)
{
    addFeaturedClips(100, 4);
    makePane();
    model->clipEditing().setRenamingItemID(2);
    QCoreApplication::processEvents();
    loadImages();
    save(QStringLiteral("clip-list-rename"));
    model->clipEditing().setRenamingItemID(std::nullopt);
    model->setQuery(QStringLiteral("nothing matches this"));
    clock->advance(1);
    settle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(state().list.items.empty());
    save(QStringLiteral("clip-list-empty"));
}

// A copy from an application without a desktop entry is stored under the window's class, which
// has no icon: the tile shows the clip's kind (and subkind badge) exactly as for a clip without a
// source, never a grey square with an initial.
TEST_F(ClipListRenderTest, ATileOfAnApplicationWithoutAnIconShowsTheKind)
{
    const PanelTheme theme(false, AccentColor::blue);
    const ClipRowPainter painter(theme, *texts);
    const auto paintTile = [&](const ClipItem& item, const TileImages& images) {
        QImage image(QSize(40, 40) * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kPixelRatio);
        image.fill(theme.background());
        QPainter on(&image);
        painter.paintTile(on, QRectF(4, 4, 28, 28), item, images);
        return image;
    };
    QImage icon(56, 56, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(0, 160, 0));
    const std::vector<ClipItem> clips{
        clip(1, ClipKind::text, ClipSubkind::none, QStringLiteral("plain")),
        clip(2, ClipKind::text, ClipSubkind::code, QStringLiteral("int x;")),
        clip(3, ClipKind::link, ClipSubkind::link, QStringLiteral("https://example.org")),
    };
    for (const ClipItem& bare : clips) {
        const QImage kindTile = paintTile(bare, {});
        for (const std::optional<QString>& name :
             {std::optional<QString>(QStringLiteral("XTerm")), std::optional<QString>()}) {
            ClipItem fromApp = bare;
            fromApp.source = SourceApp{QStringLiteral("XTerm"), name};
            EXPECT_EQ(paintTile(fromApp, {}), kindTile) << bare.preview.toStdString();
            // With its icon at hand the application is shown instead.
            EXPECT_NE(paintTile(fromApp, {std::nullopt, std::nullopt, icon}), kindTile)
                << bare.preview.toStdString();
        }
    }
}

// Rows and a card of clips from an application without a desktop entry, next to one from an
// application with an icon, light and dark, for review.
TEST_F(ClipListRenderTest, ClipsOfAnApplicationWithoutADesktopEntry)
{
    const SourceApp xterm{QStringLiteral("XTerm"), QStringLiteral("XTerm")};
    ClipItem command = clip(1, ClipKind::text, ClipSubkind::code, QStringLiteral("git log --oneline | head"));
    command.source = xterm;
    store->add(command);
    ClipItem link = clip(2, ClipKind::link, ClipSubkind::link, QStringLiteral("https://example.org/docs"));
    link.source = xterm;
    store->add(link);
    ClipItem text = clip(3, ClipKind::text, ClipSubkind::none, QStringLiteral("Copied from a terminal"));
    text.source = xterm;
    store->add(text);
    ClipItem known = clip(4, ClipKind::text, ClipSubkind::none, QStringLiteral("Copied from an editor"));
    known.source = SourceApp{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")};
    store->add(known);
    makePane();
    const auto appIcon = [](const SourceApp& app, double points, bool) -> std::optional<QImage> {
        if (app.bundleID != QStringLiteral("org.example.Editor")) return std::nullopt;
        const int side = static_cast<int>(points) * 2;
        QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
        icon.fill(QColor(0x2F, 0x9E, 0x5A));
        return icon;
    };
    pane->appIcon = appIcon;
    save(QStringLiteral("clip-list-no-desktop-entry"));

    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/panelview_renders");
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark, AccentColor::blue);
        QWidget host;
        host.resize(520, 280);
        QImage image(QSize(520, 280) * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kPixelRatio);
        image.fill(theme.background());
        // The terminal's card next to the editor's.
        for (const auto& [item, left] : {std::pair{command, 10}, std::pair{known, 270}}) {
            auto* card = new ClipCardView(*model, &host);
            card->appIcon = appIcon;
            card->setTheme(theme);
            card->setCardWidth(240);
            card->setGeometry(left, 10, 240, 260);
            card->setClip(item);
        }
        host.show();
        settle();
        QCoreApplication::processEvents();
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString path = dir + (dark ? QStringLiteral("/card-no-desktop-entry-dark.png")
                                         : QStringLiteral("/card-no-desktop-entry-light.png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
    settle();
}

} // namespace tulvo::panelview_testing
