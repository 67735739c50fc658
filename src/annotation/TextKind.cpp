#include "annotation/ArrowDrawing.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementKindFamilies.h"
#include "annotation/LeaderSupport.h"
#include "annotation/MosaicEngine.h"
#include "annotation/Resizing.h"
#include "annotation/TextDrawing.h"

namespace tulvo::annotation {

namespace {

class TextKind final : public CalloutKind {
public:
    // A leader counts as out of the body once clear of it by this share of the font size, so the
    // visible leader starts clear of the glyphs.
    static constexpr double leaderMarginRatio = 0.2;

    std::string_view name() const override { return "text"; }
    Decoded<AnnotationKind> decode(const nlohmann::json& value, const coding::CodingPath& path) const override
    {
        auto shown = decodeTextPayload(value, path);
        if (!shown) return std::unexpected(shown.error());
        return AnnotationKind::text(std::move(*shown));
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        ElementDrawing::drawText(painter, element, &with.mosaic.layers(), with.canvas,
                                 with.hidden.textGlyphs);
    }
    // The block the text takes from its anchor (its top-left corner).
    Rect bodyRect(const AnnotationElement& element) const override
    {
        const Point* anchor = element.geometry.asPoint();
        if (!anchor) return {};
        const QString* text = element.kind.string();
        return {*anchor, ElementBounds::textSize(text ? *text : QString(), element.style.fontSize)};
    }
    std::optional<Point> leaderStart(const AnnotationElement& element, const Rect& body) const override
    {
        return LeaderSupport::leaderExitFromBox(element, body, element.style.fontSize * leaderMarginRatio);
    }
    Rect visualBody(const AnnotationElement& element) const override
    {
        const Rect body = bodyRect(element);
        return body.insetBy(-ElementBounds::textMargin, -ElementBounds::textMargin).value_or(body);
    }
    Rect frameBox(const AnnotationElement& element) const override
    {
        return HandleLayout::textFrameBox(bodyRect(element), element.style.fontSize);
    }
    // The corners of the frame, which scale the font.
    std::vector<HandlePoint> bodyHandles(const AnnotationElement& element, const Rect& body) const override
    {
        const Rect frame = HandleLayout::textFrameBox(body, element.style.fontSize);
        return {{Handle::rect(RectHandle::topLeft), {frame.minX(), frame.minY()}},
                {Handle::rect(RectHandle::topRight), {frame.maxX(), frame.minY()}},
                {Handle::rect(RectHandle::bottomRight), {frame.maxX(), frame.maxY()}},
                {Handle::rect(RectHandle::bottomLeft), {frame.minX(), frame.maxY()}}};
    }
    std::optional<AnnotationElement> drag(const AnnotationElement& element,
                                          const HandleDrag& drag) const override
    {
        const std::optional<RectHandle> corner = drag.handle.rectHandle();
        if (!corner || !element.geometry.asPoint()) return std::nullopt;
        return HandleLayout::scaleText(element, *corner, drag.pointer, drag.keepAspect, drag.fromCenter);
    }
};

} // namespace

const ElementKind& textKind()
{
    static const TextKind kind;
    return kind;
}

} // namespace tulvo::annotation
