#pragma once

// What an annotation element is, with the content only some kinds carry: the text of a text, the
// label of a step badge, the text of a watermark, an embedded picture or a translated block.
//
// The kind does not tie itself to a geometry: creators pair arrows and lines with segments, freehand
// and highlighter strokes with paths, texts and step badges with points, and every other kind with a
// rectangle, and readers accept whatever geometry is there.
//
// JSON: one object with one key naming the case, holding {} or {"_0": payload}.

#include "annotation/AnnotationImage.h"
#include "annotation/TranslatedBlock.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <variant>

namespace tulvo::annotation {

class AnnotationKind {
public:
    // In declared order; the position is the number hashing starts from.
    enum class Case {
        arrow,
        line,
        rectangle,
        ellipse,
        freehand,
        highlighter,
        text,
        stepBadge,
        watermark,
        mosaic,
        blur,
        magnifier,
        spotlight,
        image,
        translatedText,
    };

    static AnnotationKind arrow() { return AnnotationKind(Case::arrow); }
    static AnnotationKind line() { return AnnotationKind(Case::line); }
    static AnnotationKind rectangle() { return AnnotationKind(Case::rectangle); }
    static AnnotationKind ellipse() { return AnnotationKind(Case::ellipse); }
    static AnnotationKind freehand() { return AnnotationKind(Case::freehand); }
    static AnnotationKind highlighter() { return AnnotationKind(Case::highlighter); }
    static AnnotationKind text(QString shown) { return AnnotationKind(Case::text, std::move(shown)); }
    static AnnotationKind stepBadge(QString label)
    {
        return AnnotationKind(Case::stepBadge, std::move(label));
    }
    // Empty when a watermark is first placed.
    static AnnotationKind watermark(QString shown)
    {
        return AnnotationKind(Case::watermark, std::move(shown));
    }
    static AnnotationKind mosaic() { return AnnotationKind(Case::mosaic); }
    static AnnotationKind blur() { return AnnotationKind(Case::blur); }
    static AnnotationKind magnifier() { return AnnotationKind(Case::magnifier); }
    static AnnotationKind spotlight() { return AnnotationKind(Case::spotlight); }
    static AnnotationKind image(AnnotationImage picture)
    {
        return AnnotationKind(Case::image, std::move(picture));
    }
    static AnnotationKind translatedText(TranslatedBlock block)
    {
        return AnnotationKind(Case::translatedText, std::move(block));
    }

    Case kind() const { return m_case; }
    // The text of a text, the label of a step badge, the text of a watermark; null for other kinds.
    const QString* string() const { return std::get_if<QString>(&m_payload); }
    const AnnotationImage* imagePayload() const { return std::get_if<AnnotationImage>(&m_payload); }
    const TranslatedBlock* translatedBlock() const { return std::get_if<TranslatedBlock>(&m_payload); }

    // Mosaic, blur and magnifier: kinds whose look is computed from the base image under them.
    bool isRegionEffect() const;

    // Same case and equal payloads: texts as read (canonically equivalent spellings are equal),
    // pictures by id and pixel size, translated blocks by every field.
    bool operator==(const AnnotationKind& other) const;

private:
    using Payload = std::variant<std::monostate, QString, AnnotationImage, TranslatedBlock>;

    explicit AnnotationKind(Case c, Payload payload = {}) : m_case(c), m_payload(std::move(payload)) {}

    Case m_case;
    Payload m_payload;
};

std::size_t hashValue(const AnnotationKind& kind);

nlohmann::json toJson(const AnnotationKind& kind);
Decoded<AnnotationKind> kindFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation
