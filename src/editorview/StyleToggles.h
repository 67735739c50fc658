#pragma once

// The on-off style options of the toolbar's style rows (dashed, shadow, outline, fill) as adjustable
// glyph buttons: a click switches the option, a scroll, drag or key step changes its size, a reset
// returns it to the tool's default, and the tooltip shows the size. They come in groups, one per
// kind of element; a group shows only the options its current tool or selection has. The opacity
// dial is built the same way. Every button reads the editor anew when asked, and acts only through
// the editor's operations; the editor is held weakly.

#include "editorview/ToolbarContext.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::editor {
class AnnotationEditorController;
class EditorStyle;
} // namespace tulvo::editor

namespace tulvo::widgets {
class AdjustableGlyphButton;
} // namespace tulvo::widgets

namespace tulvo::editorview {

// One option's button.
struct StyleToggleSpec {
    // Read at every refresh (the fill's glyph follows the shape).
    std::function<QString()> symbol;
    QString captionKey;
    std::function<bool()> isActive;
    std::function<std::optional<QString>()> value;
    std::function<void()> toggle;
    std::function<void(double step)> adjust;
    std::function<void()> reset;
    // None: no hover value.
    std::function<std::optional<QString>()> hoverValue;
    std::function<void(QSizeF offset)> adjustVector;
    // None: always shown.
    std::function<bool()> shown;
};

// A size as the buttons show it: the nearest whole number, halves away from zero.
std::optional<QString> wholeNumberText(std::optional<double> size);
// A fraction as a percentage: times 100, rounded the same way, then "%".
std::optional<QString> percentText(std::optional<double> fraction);

class StyleToggleGroup final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;

    StyleToggleGroup(const ToolbarContext& context, std::vector<StyleToggleSpec> specs,
                     QWidget* parent = nullptr);

    void refresh();
    // Every button of the group, shown or not, in order.
    const std::vector<widgets::AdjustableGlyphButton*>& buttons() const { return m_buttons; }

private:
    ToolbarContext m_context;
    std::vector<StyleToggleSpec> m_specs;
    std::vector<widgets::AdjustableGlyphButton*> m_buttons;
};

// The options of each group and the dial, over one editor.
class StyleToggleSpecs {
public:
    StyleToggleSpecs(editor::AnnotationEditorController& controller);

    // For arrows, lines, shapes and freehand: dashed, shadow, outline (arrows and lines), fill
    // (rectangles and ellipses).
    std::vector<StyleToggleSpec> lineGroup() const;
    // For texts and step badges: text outline, shadow.
    std::vector<StyleToggleSpec> textGroup() const;
    // For mosaic, blur, magnifier and spotlight: outline, shadow.
    std::vector<StyleToggleSpec> effectGroup() const;
    // For the watermark: text outline, shadow.
    std::vector<StyleToggleSpec> watermarkGroup() const;
    // The dash of a selected callout's leader.
    std::vector<StyleToggleSpec> leaderDash() const;
    // The element opacity.
    StyleToggleSpec opacityDial() const;

private:
    StyleToggleSpec dashed() const;
    StyleToggleSpec shadow(bool effectReset) const;
    StyleToggleSpec fill() const;
    using Style = editor::EditorStyle;
    // An outline switch: `set` turns it on or off, `reset` returns it to the tool's default; with
    // `hoverShowsSizeInUse` hovering shows the width in use when there is none of its own.
    StyleToggleSpec outline(const char16_t* symbol, const char* captionKey, void (Style::*set)(bool),
                            void (Style::*reset)(), bool hoverShowsSizeInUse) const;

    QPointer<editor::AnnotationEditorController> m_controller;
};

} // namespace tulvo::editorview
