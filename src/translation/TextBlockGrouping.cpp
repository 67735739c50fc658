#include "translation/TextBlockGrouping.h"

#include "core/TextRules.h"
#include "translation/ListMarker.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tulvo {

namespace text_block_grouping_detail {

// A character is this many line heights wide, for the left-edge test.
constexpr double kCharWidthRatio = 0.7;
// Line heights under which the height ratio is taken against this floor instead.
constexpr double kMinLineHeight = 0.001;
// Indent steps are this many line heights, and at least one pixel; levels go up to kMaxIndentLevel.
constexpr double kIndentStepRatio = 0.6;
constexpr int kMaxIndentLevel = 6;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A stable merge sort that stays within bounds however inconsistent `before` is: reading order has a
// tolerance, so it is no strict weak ordering and std::stable_sort's contract does not hold.
template <typename T, typename Before> void stableSort(std::vector<T>& items, Before before)
{
    std::vector<T> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t low = 0; low < items.size(); low += 2 * width) {
            const std::size_t middle = std::min(low + width, items.size());
            const std::size_t high = std::min(low + 2 * width, items.size());
            std::size_t left = low, right = middle, out = low;
            while (left < middle && right < high) {
                // The right one goes first only when it must: equal items keep their order.
                if (before(items[right], items[left]))
                    buffer[out++] = std::move(items[right++]);
                else
                    buffer[out++] = std::move(items[left++]);
            }
            while (left < middle)
                buffer[out++] = std::move(items[left++]);
            while (right < high)
                buffer[out++] = std::move(items[right++]);
        }
        items.swap(buffer);
    }
}

// Tops within half the smaller height of each other are one row, ordered left to right; otherwise
// the higher goes first.
bool readsBefore(const QRectF& a, const QRectF& b, double smallerHeight)
{
    if (std::abs(a.top() - b.top()) > 0.5 * smallerHeight) return a.top() < b.top();
    return a.left() < b.left();
}

bool linesReadBefore(const TextBlockGrouping::PlacedLine& a, const TextBlockGrouping::PlacedLine& b)
{
    return readsBefore(a.box, b.box, std::min(a.box.height(), b.box.height()));
}

bool blocksReadBefore(const TextBlock& a, const TextBlock& b)
{
    return readsBefore(a.pixelBox, b.pixelBox, std::min(a.lineHeight, b.lineHeight));
}

// A gathering of lines that later lines may still join.
struct Open {
    std::vector<TextBlockGrouping::PlacedLine> members;
    QRectF box;
    // The members' heights kept sorted, so the median costs nothing per test.
    std::vector<double> sortedHeights;

    double medianHeight() const
    {
        const std::size_t n = sortedHeights.size();
        if (n == 0) return 0;
        return n % 2 == 1 ? sortedHeights[n / 2] : (sortedHeights[n / 2 - 1] + sortedHeights[n / 2]) / 2;
    }

    void add(TextBlockGrouping::PlacedLine placed)
    {
        box = members.empty() ? placed.box : box.united(placed.box);
        const double height = placed.box.height();
        sortedHeights.insert(std::upper_bound(sortedHeights.begin(), sortedHeights.end(), height), height);
        members.push_back(std::move(placed));
    }
};

// The gap from the open block's bottom to the line's top when the line may join the block.
std::optional<double> joinGap(const TextBlockGrouping::PlacedLine& line, const Open& open,
                              const TextBlockGrouping::Tolerances& t)
{
    const double m = open.medianHeight();
    const QRectF& p = line.box;
    const QRectF& o = open.box;
    const double gap = p.top() - o.bottom();
    if (!(gap < t.verticalGapRatio * m)) return std::nullopt;
    if (!(gap > -t.verticalOverlapRatio * m)) return std::nullopt;
    const double divisor = m <= kMinLineHeight ? kMinLineHeight : m;
    if (!t.lineHeightRatioRange.contains(p.height() / divisor)) return std::nullopt;
    if (std::abs(p.left() - o.left()) <= t.leftEdgeCharWidths * kCharWidthRatio * m) return gap;
    const double narrower = std::min(o.width(), p.width());
    if (!(narrower > 0)) return std::nullopt;
    const double overlap = std::min(o.right(), p.right()) - std::max(p.left(), o.left());
    if (overlap / narrower >= t.horizontalOverlapRatio) return gap;
    return std::nullopt;
}

