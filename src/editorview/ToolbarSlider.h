#pragma once

// A slider of the toolbar's style rows with its value label: a continuous slider over a closed range,
// then the value as a short label (a whole number, or a percentage). Dragging the slider, or moving
// it any other way, is one style gesture of the editor, so it becomes one undo step; a double click
// on the label returns the value to its default, as one step too. An optional symbol before the
// slider says what it sets. The slider reads and writes the editor only through the given callbacks.

#include "editorview/ToolbarContext.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QSlider;

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class BarTooltip;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class ToolbarSlider final : public QWidget {
    Q_OBJECT

public:
    // Positions of the slider between the ends of its range: fine enough to be continuous.
    static constexpr int kPositions = 1000;
    static constexpr int kSpacing = 5;
    static constexpr int kSymbolSpacing = 6;
    static constexpr double kSymbolPoints = 11;
    static constexpr double kLabelPoints = 10;

    struct Spec {
        double minimum = 0;
        double maximum = 1;
        int sliderWidth = 110;
        int labelWidth = 26;
        // The label's text for a value.
        std::function<QString(double value)> label;
        // None: no symbol.
        QString symbol;
        // The space between the symbol and the slider.
        int symbolSpacing = kSymbolSpacing;
        // None: no tooltip.
        QString tooltip;
    };

    ToolbarSlider(editor::AnnotationEditorController& controller, const ToolbarContext& context, Spec spec,
                  QWidget* parent = nullptr);

    std::function<double()> read;
    std::function<void(double value)> write;
    // The value a double click on the label sets.
    std::function<double()> resetValue;

    // Changes the range, label or symbol (the intensity slider follows the effect).
    void setSpec(Spec spec);
    const Spec& spec() const { return m_spec; }
    // Shows the editor's value.
    void refresh();
    // Moves the slider to `value` as the user would (one style gesture).
    void slideTo(double value);
    // The label's double click.
    void resetToDefault();

    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_label; }
    QLabel* symbolLabel() const { return m_symbol; }

    // "12" for 12.9: the fraction dropped toward zero.
    static QString wholeNumberLabel(double value);
    // "25%" for 0.25: the value times 100, halves away from zero.
    static QString percentLabel(double value);

private:
    int position(double value) const;
    double value(int position) const;
    void positionChanged(int position);
    void applySpec();

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    Spec m_spec;
    QLabel* m_symbol = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    widgets::BarTooltip* m_tooltip = nullptr;
};

} // namespace tulvo::editorview
