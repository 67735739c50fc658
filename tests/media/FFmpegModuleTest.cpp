// The media decoders through the real FFmpeg module, loaded by path as the application loads it.

#include "media/FFmpegModule.h"
#include "core/ModuleLoader.h"
#include "fakes/TestMedia.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(FFmpegModule, TheModuleReadsVideoFramesDurationsAndWaveforms)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        << "the ffmpeg command is needed to make test videos (scripts/bootstrap installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(u"red.mp4"_qs);
    ASSERT_TRUE(test_media::runFfmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                       u"color=c=red:size=320x240:rate=10"_qs, u"-t"_qs, u"2"_qs, u"-c:v"_qs,
                                       u"libx264"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs, video}));
    const QString sound = folder.filePath(u"tone.wav"_qs);
    {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            test_media::pcmWav(8000, 1, 8000, [](int frame, int) { return frame % 16 < 8 ? 0.5 : -0.5; }));
    }

    ModuleLoader loader{QStringLiteral(TULVO_MODULE_DIR)};
    const auto entry = loader.resolveAs<ffmpeg_module::Entry>(QString::fromLatin1(ffmpeg_module::name),
                                                              ffmpeg_module::entry);
    ASSERT_TRUE(entry.has_value()) << "error " << static_cast<int>(entry.error());
    const ffmpeg_module::Functions* decoders = (*entry)();
    ASSERT_NE(decoders, nullptr);

    const std::optional<QImage> frame = decoders->firstFrame(video, 160);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(160, 120));
    EXPECT_GT(frame->pixelColor(80, 60).red(), 200);
    const std::optional<QByteArray> png = decoders->firstFramePNG(video, 160);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(160, 120));
    const std::optional<double> seconds = decoders->durationSeconds(video);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, 2.0, 0.2);

    const auto waveform = decoders->waveform(sound, {});
    ASSERT_TRUE(waveform.has_value());
    ASSERT_TRUE(waveform->has_value());
    ASSERT_FALSE((*waveform)->empty());
    EXPECT_NEAR((*waveform)->front(), 0.5, 0.05);

    EXPECT_EQ(decoders->firstFrame(sound, 160), std::nullopt) << "a sound has no frame";
}

} // namespace tulvo
