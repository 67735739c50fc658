#include "annotation/MosaicEngine.h"

#include "annotation/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace tulvo::annotation {

namespace {

// Which cell of a grid with lines at `centre` + k × `cell` holds the pixel at `index` (by its centre).
long long cellOf(int index, double centre, double cell)
{
    return static_cast<long long>(std::floor((index + 0.5 - centre) / cell));
}

// For each pixel along one side, its cell counted from the first (partial) cell.
std::vector<int> cellIndices(int length, double cell)
{
    std::vector<int> cells(static_cast<size_t>(length));
    const double centre = length / 2.0;
    const long long first = cellOf(0, centre, cell);
    for (int i = 0; i < length; ++i)
        cells[static_cast<size_t>(i)] = static_cast<int>(cellOf(i, centre, cell) - first);
    return cells;
}

} // namespace

std::optional<QImage> pixellated(const QImage& image, double blockSize)
{
    if (image.isNull()) return std::nullopt;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull()) return std::nullopt;
    const double cell = std::isnan(blockSize) ? 1.0 : std::max(1.0, blockSize);
    const int width = source.width();
    const int height = source.height();
    const std::vector<int> columnCell = cellIndices(width, cell);
    const std::vector<int> rowCell = cellIndices(height, cell);
    const auto columnCells = static_cast<size_t>(columnCell.back() + 1);
    std::vector<int> columnsPerCell(columnCells, 0);
    for (const int c : columnCell)
        ++columnsPerCell[static_cast<size_t>(c)];

    // Averaged over premultiplied bytes, so a cell's colour is weighted by the coverage of its
    // pixels. Every byte of a pixel is treated alike, so their order does not matter.
    std::vector<std::uint64_t> sums(columnCells * 4);
    std::vector<std::uint8_t> averages(columnCells * 4);
    std::uint8_t* const target = result.bits();
    const qsizetype targetStride = result.bytesPerLine();
    int bandStart = 0;
    while (bandStart < height) {
        int bandEnd = bandStart;
        while (bandEnd < height &&
               rowCell[static_cast<size_t>(bandEnd)] == rowCell[static_cast<size_t>(bandStart)])
            ++bandEnd;
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = bandStart; y < bandEnd; ++y) {
            const std::uint8_t* row = source.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                std::uint64_t* sum = &sums[static_cast<size_t>(columnCell[static_cast<size_t>(x)]) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += row[x * 4 + c];
            }
        }
        const auto bandRows = static_cast<std::uint64_t>(bandEnd - bandStart);
        for (size_t cellIndex = 0; cellIndex < columnCells; ++cellIndex) {
            const std::uint64_t count = bandRows * static_cast<std::uint64_t>(columnsPerCell[cellIndex]);
            for (size_t c = 0; c < 4; ++c)
                averages[cellIndex * 4 + c] =
                    static_cast<std::uint8_t>((sums[cellIndex * 4 + c] + count / 2) / count);
        }
        for (int y = bandStart; y < bandEnd; ++y) {
            std::uint8_t* row = target + y * targetStride;
            for (int x = 0; x < width; ++x)
                std::copy_n(&averages[static_cast<size_t>(columnCell[static_cast<size_t>(x)]) * 4], 4,
                            row + x * 4);
        }
        bandStart = bandEnd;
    }
    return result;
}

MosaicFilters MosaicFilters::standard()
{
    return MosaicFilters{
        .pixellate = [](const QImage& base, double blockSize) { return pixellated(base, blockSize); },
        .blur = [](const QImage& base, double radius) -> std::optional<QImage> {
            QImage result = gaussianBlurred(base, radius, BlurEdges::Clamp);
            if (result.isNull()) return std::nullopt;
            return result;
        },
    };
}

MosaicEngine::MosaicEngine(QImage base, MosaicFilters filters)
    : m_filters(std::move(filters)), m_baseImage(std::move(base)),
      m_base(m_baseImage.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

double MosaicEngine::pixelKey(double blockSize)
{
    if (std::isnan(blockSize)) return 1;
    return std::max(1.0, std::round(blockSize));
}

double MosaicEngine::blurKey(double radius)
{
    if (std::isnan(radius)) return 0;
    return std::max(0.0, std::round(radius));
}

std::optional<QImage> MosaicEngine::pixelated(double blockSize)
{
    const double key = pixelKey(blockSize);
    return cached(m_pixelCache, key, [&] { return m_filters.pixellate(m_base, key); });
}

std::optional<QImage> MosaicEngine::blurred(double radius)
{
    const double key = blurKey(radius);
    return cached(m_blurCache, key, [&] { return m_filters.blur(m_base, key); });
}

std::optional<QImage> MosaicEngine::cached(Cache& cache, double key,
                                           const std::function<std::optional<QImage>()>& make)
{
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    // A base image with no pixels has nothing to filter; a failed filter caches nothing, so the next
    // request tries again.
    if (m_base.isNull()) return std::nullopt;
    std::optional<QImage> image = make();
    if (!image || image->isNull()) return std::nullopt;
    if (cache.size() >= kMosaicCacheLimit) cache.clear();
    cache.emplace(key, *image);
    return image;
}

} // namespace tulvo::annotation
