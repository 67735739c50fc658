#include "editorview/StyleToggles.h"

#include "editor/AnnotationEditorController.h"
#include "localization/Localizer.h"
#include "widgets/AdjustableGlyphButton.h"

#include <QHBoxLayout>

#include <cmath>

namespace tulvo::editorview {

namespace {

// Above this opacity an element counts as opaque: the dial is not lit.
constexpr double kOpaqueOpacity = 0.999;
// The dial shows no number of its own above this percentage.
constexpr long long kDialFullPercent = 99;

QString fixedSymbol(const char16_t* name)
{
    return QString::fromUtf16(name);
}

} // namespace

std::optional<QString> wholeNumberText(std::optional<double> size)
{
    if (!size) return std::nullopt;
    return QString::number(static_cast<long long>(std::round(*size)));
}

std::optional<QString> percentText(std::optional<double> fraction)
{
    if (!fraction) return std::nullopt;
    return QString::number(static_cast<long long>(std::round(*fraction * 100))) + u'%';
}

StyleToggleGroup::StyleToggleGroup(const ToolbarContext& context, std::vector<StyleToggleSpec> specs,
                                   QWidget* parent)
    : QWidget(parent), m_context(context), m_specs(std::move(specs))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    for (const StyleToggleSpec& spec : m_specs) {
        const QString caption = m_context.texts ? m_context.texts->string(spec.captionKey) : spec.captionKey;
        auto* button = new widgets::AdjustableGlyphButton(
            m_context.tooltip, m_context.mainQueue, spec.symbol ? spec.symbol() : QString(), caption, this);
        button->setFixedSize(int(widgets::AdjustableGlyphButton::kSize),
                             int(widgets::AdjustableGlyphButton::kSize));
        button->value = spec.value;
        button->onToggle = spec.toggle;
        button->onAdjust = spec.adjust;
        button->onReset = spec.reset;
        button->onAdjustVector = spec.adjustVector;
        button->hoverValue = spec.hoverValue;
        button->setAdjustable(true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.push_back(button);
    }
    refresh();
}

void StyleToggleGroup::refresh()
{
    for (std::size_t i = 0; i < m_specs.size(); ++i) {
        const StyleToggleSpec& spec = m_specs[i];
        widgets::AdjustableGlyphButton* button = m_buttons[i];
        button->setVisible(!spec.shown || spec.shown());
        if (spec.symbol) button->setSymbol(spec.symbol());
        button->setActive(spec.isActive && spec.isActive());
    }
}

StyleToggleSpecs::StyleToggleSpecs(editor::AnnotationEditorController& controller) : m_controller(&controller)
{
}

StyleToggleSpec StyleToggleSpecs::dashed() const
{
    const auto c = m_controller;
    return {
        .symbol = [] { return fixedSymbol(u"square.dashed"); },
        .captionKey = QStringLiteral("annotation.dashed"),
        .isActive = [c] { return c && c->style().dashed(); },
        .value = [c] { return c ? wholeNumberText(c->style().selectedDashLength()) : std::nullopt; },
        .toggle =
            [c] {
                if (c) c->style().setDashed(!c->style().dashed());
            },
        .adjust =
            [c](double step) {
                if (c) c->style().adjustDashLength(step);
            },
        .reset =
            [c] {
                if (c) c->style().resetDashedToDefault();
            },
        .hoverValue = [c] { return c ? wholeNumberText(c->style().effectiveDashLength()) : std::nullopt; },
        .adjustVector = {},
        .shown = {}};
}

StyleToggleSpec StyleToggleSpecs::shadow(bool effectReset) const
{
    const auto c = m_controller;
    return {
        .symbol = [] { return fixedSymbol(u"shadow"); },
        .captionKey = QStringLiteral("annotation.shadow"),
        .isActive = [c] { return c && c->style().shadowEnabled(); },
        .value = [c] { return c ? wholeNumberText(c->style().selectedShadowRadius()) : std::nullopt; },
        .toggle =
            [c] {
                if (c) c->style().setShadow(!c->style().shadowEnabled());
            },
        .adjust =
            [c](double step) {
                if (c) c->style().adjustShadowRadius(step);
            },
        .reset =
            [c, effectReset] {
                if (!c) return;
                if (effectReset)
                    c->style().resetEffectShadowToDefault();
                else
                    c->style().resetShadowToDefault();
            },
        .hoverValue = [c] { return c ? wholeNumberText(c->style().effectiveShadowRadius()) : std::nullopt; },
        .adjustVector =
            [c](QSizeF offset) {
                if (c) c->style().adjustShadowVector({offset.width(), offset.height()});
            },
        .shown = {}};
}

StyleToggleSpec StyleToggleSpecs::fill() const
{
    const auto c = m_controller;
    return {.symbol = [c] { return c ? c->style().fillGlyph() : fixedSymbol(u"square.fill"); },
            .captionKey = QStringLiteral("annotation.fill"),
            .isActive = [c] { return c && c->style().fillEnabled(); },
            .value = [c] { return c ? percentText(c->style().selectedFillOpacity()) : std::nullopt; },
            .toggle =
                [c] {
                    if (c) c->style().setFilled(!c->style().fillEnabled());
                },
            .adjust =
                [c](double step) {
                    if (c) c->style().adjustFillOpacity(step);
                },
            .reset =
                [c] {
                    if (c) c->style().resetFillToDefault();
                },
            .hoverValue = [c] { return c ? percentText(c->style().effectiveFillOpacity()) : std::nullopt; },
            .adjustVector = {},
            .shown = [c] { return c && c->style().showsFillControl(); }};
}

StyleToggleSpec StyleToggleSpecs::outline(const char16_t* symbol, const char* captionKey,
                                          void (Style::*set)(bool), void (Style::*reset)(),
                                          bool hoverShowsSizeInUse) const
{
    const auto c = m_controller;
    StyleToggleSpec spec{
        .symbol = [symbol] { return fixedSymbol(symbol); },
        .captionKey = QString::fromLatin1(captionKey),
        .isActive = [c] { return c && c->style().outlineEnabled(); },
        .value = [c] { return c ? wholeNumberText(c->style().selectedOutlineWidth()) : std::nullopt; },
        .toggle =
            [c, set] {
                if (c) (c->style().*set)(!c->style().outlineEnabled());
            },
        .adjust =
            [c](double step) {
                if (c) c->style().adjustOutlineWidth(step);
            },
        .reset =
            [c, reset] {
                if (c) (c->style().*reset)();
            },
        .hoverValue = {},
        .adjustVector = {},
        .shown = {}};
    if (hoverShowsSizeInUse)
        spec.hoverValue = [c] {
            return c ? wholeNumberText(c->style().effectiveOutlineWidth()) : std::nullopt;
        };
    return spec;
}

std::vector<StyleToggleSpec> StyleToggleSpecs::lineGroup() const
{
    const auto c = m_controller;
    StyleToggleSpec line = outline(u"circle.inset.filled", "annotation.outline", &Style::setOutline,
                                   &Style::resetOutlineToDefault, true);
    line.shown = [c] { return c && c->style().showsOutlineControl(); };
    return {dashed(), shadow(false), line, fill()};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::textGroup() const
{
    return {outline(u"a.circle", "annotation.textOutline", &Style::setTextOutline,
                    &Style::resetTextOutlineToDefault, true),
            shadow(false)};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::effectGroup() const
{
    return {outline(u"square.dashed", "annotation.textOutline", &Style::setEffectOutline,
                    &Style::resetEffectOutlineToDefault, true),
            shadow(true)};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::watermarkGroup() const
{
    // No size in use to fall back on: without one of its own it shows no number.
    return {outline(u"a.circle", "annotation.textOutline", &Style::setTextOutline,
                    &Style::resetWatermarkOutlineToDefault, false),
            shadow(false)};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::leaderDash() const
{
    return {dashed()};
}

StyleToggleSpec StyleToggleSpecs::opacityDial() const
{
    const auto c = m_controller;
    const auto percent = [c]() -> long long {
        return c ? static_cast<long long>(std::round(c->style().elementOpacity() * 100)) : 100;
    };
    return {.symbol = [] { return fixedSymbol(u"circle.lefthalf.filled"); },
            .captionKey = QStringLiteral("annotation.opacity"),
            .isActive = [c] { return c && c->style().elementOpacity() < kOpaqueOpacity; },
            .value = [percent]() -> std::optional<QString> {
                const long long p = percent();
                if (p > kDialFullPercent) return std::nullopt;
                return QString::number(p) + u'%';
            },
            .toggle =
                [c] {
                    if (c) c->style().toggleElementOpacity();
                },
            .adjust =
                [c](double step) {
                    if (c) c->style().adjustElementOpacity(step);
                },
            .reset =
                [c] {
                    if (c) c->style().resetElementOpacity();
                },
            .hoverValue = [percent]() -> std::optional<QString> { return QString::number(percent()) + u'%'; },
            .adjustVector = {},
            .shown = {}};
}

} // namespace tulvo::editorview
