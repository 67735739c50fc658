#pragma once

// The colour controls of the toolbar's style rows: one round swatch per colour the editor offers
// (its palette, then the recent custom colours), the current colour ringed in the accent, and the
// custom colour button. A click on a swatch makes its colour the stroke colour; a double click, or
// the custom colour button, opens the shared colour picker, whose colours follow the editor live
// and join the recent colours. The handlers reach the editor weakly: once it is gone a click does
// nothing and the picker only notes its colours as recent.

#include "annotation/RGBAColor.h"
#include "editorview/ToolbarContext.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class BarButton;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class ColorSwatch final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDiameter = 16;
    static constexpr double kSelectedRingWidth = 2;
    static constexpr double kRingWidth = 1;
    static constexpr double kRingOpacity = 0.4;

    ColorSwatch(annotation::RGBAColor color, QColor ringColor, QWidget* parent = nullptr);

    // Every press, with its click count (2 for the second press of a double click).
    std::function<void(int clickCount)> onClick;

    const annotation::RGBAColor& color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    annotation::RGBAColor m_color;
    QColor m_ringColor;
    bool m_selected = false;
};

class ColorSwatches final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;

    ColorSwatches(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                  QWidget* parent = nullptr);

    // Follows the editor's colours and its current colour.
    void refresh();

    const std::vector<ColorSwatch*>& swatches() const { return m_swatches; }
    widgets::BarButton* customColorButton() const { return m_customColor; }

private:
    void clicked(const annotation::RGBAColor& color, int clickCount);
    void openPicker(std::optional<annotation::RGBAColor> initial);

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    std::vector<annotation::RGBAColor> m_shown;
    std::vector<ColorSwatch*> m_swatches;
    widgets::BarButton* m_customColor = nullptr;
};

} // namespace tulvo::editorview
