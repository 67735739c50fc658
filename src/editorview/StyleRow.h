#pragma once

// The toolbar's style rows. The style row shows, in a fixed order, the controls the current tool or
// selection has: censor kind switch, colour swatches, width slider with the line options, font size
// slider with the text options, effect strength, spotlight veil, effect options, opacity dial and the
// leader's dash. The watermark row shows the colours, the watermark's opacity and its options. Both
// follow the editor's published changes and the recent colours by themselves; nothing is cached but
// the widgets, so a slider being dragged stays the same slider.

#include "editor/AnnotationEditorController.h"
#include "editorview/ToolbarContext.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::widgets {
class AdjustableGlyphButton;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class CensorKindSwitch;
class ColorSwatches;
class StyleToggleGroup;
class ToolbarSlider;

class StyleRow final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { style, watermark };

    static constexpr int kSpacing = 10;
    static constexpr int kHeight = 28;
    // The opacity dial sits this much closer to the item before it.
    static constexpr int kDialLeadingPadding = -4;

    StyleRow(editor::AnnotationEditorController& controller, const ToolbarContext& context, Kind kind,
             QWidget* parent = nullptr);

    void refresh();
    // The shown controls, in row order.
    std::vector<QWidget*> shownItems() const;

    CensorKindSwitch* censorKindSwitch() const { return m_censorSwitch; }
    ColorSwatches* colorSwatches() const { return m_swatches; }
    ToolbarSlider* widthSlider() const { return m_width; }
    StyleToggleGroup* lineStyleToggles() const { return m_lineToggles; }
    ToolbarSlider* fontSizeSlider() const { return m_fontSize; }
    StyleToggleGroup* textStyleToggles() const { return m_textToggles; }
    ToolbarSlider* intensitySlider() const { return m_intensity; }
    ToolbarSlider* spotlightVeilSlider() const { return m_veil; }
    StyleToggleGroup* effectStyleToggles() const { return m_effectToggles; }
    StyleToggleGroup* opacityDial() const { return m_opacityDial; }
    StyleToggleGroup* leaderDashToggle() const { return m_leaderDash; }
    ToolbarSlider* watermarkOpacitySlider() const { return m_watermarkOpacity; }
    StyleToggleGroup* watermarkStyleToggles() const { return m_watermarkToggles; }

private:
    struct Item {
        QWidget* widget;
        std::function<bool()> shown;
        std::function<void()> refresh;
        int gapBefore = kSpacing;
    };
    void add(QWidget* widget, std::function<bool()> shown, std::function<void()> refresh,
             int gapBefore = kSpacing);
    void buildStyleRow(const ToolbarContext& context);
    void buildWatermarkRow(const ToolbarContext& context);
    ToolbarSlider* percentSlider(const ToolbarContext& context, double minimum, double maximum, double reset,
                                 const QString& tooltipKey, std::function<double()> read,
                                 std::function<void(double)> write);
    void followIntensityKind();

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    std::vector<Item> m_items;
    std::vector<QWidget*> m_laidOut;
    std::optional<editor::EffectIntensity> m_intensityKind;

    CensorKindSwitch* m_censorSwitch = nullptr;
    ColorSwatches* m_swatches = nullptr;
    ToolbarSlider* m_width = nullptr;
    StyleToggleGroup* m_lineToggles = nullptr;
    ToolbarSlider* m_fontSize = nullptr;
    StyleToggleGroup* m_textToggles = nullptr;
    ToolbarSlider* m_intensity = nullptr;
    ToolbarSlider* m_veil = nullptr;
    StyleToggleGroup* m_effectToggles = nullptr;
    StyleToggleGroup* m_opacityDial = nullptr;
    StyleToggleGroup* m_leaderDash = nullptr;
    ToolbarSlider* m_watermarkOpacity = nullptr;
    StyleToggleGroup* m_watermarkToggles = nullptr;
};

} // namespace tulvo::editorview
