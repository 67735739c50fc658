// The recordings' sound work through the real module, loaded by path as the application loads it.

#include "audiorecording/AudioMedia.h"
#include "audiorecording/AudioWriter.h"
#include "core/ModuleLoader.h"

#include "FakeAudioMovieFile.h"
#include "fakes/MovieProbe.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(AudioMediaModule, TheModuleWritesFinalizesAndMixes)
{
    ModuleLoader loader{QStringLiteral(TULVO_MODULE_DIR)};
    const auto entry = loader.resolveAs<audiomedia_module::Entry>(
        QString::fromLatin1(audiomedia_module::name), audiomedia_module::entry);
    ASSERT_TRUE(entry.has_value()) << "error " << static_cast<int>(entry.error());
    const audiomedia_module::Functions* media = (*entry)();
    ASSERT_NE(media, nullptr);

    QTemporaryDir folder;
    const QString raw = QDir(folder.path()).filePath("raw.mov");
    auto writer =
        AudioWriter::create(raw, AudioWriterQuality::standard, true, false, media->openAudioMovieFile);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 100; ++i)
        (*writer)->appendMicrophone(
            audiorecording_test::tone(std::int64_t(i) * 10'000'000, 480, 48000, 1, 0.3f));
    ASSERT_TRUE((*writer)->finish());

    // One track: the mixer leaves it alone; the finalizer delivers it.
    EXPECT_EQ(media->mixIfNeeded(raw, folder.path()), raw);
    const QString destination = QDir(folder.path()).filePath("out.m4a");
    EXPECT_EQ(media->finalize(raw, destination), destination);
    const auto file = movie_probe::probe(destination);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->tracks.size(), 1u);
    EXPECT_EQ(file->tracks[0].codec, AV_CODEC_ID_AAC);
    EXPECT_NEAR(file->durationSeconds, 1.0, 0.05);
}

} // namespace tulvo