TextBlock blockOf(const std::vector<TextBlockGrouping::PlacedLine>& run,
                  const TextBlockGrouping::Tolerances& t)
{
    TextBlock block;
    QStringList texts;
    std::vector<double> heights;
    block.confidence = std::numeric_limits<float>::infinity();
    for (const auto& placed : run) {
        block.lines.push_back(placed.line);
        texts.push_back(placed.line.text);
        heights.push_back(placed.box.height());
        block.pixelBox = block.lines.size() == 1 ? placed.box : block.pixelBox.united(placed.box);
        block.confidence = std::min(block.confidence, placed.line.confidence);
    }
    block.text = TextBlockGrouping::join(texts);
    block.lineHeight = median(std::move(heights));
    if (t.listMarkersStartBlocks) {
        if (const auto found = ListMarker::split(block.text)) block.marker = found->marker;
    }
    return block;
}

char32_t firstScalar(QStringView character)
{
    if (character.isEmpty()) return 0;
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isLetter(QStringView character)
{
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

QStringView firstCharacter(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.first(end) : text;
}

QStringView lastCharacter(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return start >= 0 ? text.sliced(start) : text;
}

// A single scalar with the Lowercase property, or a character of several that is cased and that
// lowercasing leaves unchanged.
bool isLowercase(QStringView character)
{
    const auto scalars = character.toUcs4();
    if (scalars.size() == 1)
        return u_hasBinaryProperty(static_cast<UChar32>(scalars.front()), UCHAR_LOWERCASE);
    const bool cased = std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED);
    });
    return cased && text::lowercased(character) == character;
}

} // namespace text_block_grouping_detail

QString TextBlock::translatableText() const
{
    if (marker) {
        if (const auto found = ListMarker::split(text); found && found->marker == *marker) return found->body;
    }
    return text;
}

namespace TextBlockGrouping {

QRectF pixelBox(const QRectF& unitBox, const QSizeF& imageSize)
{
    const double width = imageSize.width();
    const double height = imageSize.height();
    const double minX = std::min(unitBox.left(), unitBox.right());
    const double maxY = std::max(unitBox.top(), unitBox.bottom());
    return QRectF(minX * width, (1 - maxY) * height, std::abs(unitBox.width()) * width,
                  std::abs(unitBox.height()) * height)
        .normalized();
}

std::vector<TextBlock> group(const std::vector<RecognizedLine>& lines, const QSizeF& imageSize,
                             const Tolerances& tolerances)
{
    using namespace text_block_grouping_detail;
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0)) return {};

    std::vector<PlacedLine> placed;
    for (const auto& line : lines) {
        if (!(line.confidence >= tolerances.minConfidence)) continue;
        if (text::trimmedWhitespace(line.text).isEmpty()) continue;
        PlacedLine candidate{line, pixelBox(line.normalizedBox, imageSize)};
        if (!(candidate.box.width() > 0) || !(candidate.box.height() > 0)) continue;
        placed.push_back(std::move(candidate));
    }
    stableSort(placed, linesReadBefore);

    std::vector<Open> open;
    for (auto& line : placed) {
        std::optional<std::size_t> chosen;
        double chosenGap = 0;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const auto gap = joinGap(line, open[i], tolerances);
            if (gap && (!chosen || *gap < chosenGap)) {
                chosen = i;
                chosenGap = *gap;
            }
        }
        if (!chosen) {
            open.emplace_back();
            chosen = open.size() - 1;
        }
        open[*chosen].add(std::move(line));
    }

    std::vector<TextBlock> blocks;
    for (const auto& gathering : open) {
        for (const auto& run : hardBreakRuns(gathering.members, gathering.box.width(), tolerances))
            blocks.push_back(blockOf(run, tolerances));
    }
    stableSort(blocks, blocksReadBefore);

    const auto maxBlocks = static_cast<std::size_t>(std::max(tolerances.maxBlocks, 0));
    if (blocks.size() > maxBlocks) {
        const auto area = [](const TextBlock& block) {
            return block.pixelBox.width() * block.pixelBox.height();
        };
        stableSort(blocks, [&](const TextBlock& a, const TextBlock& b) { return area(a) > area(b); });
        blocks.resize(maxBlocks);
        stableSort(blocks, blocksReadBefore);
    }
    return withIndentLevels(std::move(blocks));
}

