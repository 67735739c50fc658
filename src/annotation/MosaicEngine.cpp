#include "annotation/MosaicEngine.h"

#include "annotation/GaussianBlur.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Writes into `target` the cells of `source` (premultiplied ARGB, the target's size) that `area`
// touches, each cell averaged over all its pixels, so a cell comes out the same whatever area asked
// for it.
void pixellateArea(const QImage& source, QImage& target, const QRect& area, double blockSize)
{
    const double cell = std::isnan(blockSize) ? 1.0 : std::max(1.0, blockSize);
    const int width = source.width();
    const int height = source.height();
    const QRect inside = area & source.rect();
    if (inside.isEmpty()) return;
    const std::vector<int> columnCell = cellIndices(width, cell);
    const std::vector<int> rowCell = cellIndices(height, cell);
    const auto at = [](const std::vector<int>& cells, int index) {
        return cells[static_cast<size_t>(index)];
    };
    // Whole cells: from the first column of the area's first cell to the last of its last.
    int left = inside.left();
    while (left > 0 && at(columnCell, left - 1) == at(columnCell, inside.left()))
        --left;
    int right = inside.right();
    while (right + 1 < width && at(columnCell, right + 1) == at(columnCell, inside.right()))
        ++right;
    int top = inside.top();
    while (top > 0 && at(rowCell, top - 1) == at(rowCell, inside.top()))
        --top;
    const int firstCell = at(columnCell, left);
    const auto columnCells = static_cast<size_t>(at(columnCell, right) - firstCell + 1);
    std::vector<int> columnsPerCell(columnCells, 0);
    for (int x = left; x <= right; ++x)
        ++columnsPerCell[static_cast<size_t>(at(columnCell, x) - firstCell)];

    // Averaged over premultiplied bytes, so a cell's colour is weighted by the coverage of its
    // pixels. Every byte of a pixel is treated alike, so their order does not matter.
    std::vector<std::uint64_t> sums(columnCells * 4);
    std::vector<std::uint8_t> averages(columnCells * 4);
    const std::uint8_t* const sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    std::uint8_t* const targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    int bandStart = top;
    while (bandStart <= inside.bottom()) {
        int bandEnd = bandStart;
        while (bandEnd < height && at(rowCell, bandEnd) == at(rowCell, bandStart))
            ++bandEnd;
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = bandStart; y < bandEnd; ++y) {
            const std::uint8_t* row = sourceBits + y * sourceStride;
            for (int x = left; x <= right; ++x) {
                std::uint64_t* sum = &sums[static_cast<size_t>(at(columnCell, x) - firstCell) * 4];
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
            std::uint8_t* row = targetBits + y * targetStride;
            for (int x = left; x <= right; ++x)
                std::copy_n(&averages[static_cast<size_t>(at(columnCell, x) - firstCell) * 4], 4,
                            row + x * 4);
        }
        bandStart = bandEnd;
    }
}

// The standard filters are types of their own, so that an engine can tell them from a test's and
// run them on only the parts of the image that are drawn.
struct StandardPixellate {
    std::optional<QImage> operator()(const QImage& base, double blockSize) const
    {
        return pixellated(base, blockSize);
    }
};

struct StandardBlur {
    std::optional<QImage> operator()(const QImage& base, double radius) const
    {
        QImage result = gaussianBlurred(base, radius, BlurEdges::Clamp);
        if (result.isNull()) return std::nullopt;
        return result;
    }
};

// Edge length of the squares in which an engine records which pixels of a source are made. A region
// is filtered out to whole squares, so smaller ones waste less around it; a first flattening makes
// the sources of all its regions this way.
constexpr int kTileSize = 32;

// `image` in the filters' format. An RGB32 image whose every pixel has its top byte at 255 (a
// screenshot's region) already holds such pixels: it is read where it lies rather than copied, a
// whole region's size less for an editor that may never blur anything. Any other byte there is
// masked to 255 by a copy, as Qt's conversion does. The engine holds `image` for its whole life and
// never writes to it, so its pixels stay put.
QImage filterFormat(const QImage& image)
{
    const auto opaqueWords = [&image] {
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] >> 24) != 0xffu) return false;
        }
        return true;
    };
    if (image.format() != QImage::Format_RGB32 || !opaqueWords())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
    view.setDevicePixelRatio(image.devicePixelRatio());
    view.setColorSpace(image.colorSpace());
    return view;
}

} // namespace

