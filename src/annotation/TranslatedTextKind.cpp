#include "annotation/ElementKind.h"
#include "annotation/HitTesting.h"
#include "annotation/TextDrawing.h"

namespace tulvo::annotation {

namespace {

class TranslatedTextKind final : public ElementKind {
public:
    std::string_view name() const override { return "translatedText"; }
    Decoded<AnnotationKind> decode(const nlohmann::json& value, const coding::CodingPath& path) const override
    {
        auto payload = requirePayload(value, path);
        if (!payload) return std::unexpected(payload.error());
        auto block = translatedBlockFromJson(*payload->value, payload->path);
        if (!block) return std::unexpected(block.error());
        return AnnotationKind::translatedText(std::move(*block));
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting& with) const override
    {
        if (const TranslatedBlock* block = element.kind.translatedBlock())
            ElementDrawing::drawTranslatedBlock(painter, *block, element, with.hidden.textGlyphs);
    }
    bool needsGroupCompositing(const AnnotationStyle& style) const override
    {
        return style.fillColor.has_value();
    }
    bool drawsGlyphs() const override { return true; }
    bool hitsBox(const AnnotationElement&, const Rect& box, Point q, double tolerance, double) const override
    {
        return HitTesting::withinGrown(box, tolerance, q);
    }
};

} // namespace

const ElementKind& translatedTextKind()
{
    static const TranslatedTextKind kind;
    return kind;
}

} // namespace tulvo::annotation