std::vector<std::vector<PlacedLine>> hardBreakRuns(const std::vector<PlacedLine>& lines, double blockWidth,
                                                   const Tolerances& t)
{
    if (lines.empty()) return {};
    if (!(blockWidth > 0) || lines.size() == 1) return {lines};

    double left = lines.front().box.left();
    double right = lines.front().box.right();
    for (const auto& line : lines) {
        left = std::min(left, line.box.left());
        right = std::max(right, line.box.right());
    }
    const double span = right - left;
    const double divisor = span > 1 ? span : 1;
    const auto isShort = [&](const PlacedLine& line) {
        return (line.box.right() - left) / divisor < t.lineFullRatio;
    };

    const auto shortCount =
        std::count_if(lines.begin(), lines.end() - 1, [&](const PlacedLine& line) { return isShort(line); });
    const bool ragged =
        static_cast<double>(shortCount) / static_cast<double>(lines.size() - 1) >= t.raggedRightRatio;
    // Whether each line begins a list item, asked once per line.
    std::vector<bool> startsItem(lines.size(), false);
    if (t.listMarkersStartBlocks) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            startsItem[i] = ListMarker::startsListItem(lines[i].line.text);
    }

    std::vector<std::vector<PlacedLine>> runs;
    std::vector<PlacedLine> current;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!current.empty() && startsItem[i]) runs.push_back(std::exchange(current, {}));
        current.push_back(lines[i]);
        const bool last = i + 1 == lines.size();
        if (ragged && !last && isShort(lines[i]) && !startsItem[i + 1])
            runs.push_back(std::exchange(current, {}));
    }
    if (!current.empty()) runs.push_back(std::move(current));
    return runs;
}

QString join(const QStringList& texts)
{
    using namespace text_block_grouping_detail;
    QString result;
    for (const auto& text : texts) {
        const QString trimmed = text::trimmedWhitespace(text);
        if (trimmed.isEmpty()) continue;
        if (result.isEmpty()) {
            result = trimmed;
            continue;
        }
        const QStringView last = lastCharacter(result);
        const QStringView first = firstCharacter(trimmed);
        if (last == u"-" && isLowercase(first) && !isCJK(first)) {
            result.chop(1);
            result += trimmed;
        } else if (isCJK(last) || isCJK(first)) {
            result += trimmed;
        } else {
            result += QLatin1Char(' ') + trimmed;
        }
    }
    return result;
}

bool isCJK(QStringView character)
{
    const char32_t c = text_block_grouping_detail::firstScalar(character);
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

bool isPredominantlyCJK(QStringView text)
{
    using namespace text_block_grouping_detail;
    qsizetype counted = 0;
    qsizetype cjk = 0;
    for (const auto& character : text::graphemeClusters(text)) {
        const bool isCJKCharacter = isCJK(character);
        if (!isCJKCharacter && !isLetter(character)) continue;
        ++counted;
        if (isCJKCharacter) ++cjk;
    }
    return counted > 0 && 2 * cjk >= counted;
}

std::vector<TextBlock> withIndentLevels(std::vector<TextBlock> blocks)
{
    using namespace text_block_grouping_detail;
    if (blocks.empty()) return blocks;
    double left = blocks.front().pixelBox.left();
    for (const auto& block : blocks)
        left = std::min(left, block.pixelBox.left());
    for (auto& block : blocks) {
        const double step = std::max(1.0, kIndentStepRatio * block.lineHeight);
        const double level = std::round((block.pixelBox.left() - left) / step);
        // A box or height that is not a finite number has no measurable indent.
        block.indentLevel =
            std::isfinite(level) ? static_cast<int>(std::clamp(level, 0.0, double(kMaxIndentLevel))) : 0;
    }
    return blocks;
}

} // namespace TextBlockGrouping

} // namespace tulvo