QImage transparentImage(QSize size)
{
    if (size.isEmpty()) return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    void* pixels = std::calloc(static_cast<size_t>(bytesPerLine), static_cast<size_t>(size.height()));
    if (pixels == nullptr) return {};
    return QImage(
        static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied, [](void* data) { std::free(data); }, pixels);
}

std::optional<QImage> pixellated(const QImage& image, double blockSize)
{
    if (image.isNull()) return std::nullopt;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull()) return std::nullopt;
    pixellateArea(source, result, result.rect(), blockSize);
    return result;
}

MosaicFilters MosaicFilters::standard()
{
    return MosaicFilters{.pixellate = StandardPixellate{}, .blur = StandardBlur{}};
}

MosaicEngine::MosaicEngine(QImage base, MosaicFilters filters)
    : m_filters(std::move(filters)), m_baseImage(std::move(base)), m_base(filterFormat(m_baseImage))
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
    return pixelated(blockSize, m_base.rect());
}

std::optional<QImage> MosaicEngine::blurred(double radius)
{
    return blurred(radius, m_base.rect());
}

std::optional<QImage> MosaicEngine::pixelated(double blockSize, const QRect& area)
{
    const double key = pixelKey(blockSize);
    AreaFilter inPlace;
    if (m_filters.pixellate.target<StandardPixellate>())
        inPlace = [key](const QImage& base, QImage& target, const QRect& part) {
            pixellateArea(base, target, part, key);
            return true;
        };
    return cached(
        m_pixelCache, key, area, [&] { return m_filters.pixellate(m_base, key); }, inPlace);
}

std::optional<QImage> MosaicEngine::blurred(double radius, const QRect& area)
{
    const double key = blurKey(radius);
    AreaFilter inPlace;
    if (m_filters.blur.target<StandardBlur>())
        inPlace = [key](const QImage& base, QImage& target, const QRect& part) {
            return gaussianBlurArea(base, target, part, key, BlurEdges::Clamp);
        };
    return cached(
        m_blurCache, key, area, [&] { return m_filters.blur(m_base, key); }, inPlace);
}

bool MosaicEngine::fill(Entry& entry, const QRect& area, const AreaFilter& inPlace) const
{
    const QRect inside = area & m_base.rect();
    if (inside.isEmpty() || entry.missingTiles == 0) return true;
    const int across = (m_base.width() + kTileSize - 1) / kTileSize;
    const auto tile = [&](int column, int row) { return static_cast<size_t>(row * across + column); };
    // The box around every missing tile the area touches is made in one run; tiles in it that were
    // made before come out the same.
    QRect missing;
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row)
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize; ++column)
            if (!entry.made[tile(column, row)])
                missing |= QRect(column * kTileSize, row * kTileSize, kTileSize, kTileSize);
    if (missing.isEmpty()) return true;
    missing &= m_base.rect();
    if (!inPlace(m_base, entry.image, missing)) return false;
    for (int row = missing.top() / kTileSize; row <= missing.bottom() / kTileSize; ++row)
        for (int column = missing.left() / kTileSize; column <= missing.right() / kTileSize; ++column)
            if (!entry.made[tile(column, row)]) {
                entry.made[tile(column, row)] = true;
                --entry.missingTiles;
            }
    return true;
}

std::optional<QImage> MosaicEngine::cached(Cache& cache, double key, const QRect& area,
                                           const std::function<std::optional<QImage>()>& make,
                                           const AreaFilter& inPlace)
{
    if (const auto found = cache.find(key); found != cache.end()) {
        if (inPlace && !fill(found->second, area, inPlace)) return std::nullopt;
        return found->second.image;
    }
    // A base image with no pixels has nothing to filter; a failed filter caches nothing, so the next
    // request tries again.
    if (m_base.isNull()) return std::nullopt;
    Entry entry;
    if (inPlace) {
        // Only what is drawn is filtered; the rest stays transparent until asked for.
        entry.image = transparentImage(m_base.size());
        if (entry.image.isNull()) return std::nullopt;
        const int across = (m_base.width() + kTileSize - 1) / kTileSize;
        const int down = (m_base.height() + kTileSize - 1) / kTileSize;
        entry.made.assign(static_cast<size_t>(across) * static_cast<size_t>(down), false);
        entry.missingTiles = across * down;
        if (!fill(entry, area, inPlace)) return std::nullopt;
    } else {
        std::optional<QImage> image = make();
        if (!image || image->isNull()) return std::nullopt;
        entry.image = *image;
    }
    if (cache.size() >= kMosaicCacheLimit) cache.clear();
    return cache.emplace(key, std::move(entry)).first->second.image;
}

} // namespace tulvo::annotation
