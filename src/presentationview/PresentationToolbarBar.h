#pragma once

// The content of the presentation toolbar: one row of controls (a column when the toolbar is docked
// to the left or right edge) showing the toolbar model and turning every click into one of the
// toolbar's actions: the mode button, the ten live tools, the colour palette, undo, the backdrop,
// the magnifier, the effects and snapshot menus and the exit button, with dividers between the
// groups. It decides nothing: the owner carries out the action and writes the model, and the bar
// follows the model's changes. Hover texts name the keys as the desktop does (Ctrl, Shift).
//
// Main thread only.

#include "annotation/RGBAColor.h"
#include "presentation/PresentationPlatform.h"
#include "presentation/PresentationToolbarModel.h"

#include "core/Subscription.h"
#include "livedrawingview/LiveDrawingToolbarParts.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <vector>

class QBoxLayout;
class QFrame;
class QGridLayout;

namespace tulvo {
class Localizer;
}
namespace tulvo::widgets {
class AnnotationTooltip;
class BarButton;
class BarTooltip;
} // namespace tulvo::widgets

namespace tulvo::presentationview {

// The wide button that shows and switches the input mode: a symbol, and a caption while the bar is
// a row, on the accent colour while drawing.
class PresentationModeButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 32;
    static constexpr int kSideMargin = 10;
    static constexpr int kVerticalSideMargin = 7;
    static constexpr int kSpacing = 5;
    static constexpr double kCornerRadius = 7;
    static constexpr double kSymbolPoints = 15;
    static constexpr double kCaptionPoints = 13;
    static constexpr double kIdleFillOpacity = 0.10;

    explicit PresentationModeButton(QWidget* parent = nullptr);
    void show(bool drawing, bool vertical, const QString& caption);
    QString symbol() const;
    bool isDrawing() const { return m_drawing; }
    bool showsCaption() const { return !m_vertical; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;

    bool m_drawing = false;
    bool m_vertical = false;
    QString m_caption;
};

class PresentationToolbarBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kItemSpacing = 5;
    static constexpr double kButtonSide = 32;
    static constexpr int kDividerLength = 20;
    static constexpr int kSwatchSpacing = 7;
    static constexpr int kPaletteMargin = 5;
    // A 15-pixel circle whose square reacts to clicks around it too, up to half the gap to the next
    // swatch; the accent ring's middle 2 pixels outside it.
    static constexpr livedrawingview::LiveDrawingSwatch::Look kSwatchLook{15, 15 + kSwatchSpacing, 3 - 1};

    // `effectsOffered` is how many pointer effects this build offers.
    PresentationToolbarBar(PresentationToolbarModel& model, PresentationToolbarActions actions,
                           const Localizer* texts, widgets::AnnotationTooltip* tooltip, int effectsOffered,
                           QWidget* parent = nullptr);
    ~PresentationToolbarBar() override;

    // The hover texts.
    static QString toolCaption(annotation::AnnotationTool tool, const Localizer* texts);
    static QString exitCaption(const std::optional<QString>& hotkey, const Localizer* texts);
    static QString effectsCaption(int effectsOffered, const Localizer* texts);

    PresentationModeButton* modeButton() const { return m_mode; }
    widgets::BarButton* toolButton(annotation::AnnotationTool tool) const;
    const std::vector<livedrawingview::LiveDrawingSwatch*>& swatches() const { return m_swatches; }
    widgets::BarButton* undoButton() const { return m_undo; }
    widgets::BarButton* backdropButton() const { return m_backdrop; }
    widgets::BarButton* magnifierButton() const { return m_magnifier; }
    widgets::BarButton* effectsButton() const { return m_effects; }
    widgets::BarButton* snapshotButton() const { return m_snapshot; }
    widgets::BarButton* exitButton() const { return m_exit; }
    const std::vector<QFrame*>& dividers() const { return m_dividers; }
    // The mode button's hover text now.
    QString modeCaption() const;

    // Shows the model's state (called on every change of the model).
    void refresh();

private:
    void layOut(bool vertical);
    static QString backdropSymbol(LiveAnnotationBackdrop backdrop);
    static std::optional<QRect> anchorOf(const QWidget* widget);

    PresentationToolbarModel& m_model;
    PresentationToolbarActions m_actions;
    const Localizer* m_texts;
    widgets::AnnotationTooltip* m_tooltip;
    QBoxLayout* m_layout = nullptr;
    QGridLayout* m_palette = nullptr;
    QWidget* m_paletteBox = nullptr;
    PresentationModeButton* m_mode = nullptr;
    widgets::BarTooltip* m_modeTooltip = nullptr;
    std::array<widgets::BarButton*, 10> m_tools{};
    std::vector<livedrawingview::LiveDrawingSwatch*> m_swatches;
    widgets::BarButton* m_undo = nullptr;
    widgets::BarButton* m_backdrop = nullptr;
    widgets::BarButton* m_magnifier = nullptr;
    widgets::BarButton* m_effects = nullptr;
    widgets::BarButton* m_snapshot = nullptr;
    widgets::BarButton* m_exit = nullptr;
    std::vector<QFrame*> m_dividers;
    std::optional<bool> m_laidOutVertical;
    Subscription m_changed;
};

} // namespace tulvo::presentationview
