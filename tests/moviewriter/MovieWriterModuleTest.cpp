// The movie writer and the remuxer through the real module, loaded by path as the application loads
// it.

#include "moviewriter/MovieWriterModule.h"
#include "core/ModuleLoader.h"

#include "fakes/MovieProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(MovieWriterModuleTest, TheModuleWritesAndRemuxesAMovie)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleLoader loader{QStringLiteral(TULVO_MODULE_DIR)};
    const auto entry = loader.resolveAs<moviewriter_module::Entry>(
        QString::fromLatin1(moviewriter_module::name), moviewriter_module::entry);
    ASSERT_TRUE(entry.has_value()) << "error " << static_cast<int>(entry.error());
    const moviewriter_module::Functions* module = (*entry)();
    ASSERT_NE(module, nullptr);

    const QString movie = folder.filePath(QStringLiteral("take.mov"));
    auto writer = module->createWriter(movie, 64, 48, 10, true, false);
    ASSERT_TRUE(writer.has_value());
    // Ten frames a second, fed one at a time: the queue never fills.
    for (int i = 0; i < 5; ++i) {
        (*writer)->appendVideo(movie_probe::frameAt(64, 48, i * movie_probe::second / 10, i));
        (*writer)->appendSystemAudio(movie_probe::sineAt(i * movie_probe::second / 10, 4800));
    }
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->appendedFrames() + (*writer)->droppedFrames(), 5);

    const auto written = module->remuxToMP4(movie, folder.filePath(QStringLiteral("take.mp4")));
    ASSERT_TRUE(written.has_value());
    const auto probed = movie_probe::probe(*written);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->tracks.size(), 2u);
    EXPECT_EQ(probed->tracks[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ(probed->tracks[1].codec, AV_CODEC_ID_AAC);
}

} // namespace tulvo::testing
