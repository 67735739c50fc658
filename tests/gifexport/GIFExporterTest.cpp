#include "gifexport/GIFExporter.h"
#include "DecodedGIF.h"
#include "GifExportTestMovie.h"
#include "fakes/TestMedia.h"
#include "moviewriter/MovieRemuxer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <set>

namespace tulvo::testing {

using gifexport_testing::decodeGIFFile;
using gifexport_testing::TestMovie;

namespace gif_exporter_test {

// The mean red of a frame: dithering keeps a flat colour's mean.
double meanRed(const QImage& frame)
{
    double sum = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            sum += qRed(frame.pixel(x, y));
    return sum / (frame.width() * frame.height());
}

std::size_t colorCount(const QImage& frame)
{
    std::set<QRgb> colors;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            colors.insert(frame.pixel(x, y));
    return colors.size();
}

// The chunks of a PNG file by type, in order.
struct PNGChunk {
    QByteArray type;
    QByteArray data;
};
std::vector<PNGChunk> pngChunks(const QByteArray& file)
{
    std::vector<PNGChunk> chunks;
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const auto length = qFromBigEndian<quint32>(file.constData() + at);
        chunks.push_back({file.mid(at + 4, 4), file.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

class GIFExporterTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    QStringList folderEntries() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
};

} // namespace gif_exporter_test
using namespace gif_exporter_test;

// Red steps by 8 per source frame, so every written frame tells which source frame it is.
TEST_F(GIFExporterTest, ThirtyFramesASecondAtTenKeepEveryThirdFrameInOrder)
{
    const TestMovie movie{.width = 64, .height = 48, .frames = 30};
    ASSERT_TRUE(movie.write(path("movie.mov")));
    std::vector<double> progress;
    const auto exported =
        GIFExporter::exportMovie(path("movie.mov"), path("out.gif"), GIFExporter::Settings{},
                                 [&](double value) { progress.push_back(value); });
    ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();

    const auto decoded = decodeGIFFile(path("out.gif"));
    EXPECT_EQ(decoded.loopCount, -1);
    ASSERT_EQ(decoded.frames.size(), 10u);
    EXPECT_EQ(decoded.delaysMs, std::vector<int>(10, 100));
    for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(decoded.frames[k].size(), QSize(64, 48));
        EXPECT_LE(colorCount(decoded.frames[k]), 256u);
        EXPECT_NEAR(meanRed(decoded.frames[k]), (3 * k * 8) % 256, 4.0);
    }
    ASSERT_EQ(progress.size(), 10u);
    for (std::size_t k = 0; k < progress.size(); ++k)
        EXPECT_DOUBLE_EQ(progress[k], (k + 1) / 10.0);
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("movie.mov"), QStringLiteral("out.gif")}));
}

// A window red, green and blue for a second each, amid a grey recording: the palette is made from a
// few frames of the whole, and the second of green falls between them. Each colour still reaches the
// GIF.
TEST_F(GIFExporterTest, AColourShownForASecondBetweenThePaletteFramesReachesTheGIF)
{
    constexpr int fps = 30;
    constexpr uint32_t grey = 0x808080, red = 0xE01010, green = 0x10D020, blue = 0x1020E0;
    // Grey for 0.6 s, red, green and blue for a second each, grey until 6 s.
    const TestMovie movie{.width = 64, .height = 48, .frames = 6 * fps, .fps = fps, .colorOf = [](int i) {
                              if (i < 18 || i >= 18 + 3 * fps) return grey;
                              return std::array{red, green, blue}[static_cast<std::size_t>((i - 18) / fps)];
                          }};
    ASSERT_TRUE(movie.writeRecorded(path("movie.mov")));
    ASSERT_TRUE(
        GIFExporter::exportMovie(path("movie.mov"), path("out.gif"), GIFExporter::Settings{}).has_value());

    const auto decoded = decodeGIFFile(path("out.gif"));
    ASSERT_EQ(decoded.frames.size(), 60u);
    // The frame shown in the middle of each second, near its colour in every channel (H.264 moves
    // a flat colour a little).
    const auto near = [](QRgb shown, uint32_t wanted) {
        return std::abs(qRed(shown) - int(wanted >> 16)) <= 24 &&
               std::abs(qGreen(shown) - int(wanted >> 8 & 0xFF)) <= 24 &&
               std::abs(qBlue(shown) - int(wanted & 0xFF)) <= 24;
    };
    const struct {
        const char* name;
        std::size_t frame;
        uint32_t color;
    } seconds[] = {{"red", 11, red}, {"green", 21, green}, {"blue", 31, blue}, {"grey", 50, grey}};
    for (const auto& second : seconds) {
        const QImage& frame = decoded.frames[second.frame];
        const QRgb shown = frame.pixel(frame.width() / 2, frame.height() / 2);
        EXPECT_TRUE(near(shown, second.color))
            << second.name << ": shown as " << QString::number(shown & 0xFFFFFF, 16).toStdString();
    }
}

