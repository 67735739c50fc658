#include "annotation/ElementBounds.h"

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/ElementKind.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace tulvo::annotation::ElementBounds {

namespace {

// A text is never narrower than this many font sizes, so an empty or one-letter text can still be
// grabbed.
constexpr double kMinimumWidthRatio = 0.6;
// Space between neighbouring lines, in line heights.
constexpr double kLineGapRatio = 0.25;

// A callout's box grown to its leader: the tip, and for a single bend its control point (mid points
// are not taken in).
Rect withLeader(Rect box, const AnnotationElement& element)
{
    const std::optional<Point> tip = element.style.leaderTip;
    if (!tip) return box;
    box = box.united(*tip);
    if (element.style.curvature != 0) {
        const Point start =
            LeaderSupport::leaderStart(element).value_or(LeaderSupport::bodyRect(element).center());
        box = box.united(SegmentCurve::control(start, *tip, element.style.curvature));
    }
    return box;
}

// The geometry's own box; a segment's grows to its mid points, else to its bend's control point.
Rect geometryBox(const AnnotationElement& element, bool withBends)
{
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment || !withBends) return element.geometry.boundingBox();
    Rect box = Rect::spanning(segment->from, segment->to);
    const AnnotationStyle& style = element.style;
    if (style.midPoints && !style.midPoints->empty()) {
        for (const Point p : *style.midPoints)
            box = box.united(p);
        return box;
    }
    if (style.curvature == 0) return box;
    return box.united(SegmentCurve::control(segment->from, segment->to, style.curvature));
}

// Hover feedback measures every text of the document again on each pointer move, so measures are
// remembered per thread, for a bounded number of texts; when full, all are forgotten at once.
constexpr std::size_t kRememberedTexts = 512;

struct TextKey {
    QString text;
    // The font size's bits, so every size (even one that is not a number) finds its own measure.
    std::uint64_t fontSize = 0;
};

// A text looked up in place: finding a remembered measure copies no string.
struct TextView {
    QStringView text;
    std::uint64_t fontSize = 0;
};

struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextView& key) const
    {
        return qHash(key.text) ^ std::hash<std::uint64_t>{}(key.fontSize);
    }
    std::size_t operator()(const TextKey& key) const { return (*this)(TextView{key.text, key.fontSize}); }
};

struct TextKeyEqual {
    using is_transparent = void;
    static TextView view(const TextKey& key) { return {key.text, key.fontSize}; }
    static TextView view(const TextView& key) { return key; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const
    {
        const TextView left = view(a);
        const TextView right = view(b);
        return left.fontSize == right.fontSize && left.text == right.text;
    }
};

Size measureText(const QString& text, double fontSize)
{
    const double scale = AnnotationFonts::scale(fontSize);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest =
            std::max(widest, AnnotationFonts::horizontalAdvance(AnnotationFonts::helvetica,
                                                                line.isEmpty() ? QStringLiteral(" ") : line) *
                                 scale);
    const double height = lineHeight(fontSize);
    const auto count = static_cast<double>(lines.size());
    return {std::max(widest, kMinimumWidthRatio * fontSize),
            height * count + kLineGapRatio * height * (count - 1)};
}

} // namespace

double lineHeight(double fontSize)
{
    return AnnotationFonts::lineMetrics(AnnotationFonts::helvetica).lineHeight() *
           AnnotationFonts::scale(fontSize);
}

Size textSize(const QString& text, double fontSize)
{
    thread_local std::unordered_map<TextKey, Size, TextKeyHash, TextKeyEqual> remembered;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(fontSize);
    if (const auto found = remembered.find(TextView{text, bits}); found != remembered.end())
        return found->second;
    const Size size = measureText(text, fontSize);
    if (remembered.size() >= kRememberedTexts) remembered.clear();
    remembered.emplace(TextKey{text, bits}, size);
    return size;
}

Rect visualBox(const AnnotationElement& element)
{
    const ElementKind& kind = kindOf(element);
    if (!kind.supportsLeader()) return geometryBox(element, true);
    if (!element.geometry.asPoint()) return geometryBox(element, false);
    return withLeader(kind.visualBody(element), element);
}

} // namespace tulvo::annotation::ElementBounds
