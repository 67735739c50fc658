#include "annotation/ElementKind.h"

namespace tulvo::annotation {

namespace {

class HighlighterKind final : public ElementKind {
public:
    std::string_view name() const override { return "highlighter"; }
    Decoded<AnnotationKind> decode(const nlohmann::json&, const coding::CodingPath&) const override
    {
        return AnnotationKind::highlighter();
    }
    void paint(QPainter& painter, const AnnotationElement& element, const KindPainting&) const override
    {
        ElementDrawing::drawHighlighter(painter, element);
    }
    bool blendsWithImage() const override { return true; }
    bool supportsRotation() const override { return false; }
};

} // namespace

const ElementKind& highlighterKind()
{
    static const HighlighterKind kind;
    return kind;
}

} // namespace tulvo::annotation
