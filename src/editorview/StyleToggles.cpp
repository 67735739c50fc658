#include "editorview/StyleToggles.h"

#include "editor/AnnotationEditorController.h"
#include "editorview/AdjustableGlyphButton.h"
#include "localization/Localizer.h"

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
        auto* button = new AdjustableGlyphButton(m_context.tooltip, m_context.mainQueue,
                                                 spec.symbol ? spec.symbol() : QString(), caption, this);
        button->setFixedSize(int(AdjustableGlyphButton::kSize), int(AdjustableGlyphButton::kSize));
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
        AdjustableGlyphButton* button = m_buttons[i];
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
    return {.symbol = [] { return fixedSymbol(u"square.dashed"); },
            .captionKey = QStringLiteral("annotation.dashed"),
            .isActive = [c] { return c && c->dashed(); },
            .value = [c] { return c ? wholeNumberText(c->selectedDashLength()) : std::nullopt; },
            .toggle =
                [c] {
                    if (c) c->setDashed(!c->dashed());
                },
            .adjust =
                [c](double step) {
                    if (c) c->adjustDashLength(step);
                },
            .reset =
                [c] {
                    if (c) c->resetDashedToDefault();
                },
            .hoverValue = [c] { return c ? wholeNumberText(c->effectiveDashLength()) : std::nullopt; },
            .adjustVector = {},
            .shown = {}};
}

StyleToggleSpec StyleToggleSpecs::shadow(bool effectReset) const
{
    const auto c = m_controller;
    return {.symbol = [] { return fixedSymbol(u"shadow"); },
            .captionKey = QStringLiteral("annotation.shadow"),
            .isActive = [c] { return c && c->shadowEnabled(); },
            .value = [c] { return c ? wholeNumberText(c->selectedShadowRadius()) : std::nullopt; },
            .toggle =
                [c] {
                    if (c) c->setShadow(!c->shadowEnabled());
                },
            .adjust =
                [c](double step) {
                    if (c) c->adjustShadowRadius(step);
                },
            .reset =
                [c, effectReset] {
                    if (!c) return;
                    if (effectReset)
                        c->resetEffectShadowToDefault();
                    else
                        c->resetShadowToDefault();
                },
            .hoverValue = [c] { return c ? wholeNumberText(c->effectiveShadowRadius()) : std::nullopt; },
            .adjustVector =
                [c](QSizeF offset) {
                    if (c) c->adjustShadowVector({offset.width(), offset.height()});
                },
            .shown = {}};
}

StyleToggleSpec StyleToggleSpecs::fill() const
{
    const auto c = m_controller;
    return {.symbol = [c] { return c ? c->fillGlyph() : fixedSymbol(u"square.fill"); },
            .captionKey = QStringLiteral("annotation.fill"),
            .isActive = [c] { return c && c->fillEnabled(); },
            .value = [c] { return c ? percentText(c->selectedFillOpacity()) : std::nullopt; },
            .toggle =
                [c] {
                    if (c) c->setFilled(!c->fillEnabled());
                },
            .adjust =
                [c](double step) {
                    if (c) c->adjustFillOpacity(step);
                },
            .reset =
                [c] {
                    if (c) c->resetFillToDefault();
                },
            .hoverValue = [c] { return c ? percentText(c->effectiveFillOpacity()) : std::nullopt; },
            .adjustVector = {},
            .shown = [c] { return c && c->showsFillControl(); }};
}

StyleToggleSpec StyleToggleSpecs::outline(const char16_t* symbol, const char* captionKey,
                                          void (Controller::*set)(bool), void (Controller::*reset)(),
                                          bool hoverShowsSizeInUse) const
{
    const auto c = m_controller;
    StyleToggleSpec spec{
        .symbol = [symbol] { return fixedSymbol(symbol); },
        .captionKey = QString::fromLatin1(captionKey),
        .isActive = [c] { return c && c->outlineEnabled(); },
        .value = [c] { return c ? wholeNumberText(c->selectedOutlineWidth()) : std::nullopt; },
        .toggle =
            [c, set] {
                if (c) (c.data()->*set)(!c->outlineEnabled());
            },
        .adjust =
            [c](double step) {
                if (c) c->adjustOutlineWidth(step);
            },
        .reset =
            [c, reset] {
                if (c) (c.data()->*reset)();
            },
        .hoverValue = {},
        .adjustVector = {},
        .shown = {}};
    if (hoverShowsSizeInUse)
        spec.hoverValue = [c] { return c ? wholeNumberText(c->effectiveOutlineWidth()) : std::nullopt; };
    return spec;
}

std::vector<StyleToggleSpec> StyleToggleSpecs::lineGroup() const
{
    const auto c = m_controller;
    StyleToggleSpec line = outline(u"circle.inset.filled", "annotation.outline", &Controller::setOutline,
                                   &Controller::resetOutlineToDefault, true);
    line.shown = [c] { return c && c->showsOutlineControl(); };
    return {dashed(), shadow(false), line, fill()};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::textGroup() const
{
    return {outline(u"a.circle", "annotation.textOutline", &Controller::setTextOutline,
                    &Controller::resetTextOutlineToDefault, true),
            shadow(false)};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::effectGroup() const
{
    return {outline(u"square.dashed", "annotation.textOutline", &Controller::setEffectOutline,
                    &Controller::resetEffectOutlineToDefault, true),
            shadow(true)};
}

std::vector<StyleToggleSpec> StyleToggleSpecs::watermarkGroup() const
{
    // No size in use to fall back on: without one of its own it shows no number.
    return {outline(u"a.circle", "annotation.textOutline", &Controller::setTextOutline,
                    &Controller::resetWatermarkOutlineToDefault, false),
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
        return c ? static_cast<long long>(std::round(c->elementOpacity() * 100)) : 100;
    };
    return {.symbol = [] { return fixedSymbol(u"circle.lefthalf.filled"); },
            .captionKey = QStringLiteral("annotation.opacity"),
            .isActive = [c] { return c && c->elementOpacity() < kOpaqueOpacity; },
            .value = [percent]() -> std::optional<QString> {
                const long long p = percent();
                if (p > kDialFullPercent) return std::nullopt;
                return QString::number(p) + u'%';
            },
            .toggle =
                [c] {
                    if (c) c->toggleElementOpacity();
                },
            .adjust =
                [c](double step) {
                    if (c) c->adjustElementOpacity(step);
                },
            .reset =
                [c] {
                    if (c) c->resetElementOpacity();
                },
            .hoverValue = [percent]() -> std::optional<QString> { return QString::number(percent()) + u'%'; },
            .adjustVector = {},
            .shown = {}};
}

} // namespace tulvo::editorview
