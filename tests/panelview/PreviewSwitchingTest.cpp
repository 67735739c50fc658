#include "ChromeFixture.h"
#include "core/UTI.h"
#include "fakes/FakeMediaPlayer.h"
#include "fakes/PreviewClips.h"
#include "fakes/TestMedia.h"
#include "interfacesettings/LookSettings.h"
#include "panelview/PreviewBody.h"
#include "panelview/PreviewColumn.h"
#include "previews/PreviewServices.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo {
namespace preview_switching_test {

// The whole panel with its real content views; what a switch leaves on screen is read from the
// window's backing store, the pixels the desktop is given.
class PreviewSwitching : public chrome_testing::ChromeFixture {
protected:
    ~PreviewSwitching() override { view.reset(); }

    void makePanel(bool dark)
    {
        view.reset();
        storedLook = LookSettings{.appearanceMode = dark ? AppearanceMode::dark : AppearanceMode::light};
        makeModel();
        PreviewServices services;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.clock = clock;
        services.players = std::make_shared<testing::FakeMediaPlayers>();
        view = std::make_unique<ClipboardPanelView>(*model, nullptr, services);
        view->resize(900, 560);
        view->show();
        settle();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    void fileClip(ClipID id, ClipSubkind subkind, const std::vector<QString>& paths)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = ClipKind::fileURL;
        clip.subkind = subkind;
        clip.preview = QFileInfo(paths.front()).fileName();
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 5'000.0 - static_cast<double>(id);
        std::vector<Representation> reps;
        for (const QString& path : paths)
            reps.push_back({UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()});
        store->add(clip, reps);
    }

    // What the desktop shows of the preview's content area.
    QImage shownPreview() const
    {
        QCoreApplication::processEvents();
        const QImage window = view->windowHandle()->screen()->grabWindow(view->winId()).toImage();
        PreviewBody* body = view->previewPane()->body();
        const QRect area(body->mapTo(view.get(), QPoint(0, 0)), body->size());
        return window.copy(area);
    }

    static int reddish(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 70 && c.blue() < 70) ++count;
            }
        return count;
    }

    PreviewClips clips{*store};
};

TEST_F(PreviewSwitching, AFileListLeavesNothingOfThePreviousPreview)
{
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString video = [&] {
        const QString path = folder.filePath(QStringLiteral("red.mp4"));
        EXPECT_TRUE(
            test_media::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("color=c=red:size=160x120:rate=10"), QStringLiteral("-t"),
                                   QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path}));
        return path;
    }();
    clips.add(1, ClipKind::color, QStringLiteral("#FF0000"));
    clips.add(2, ClipKind::image);
    store->setRepresentations(2, {{UTI::png, test_media::encodedImage(red, "PNG")}});
    fileClip(3, ClipSubkind::videoFile, {video});
    fileClip(4, ClipSubkind::documentFile,
             {file(QStringLiteral("one.txt"), "1"), file(QStringLiteral("two.txt"), "2"),
              file(QStringLiteral("three.txt"), "3")});

    for (const bool dark : {false, true}) {
        makePanel(dark);
        for (const auto& [id, name] :
             {std::pair{1, "colour"}, std::pair{2, "image"}, std::pair{3, "video"}}) {
            model->selectionRules().setSelectedID(id);
            settle();
            ASSERT_GT(reddish(shownPreview()), 500) << name << ": the previous preview shows red";
            model->selectionRules().setSelectedID(4);
            settle();
            EXPECT_EQ(reddish(shownPreview()), 0) << name << (dark ? " dark" : " light");
            // The content area paints all of itself in the theme's background, whatever lies behind it.
            const QImage alone =
                view->previewPane()->body()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            for (const QPoint corner : {QPoint(1, 1), QPoint(alone.width() - 2, alone.height() - 2)})
                EXPECT_EQ(alone.pixelColor(corner), PanelTheme(dark).background()) << name;
        }
    }
}

} // namespace preview_switching_test
} // namespace tulvo