// A recording cut off mid-write (the program killed) and remuxed as far as it reads ends in a
// packet that does not decode: the GIF holds every frame before it instead of failing.
TEST_F(GIFExporterTest, AMovieWhoseLastPacketIsCutOffGivesTheFramesBeforeIt)
{
    // Noise, so that every frame is large and the cut falls inside one.
    const TestMovie movie{
        .width = 160, .height = 120, .frames = 60, .fps = 30, .pixelOf = [](int i, int x, int y) {
            const uint32_t noise =
                (uint32_t(x) * 7919u + uint32_t(y) * 104729u + uint32_t(i) * 1299709u) * 2654435761u;
            return noise >> 8;
        }};
    ASSERT_TRUE(movie.writeRecorded(path("whole.mov")));
    QFile whole(path("whole.mov"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Cuts at a few points in a row: some fall inside a frame's data.
    for (int percent = 50; percent < 56; ++percent) {
        SCOPED_TRACE(percent);
        QFile cut(path("cut.mov"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.first(bytes.size() * percent / 100));
        cut.close();
        QFile::remove(path("cut.mp4"));
        const auto remuxed = MovieRemuxer::remuxToMP4(path("cut.mov"), path("cut.mp4"));
        ASSERT_TRUE(remuxed.has_value()) << remuxed.error().description().toStdString();

        const auto exported = GIFExporter::exportMovie(*remuxed, path("cut.gif"), GIFExporter::Settings{});
        ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
        const auto decoded = decodeGIFFile(path("cut.gif"));
        // A third of a second or more of the movie's two, and not all of it.
        EXPECT_GE(decoded.frames.size(), 3u);
        EXPECT_LT(decoded.frames.size(), 20u);
    }
}

TEST_F(GIFExporterTest, WideFramesAreScaledDownAndNarrowOnesKept)
{
    const struct {
        const char* name;
        int width;
        int height;
        QSize written;
    } cases[] = {{"wide", 3000, 1687, {1000, 562}}, {"narrow", 800, 450, {800, 450}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TestMovie movie{
            .width = row.width, .height = row.height, .frames = 1, .codec = AV_CODEC_ID_PNG};
        ASSERT_TRUE(movie.write(path("big.mov")));
        GIFExporter::Settings settings;
        settings.maxWidthPixels = 1000;
        const auto exported = GIFExporter::exportMovie(path("big.mov"), path("big.gif"), settings);
        ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
        const auto decoded = decodeGIFFile(path("big.gif"));
        ASSERT_EQ(decoded.frames.size(), 1u);
        EXPECT_EQ(decoded.frames[0].size(), row.written);
        // A single frame shows for 1 ÷ fps.
        EXPECT_EQ(decoded.delaysMs, std::vector<int>{100});
    }
}

// Without the global palette each frame has a palette of its own; with APNG there is no palette at all.
TEST_F(GIFExporterTest, FramesWithoutAGlobalPaletteKeepTheirColours)
{
    const TestMovie movie{
        .width = 40, .height = 30, .frames = 6, .fps = 10, .codec = AV_CODEC_ID_PNG, .colorOf = [](int i) {
            return i % 2 ? 0x10E040u : 0xF02030u;
        }};
    ASSERT_TRUE(movie.write(path("movie.mov")));
    GIFExporter::Settings settings;
    settings.highQualityPalette = false;
    ASSERT_TRUE(GIFExporter::exportMovie(path("movie.mov"), path("own.gif"), settings).has_value());
    const auto decoded = decodeGIFFile(path("own.gif"));
    ASSERT_EQ(decoded.frames.size(), 6u);
    for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
        const QRgb expected = k % 2 ? qRgb(0x10, 0xE0, 0x40) : qRgb(0xF0, 0x20, 0x30);
        EXPECT_EQ(decoded.frames[k].pixel(20, 15), expected) << k;
        EXPECT_EQ(colorCount(decoded.frames[k]), 1u) << k;
    }
}

TEST_F(GIFExporterTest, APNGPlaysForeverWithFullColourFramesAndTheirDelays)
{
    const TestMovie movie{.width = 40, .height = 30, .frames = 9, .fps = 30, .codec = AV_CODEC_ID_PNG};
    ASSERT_TRUE(movie.write(path("movie.mov")));
    GIFExporter::Settings settings;
    settings.container = GIFExporter::Container::apng;
    settings.fps = 15;
    ASSERT_TRUE(GIFExporter::exportMovie(path("movie.mov"), path("out.png"), settings).has_value());

    QFile file(path("out.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto chunks = pngChunks(file.readAll());
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(static_cast<int>(chunks[0].data.at(9)), 6); // truecolour with alpha: no palette
    std::vector<double> delays;
    for (const auto& chunk : chunks) {
        EXPECT_NE(chunk.type, "PLTE");
        if (chunk.type == "acTL") {
            EXPECT_EQ(qFromBigEndian<quint32>(chunk.data.constData()), 5u);     // frames
            EXPECT_EQ(qFromBigEndian<quint32>(chunk.data.constData() + 4), 0u); // plays: forever
        }
        if (chunk.type == "fcTL") {
            const double numerator = qFromBigEndian<quint16>(chunk.data.constData() + 20);
            const double denominator = qFromBigEndian<quint16>(chunk.data.constData() + 22);
            delays.push_back(numerator / (denominator ? denominator : 100));
        }
    }
    ASSERT_EQ(delays.size(), 5u);
    // 15 fps keeps every second frame of 30: a fifteenth of a second each, the last one too.
    for (const double delay : delays)
        EXPECT_NEAR(delay, 1.0 / 15, 0.001);
}

TEST_F(GIFExporterTest, UnreadableMoviesFailWithoutTouchingTheDestination)
{
    QFile text(path("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie at all");
    text.close();
    QFile old(path("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older export");
    old.close();

    for (const char* movie : {"notes.mov", "missing.mov"}) {
        SCOPED_TRACE(movie);
        const auto exported = GIFExporter::exportMovie(path(movie), path("old.gif"), GIFExporter::Settings{});
        ASSERT_FALSE(exported.has_value());
        // The reader's own error, in its own words.
        EXPECT_FALSE(exported.error().error.has_value());
        EXPECT_FALSE(exported.error().description().isEmpty());
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "older export");
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("notes.mov"), QStringLiteral("old.gif")}));
}

// H.264 with B-frames stores packets out of presentation order, as a recording's encoder may.
TEST_F(GIFExporterTest, AnH264MovieWithReorderedFramesKeepsEveryThirdFrame)
{
    ASSERT_TRUE(test_media::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc2=size=96x64:rate=30"), QStringLiteral("-t"),
                                       QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                       QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv420p"), path("h264.mov")}));
    ASSERT_TRUE(
        GIFExporter::exportMovie(path("h264.mov"), path("out.gif"), GIFExporter::Settings{}).has_value());
    const auto decoded = decodeGIFFile(path("out.gif"));
    EXPECT_EQ(decoded.loopCount, -1);
    EXPECT_EQ(decoded.frames.size(), 20u);
    EXPECT_EQ(decoded.delaysMs, std::vector<int>(20, 100));
}

TEST_F(GIFExporterTest, AMovieWithoutPicturesIsUnreadable)
{
    ASSERT_TRUE(test_media::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=frequency=440:duration=1"),
                                       QStringLiteral("-c:a"), QStringLiteral("aac"), path("sound.mov")}));
    const auto exported =
        GIFExporter::exportMovie(path("sound.mov"), path("out.gif"), GIFExporter::Settings{});
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(exported.error().error, GIFExporter::ExportError::unreadableMovie);
    EXPECT_FALSE(QFile::exists(path("out.gif")));
}

// The new file replaces an older one only when complete; when it cannot be put in place the older
// one stays and no partial file is left behind.
TEST_F(GIFExporterTest, TheDestinationIsReplacedOnlyByACompleteFile)
{
    const TestMovie movie{.frames = 3};
    ASSERT_TRUE(movie.write(path("movie.mov")));
    QFile old(path("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older export");
    old.close();
    ASSERT_TRUE(
        GIFExporter::exportMovie(path("movie.mov"), path("old.gif"), GIFExporter::Settings{}).has_value());
    EXPECT_EQ(decodeGIFFile(path("old.gif")).frames.size(), 1u);

    // A folder where the file should go cannot be replaced by it.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("taken.gif")));
    ASSERT_TRUE(QFile::copy(path("old.gif"), path("taken.gif/inside.gif")));
    const auto intoFolder =
        GIFExporter::exportMovie(path("movie.mov"), path("taken.gif"), GIFExporter::Settings{});
    ASSERT_FALSE(intoFolder.has_value());
    EXPECT_EQ(intoFolder.error().error, GIFExporter::ExportError::encodeFailed);
    EXPECT_TRUE(QFile::exists(path("taken.gif/inside.gif")));

    const auto noFolder =
        GIFExporter::exportMovie(path("movie.mov"), path("nowhere/out.gif"), GIFExporter::Settings{});
    ASSERT_FALSE(noFolder.has_value());
    EXPECT_EQ(noFolder.error().error, GIFExporter::ExportError::encodeFailed);

    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("movie.mov"), QStringLiteral("old.gif"),
                                            QStringLiteral("taken.gif")}));
}

} // namespace tulvo::testing
