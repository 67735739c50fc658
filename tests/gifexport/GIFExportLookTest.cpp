#include "gifexport/GIFExporter.h"
#include "DecodedGIF.h"
#include "GifExportTestMovie.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace tulvo::testing {

using gifexport_testing::decodeGIFFile;
using gifexport_testing::frameRectangles;
using gifexport_testing::TestMovie;

namespace gif_export_look_test {

class GIFExportLookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // `movie` as the program records it, exported with the default settings.
    std::optional<gifexport_testing::DecodedGIF> exported(const TestMovie& movie)
    {
        // The writer makes a new file only.
        QFile::remove(path(u"movie.mov"_qs));
        if (!movie.writeRecorded(path(u"movie.mov"_qs))) {
            ADD_FAILURE() << "the movie writer refused the movie";
            return std::nullopt;
        }
        const auto done = GIFExporter::exportMovie(path(u"movie.mov"_qs), path(u"out.gif"_qs), {});
        if (!done) {
            ADD_FAILURE() << done.error().description().toStdString();
            return std::nullopt;
        }
        QFile file(path(u"out.gif"_qs));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        m_bytes = file.readAll();
        return decodeGIFFile(path(u"out.gif"_qs));
    }

    QTemporaryDir m_folder;
    QByteArray m_bytes;
};

// A diagonal ramp of more colours than a palette holds, so that it is dithered.
uint32_t ramp(int x, int y)
{
    return static_cast<uint32_t>(x * 2 % 256) << 16 | static_cast<uint32_t>(y * 3 % 256) << 8 | 0x60u;
}

bool near(QRgb shown, uint32_t wanted, int tolerance)
{
    return std::abs(qRed(shown) - int(wanted >> 16 & 0xFF)) <= tolerance &&
           std::abs(qGreen(shown) - int(wanted >> 8 & 0xFF)) <= tolerance &&
           std::abs(qBlue(shown) - int(wanted & 0xFF)) <= tolerance;
}

} // namespace gif_export_look_test
using namespace gif_export_look_test;

// A recording is written in BT.709: its colours come out as they went in.
TEST_F(GIFExportLookTest, ARecordingsColoursComeOutAsTheyWentIn)
{
    const struct {
        const char* name;
        uint32_t color;
    } colors[] = {{"red", 0xFF0000},   {"green", 0x00FF00}, {"blue", 0x0000FF},
                  {"white", 0xFFFFFF}, {"grey", 0x808080},  {"orange", 0xFF8000}};
    for (const auto& row : colors) {
        SCOPED_TRACE(row.name);
        const TestMovie movie{.width = 64, .height = 48, .frames = 3, .fps = 10,
                              .colorOf = [&row](int) { return row.color; }};
        const auto decoded = exported(movie);
        ASSERT_TRUE(decoded);
        ASSERT_FALSE(decoded->frames.empty());
        const QRgb centre = decoded->frames[0].pixel(32, 24);
        EXPECT_TRUE(near(centre, row.color, 6))
            << "came out " << qRed(centre) << "," << qGreen(centre) << "," << qBlue(centre);
    }
}

// A square moves over a dithered ramp: after the first frame only the square's path is written, and
// the ramp around it shows the same pixels in every frame.
TEST_F(GIFExportLookTest, OnlyWhatMovesIsWrittenAndStillPixelsStayAsTheyWere)
{
    constexpr int side = 12;
    constexpr int step = 4;
    constexpr int squareTop = 20;
    const auto squareLeft = [](int frame) { return 8 + frame * step; };
    const TestMovie movie{.width = 128, .height = 72, .frames = 10, .fps = 10,
                          .pixelOf = [&](int frame, int x, int y) {
                              const bool inSquare = x >= squareLeft(frame) && x < squareLeft(frame) + side &&
                                                    y >= squareTop && y < squareTop + side;
                              return inSquare ? 0xFFFFFFu : ramp(x, y);
                          }};
    const auto decoded = exported(movie);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->frames.size(), 10u);
    const std::vector<QRect> written = frameRectangles(m_bytes);
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[0], QRect(0, 0, 128, 72));
    // The encoder's blur reaches a few pixels past the square's edges.
    constexpr int blur = 6;
    for (std::size_t k = 1; k < written.size(); ++k) {
        SCOPED_TRACE(k);
        const int frame = static_cast<int>(k);
        const QRect path = QRect(squareLeft(frame - 1), squareTop, side + step, side).adjusted(-blur, -blur, blur, blur);
        EXPECT_TRUE(path.contains(written[k])) << written[k].x() << "," << written[k].y() << " "
                                               << written[k].width() << "x" << written[k].height();
        const QPoint centre(squareLeft(frame) + side / 2, squareTop + side / 2);
        EXPECT_TRUE(near(decoded->frames[k].pixel(centre), 0xFFFFFF, 12));
        // The rows below the square's path never change.
        int changed = 0;
        for (int y = squareTop + side + blur; y < 72; ++y)
            for (int x = 0; x < 128; ++x)
                changed += decoded->frames[k].pixel(x, y) != decoded->frames[0].pixel(x, y);
        EXPECT_EQ(changed, 0);
    }
}

// A movie that never changes is its first frame, then frames of one transparent pixel that keep time.
TEST_F(GIFExportLookTest, AStillMovieIsWrittenOnceAndKeepsItsTime)
{
    const TestMovie movie{.width = 96, .height = 64, .frames = 5, .fps = 10, .pixelOf = [](int, int x, int y) {
                              return ramp(x, y);
                          }};
    const auto decoded = exported(movie);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->frames.size(), 5u);
    EXPECT_EQ(decoded->delaysMs, std::vector<int>(5, 100));
    const std::vector<QRect> written = frameRectangles(m_bytes);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0], QRect(0, 0, 96, 64));
    for (std::size_t k = 1; k < written.size(); ++k) {
        EXPECT_EQ(written[k].width() * written[k].height(), 1) << k;
        EXPECT_EQ(decoded->frames[k], decoded->frames[0]) << k;
    }
}

} // namespace tulvo::testing
