// The table of element kinds: one row per case of AnnotationKind, in declared order. Each kind's
// object lives in its own file.

#include "annotation/ElementKind.h"

#include <array>
#include <cstddef>

namespace tulvo::annotation {

const ElementKind& arrowKind();
const ElementKind& lineKind();
const ElementKind& rectangleKind();
const ElementKind& ellipseKind();
const ElementKind& freehandKind();
const ElementKind& highlighterKind();
const ElementKind& textKind();
const ElementKind& stepBadgeKind();
const ElementKind& watermarkKind();
const ElementKind& mosaicKind();
const ElementKind& blurKind();
const ElementKind& magnifierKind();
const ElementKind& spotlightKind();
const ElementKind& imageKind();
const ElementKind& translatedTextKind();

namespace {

using Case = AnnotationKind::Case;

struct KindRow {
    Case kind;
    const ElementKind& (*object)();
};

constexpr std::array kKindRows{
    KindRow{Case::arrow, &arrowKind},
    KindRow{Case::line, &lineKind},
    KindRow{Case::rectangle, &rectangleKind},
    KindRow{Case::ellipse, &ellipseKind},
    KindRow{Case::freehand, &freehandKind},
    KindRow{Case::highlighter, &highlighterKind},
    KindRow{Case::text, &textKind},
    KindRow{Case::stepBadge, &stepBadgeKind},
    KindRow{Case::watermark, &watermarkKind},
    KindRow{Case::mosaic, &mosaicKind},
    KindRow{Case::blur, &blurKind},
    KindRow{Case::magnifier, &magnifierKind},
    KindRow{Case::spotlight, &spotlightKind},
    KindRow{Case::image, &imageKind},
    KindRow{Case::translatedText, &translatedTextKind},
};

// A case's row is found by its position.
constexpr bool rowsInCaseOrder()
{
    for (std::size_t index = 0; index < kKindRows.size(); ++index)
        if (kKindRows[index].kind != static_cast<Case>(index)) return false;
    return true;
}
static_assert(rowsInCaseOrder(), "one row per kind, in the order of the cases");
static_assert(kKindRows.size() == static_cast<std::size_t>(Case::translatedText) + 1, "a row for every kind");

} // namespace

const ElementKind& kindOf(AnnotationKind::Case kind)
{
    return kKindRows[static_cast<std::size_t>(kind)].object();
}

std::span<const std::string_view> kindNames()
{
    static const std::array<std::string_view, kKindRows.size()> names = [] {
        std::array<std::string_view, kKindRows.size()> all;
        for (std::size_t index = 0; index < kKindRows.size(); ++index)
            all[index] = kKindRows[index].object().name();
        return all;
    }();
    return names;
}

} // namespace tulvo::annotation
