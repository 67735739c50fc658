#pragma once

// A QR code to draw into test images, and the drawing: ZXing's writer made it ('#' a dark module),
// without its quiet zone.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <vector>

namespace tulvo::testing {

// "https://tulvo.app/x", UTF-8.
// clang-format off
inline const std::vector<const char*> urlCode{
    "#######..#..#.#.#.#######",
    "#.....#...###.###.#.....#",
    "#.###.#.###.#..#..#.###.#",
    "#.###.#..###.#.##.#.###.#",
    "#.###.#...#...#.#.#.###.#",
    "#.....#..#.....#..#.....#",
    "#######.#.#.#.#.#.#######",
    "........###.#...#........",
    "###.#####.##.#..###...#..",
    "#.###.....##.##.#.#.#..#.",
    ".###.##..#...#.####..#...",
    "....#......#..#...##...##",
    "...##.###...#.#..###..###",
    ".###.......###..##..#...#",
    "#.....####.##.#####..#..#",
    ".#..##.##.#.##..#.##.....",
    "#.#####..###..#.#####.#.#",
    "........#.##...##...#..#.",
    "#######.###..#.##.#.##.##",
    "#.....#.#..#....#...##.##",
    "#.###.#.#...#...#####.#..",
    "#.###.#...####..#..##....",
    "#.###.#.##.##.#####..#..#",
    "#.....#.#.#.####....##..#",
    "#######.####..##....##.##",
};
// clang-format on

inline QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws `code` with `moduleSize` pixels per module, its top left corner at `origin`.
inline void drawCode(QImage& image, const std::vector<const char*>& code, QPoint origin, int moduleSize,
                     QColor dark = Qt::black)
{
    QPainter painter(&image);
    for (std::size_t row = 0; row < code.size(); ++row) {
        for (std::size_t column = 0; code[row][column] != '\0'; ++column) {
            if (code[row][column] != '#') continue;
            painter.fillRect(origin.x() + static_cast<int>(column) * moduleSize,
                             origin.y() + static_cast<int>(row) * moduleSize, moduleSize, moduleSize, dark);
        }
    }
}

} // namespace tulvo::testing
