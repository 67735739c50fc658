#include "editorview/StyleRow.h"

#include "editor/RecentAnnotationColors.h"
#include "editorview/CensorControls.h"
#include "editorview/ColorSwatches.h"
#include "editorview/StyleToggles.h"
#include "editorview/ToolbarSlider.h"
#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>

namespace tulvo::editorview {

namespace {

using IntensityKind = editor::EffectIntensity;
using annotation::AnnotationTool;

constexpr double kLineWidthMinimum = 1;
constexpr double kLineWidthMaximum = 50;
constexpr double kFontSizeMinimum = 10;
constexpr double kFontSizeMaximum = 200;
constexpr double kBadgeFontSizeDefault = 32;
constexpr double kTextFontSizeDefault = 40;
constexpr double kVeilMinimum = 0.1;
constexpr double kVeilMaximum = 0.95;
constexpr double kVeilDefault = 0.5;
constexpr double kWatermarkOpacityMinimum = 0.01;
constexpr double kWatermarkOpacityMaximum = 1.0;
constexpr double kWatermarkOpacityDefault = 0.25;
constexpr int kPercentSliderWidth = 90;
constexpr int kPercentLabelWidth = 30;
constexpr int kZoomLabelWidth = 34;
constexpr int kPercentSymbolSpacing = 5;

struct IntensityForm {
    double minimum;
    double maximum;
    double reset;
    const char16_t* symbol;
    bool percent;
};

IntensityForm intensityForm(IntensityKind kind)
{
    switch (kind) {
    case IntensityKind::mosaic: return {4, 80, 16, u"square.grid.3x3", false};
    case IntensityKind::blur: return {2, 60, 12, u"drop", false};
    case IntensityKind::magnifier: return {1, 8, 4, u"magnifyingglass", true};
    }
    return {4, 80, 16, u"square.grid.3x3", false};
}

// A plain value slider: 110 wide, its whole number in a label 26 wide.
ToolbarSlider::Spec valueSpec(double minimum, double maximum)
{
    ToolbarSlider::Spec spec;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.label = &ToolbarSlider::wholeNumberLabel;
    return spec;
}

} // namespace

StyleRow::StyleRow(editor::AnnotationEditorController& controller, const ToolbarContext& context, Kind kind,
                   QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_context(context)
{
    setPalette(widgets::barPalette(PanelTheme(context.dark)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFixedHeight(kHeight);

    if (kind == Kind::style)
        buildStyleRow(context);
    else
        buildWatermarkRow(context);

    connect(&controller, &editor::AnnotationEditorController::published, this, &StyleRow::refresh);
    if (context.recentColors)
        connect(context.recentColors, &editor::RecentAnnotationColors::changed, this, &StyleRow::refresh);
    refresh();
}

void StyleRow::add(QWidget* widget, std::function<bool()> shown, std::function<void()> refresh, int gapBefore)
{
    widget->hide();
    m_items.push_back({widget, std::move(shown), std::move(refresh), gapBefore});
}

ToolbarSlider* StyleRow::percentSlider(const ToolbarContext& context, double minimum, double maximum,
                                       double reset, const QString& tooltipKey, std::function<double()> read,
                                       std::function<void(double)> write)
{
    auto* slider =
        new ToolbarSlider(*m_controller, context,
                          {.minimum = minimum,
                           .maximum = maximum,
                           .sliderWidth = kPercentSliderWidth,
                           .labelWidth = kPercentLabelWidth,
                           .label = &ToolbarSlider::percentLabel,
                           .symbol = QStringLiteral("circle.lefthalf.filled"),
                           .symbolSpacing = kPercentSymbolSpacing,
                           .tooltip = context.texts ? context.texts->string(tooltipKey) : tooltipKey},
                          this);
    slider->read = std::move(read);
    slider->write = std::move(write);
    slider->resetValue = [reset] { return reset; };
    slider->refresh();
    return slider;
}

void StyleRow::buildStyleRow(const ToolbarContext& context)
{
    const QPointer<editor::AnnotationEditorController> c = m_controller;
    const StyleToggleSpecs toggles(*m_controller);

    m_censorSwitch = new CensorKindSwitch(*m_controller, context, this);
    add(
        m_censorSwitch, [c] { return c->style().isCensorActive(); }, [this] { m_censorSwitch->refresh(); });

    m_swatches = new ColorSwatches(*m_controller, context, this);
    add(
        m_swatches, [c] { return c->style().showsColorControl(); }, [this] { m_swatches->refresh(); });

    m_width =
        new ToolbarSlider(*m_controller, context, valueSpec(kLineWidthMinimum, kLineWidthMaximum), this);
    m_width->read = [c] { return c ? c->style().lineWidth() : kLineWidthMinimum; };
    m_width->write = [c](double value) {
        if (c) c->style().setLineWidth(value);
    };
    m_width->resetValue = [c] { return c ? c->style().defaultLineWidth() : kLineWidthMinimum; };
    add(
        m_width, [c] { return c->style().showsWidthControl(); }, [this] { m_width->refresh(); });
    m_lineToggles = new StyleToggleGroup(context, toggles.lineGroup(), this);
    add(
        m_lineToggles, [c] { return c->style().showsWidthControl(); }, [this] { m_lineToggles->refresh(); });

    m_fontSize =
        new ToolbarSlider(*m_controller, context, valueSpec(kFontSizeMinimum, kFontSizeMaximum), this);
    m_fontSize->read = [c] { return c ? c->style().textFontSize() : kTextFontSizeDefault; };
    m_fontSize->write = [c](double value) {
        if (c) c->style().setTextFontSize(value);
    };
    m_fontSize->resetValue = [c] {
        return c && c->styleStateTool() == AnnotationTool::stepBadge ? kBadgeFontSizeDefault
                                                                     : kTextFontSizeDefault;
    };
    add(
        m_fontSize, [c] { return c->style().showsTextControls(); }, [this] { m_fontSize->refresh(); });
    m_textToggles = new StyleToggleGroup(context, toggles.textGroup(), this);
    add(
        m_textToggles, [c] { return c->style().showsTextControls(); }, [this] { m_textToggles->refresh(); });

    m_intensity = new ToolbarSlider(*m_controller, context, {}, this);
    m_intensity->read = [c] { return c ? c->style().effectIntensity() : 0.0; };
    m_intensity->write = [c](double value) {
        if (c) c->style().setEffectIntensity(value);
    };
    m_intensity->resetValue = [this] {
        return m_intensityKind ? intensityForm(*m_intensityKind).reset : 0.0;
    };
    add(
        m_intensity, [c] { return c->style().intensityKind().has_value(); },
        [this] { followIntensityKind(); });

    m_veil = percentSlider(
        context, kVeilMinimum, kVeilMaximum, kVeilDefault, QStringLiteral("annotation.spotlight.veil"),
        [c] { return c ? c->style().spotlightVeilOpacity() : kVeilDefault; },
        [c](double value) {
            if (c) c->style().setSpotlightVeilOpacity(value);
        });
    add(
        m_veil, [c] { return c->style().showsSpotlightVeilControl(); }, [this] { m_veil->refresh(); });

    m_effectToggles = new StyleToggleGroup(context, toggles.effectGroup(), this);
    add(
        m_effectToggles, [c] { return c->style().showsEffectStyleControls(); },
        [this] { m_effectToggles->refresh(); });

    m_opacityDial = new StyleToggleGroup(context, {toggles.opacityDial()}, this);
    add(
        m_opacityDial, [c] { return c->style().showsOpacityControl(); }, [this] { m_opacityDial->refresh(); },
        kSpacing + kDialLeadingPadding);

    m_leaderDash = new StyleToggleGroup(context, toggles.leaderDash(), this);
    add(
        m_leaderDash, [c] { return c->style().showsLeaderDashToggle(); },
        [this] { m_leaderDash->refresh(); });
}

void StyleRow::buildWatermarkRow(const ToolbarContext& context)
{
    const QPointer<editor::AnnotationEditorController> c = m_controller;
    const StyleToggleSpecs toggles(*m_controller);
    const auto always = [] { return true; };

    m_swatches = new ColorSwatches(*m_controller, context, this);
    add(m_swatches, always, [this] { m_swatches->refresh(); });
    m_watermarkOpacity = percentSlider(
        context, kWatermarkOpacityMinimum, kWatermarkOpacityMaximum, kWatermarkOpacityDefault,
        QStringLiteral("annotation.watermark.opacity"),
        [c] { return c ? c->style().watermarkOpacity() : kWatermarkOpacityDefault; },
        [c](double value) {
            if (c) c->style().setWatermarkOpacity(value);
        });
    add(m_watermarkOpacity, always, [this] { m_watermarkOpacity->refresh(); });
    m_watermarkToggles = new StyleToggleGroup(context, toggles.watermarkGroup(), this);
    add(m_watermarkToggles, always, [this] { m_watermarkToggles->refresh(); });
}

void StyleRow::followIntensityKind()
{
    const auto kind = m_controller ? m_controller->style().intensityKind() : std::nullopt;
    if (kind && kind != m_intensityKind) {
        const IntensityForm form = intensityForm(*kind);
        m_intensityKind = kind;
        m_intensity->setSpec(
            {.minimum = form.minimum,
             .maximum = form.maximum,
             .sliderWidth = 110,
             .labelWidth = form.percent ? kZoomLabelWidth : 26,
             .label = form.percent ? &ToolbarSlider::percentLabel : &ToolbarSlider::wholeNumberLabel,
             .symbol = QString::fromUtf16(form.symbol),
             .symbolSpacing = ToolbarSlider::kSymbolSpacing,
             .tooltip = m_context.texts ? m_context.texts->string(QStringLiteral("annotation.intensity"))
                                        : QStringLiteral("annotation.intensity")});
        return;
    }
    m_intensity->refresh();
}

void StyleRow::refresh()
{
    if (!m_controller) return;
    std::vector<QWidget*> shown;
    std::vector<int> gaps;
    for (const Item& item : m_items) {
        if (!item.shown()) continue;
        item.refresh();
        shown.push_back(item.widget);
        gaps.push_back(item.gapBefore);
    }
    if (shown == m_laidOut) return;

    // Which controls show changed: lay the row out anew with the gaps between the shown ones.
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (QLayoutItem* item = row->takeAt(0))
        delete item;
    for (const Item& item : m_items)
        item.widget->hide();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) row->addSpacing(gaps[i]);
        row->addWidget(shown[i], 0, Qt::AlignVCenter);
        shown[i]->show();
    }
    m_laidOut = std::move(shown);
}

std::vector<QWidget*> StyleRow::shownItems() const
{
    return m_laidOut;
}

} // namespace tulvo::editorview
