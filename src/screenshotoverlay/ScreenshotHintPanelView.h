#pragma once

// The small translucent panel of keyboard hints in a corner of a selection overlay: a title, the
// row of capture-mode chips before a region is chosen (the current mode marked and named), one line
// per hint with its description on the left and its keys in a key cap on the right, and a footer.
// It is painted as one widget, sizes itself to its content and lets every click through to the
// overlay beneath: the chips show the modes, they are not buttons.
//
// WidgetHintPanelSurface puts the panel on an overlay for HintPanelDriver: made on first use, faded
// in and out with an eased animation.
//
// Sizes are logical pixels. Main thread only.

#include "screenshotoverlay/CaptureModeShortcuts.h"
#include "screenshotoverlay/HintPanelDriver.h"
#include "screenshotoverlay/HintPanelModel.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QVariantAnimation;

namespace tulvo {

class CommandRegistry;
class Localizer;

class ScreenshotHintPanelView final : public QWidget {
public:
    // Margins and gaps.
    static constexpr double kSideMargin = 12;
    static constexpr double kTopMargin = 10;
    static constexpr double kTitleToChips = 7;
    static constexpr double kChipHeight = 24;
    static constexpr double kChipSpacing = 3;
    // Further room before the chips of the modes that start at once, with a line in its middle.
    static constexpr double kImmediateGroupGap = 9;
    // From the chips to the first hint: a gap, a line and a gap.
    static constexpr double kChipsToRowsGap = 8;
    static constexpr double kChipsToRows = 2 * kChipsToRowsGap + 1;
    static constexpr double kTitleToRows = 7;
    static constexpr double kRowSpacing = 5;
    static constexpr double kTextToKeyCap = 8;
    // A key cap is its label plus this inset on each side.
    static constexpr double kKeyInsetX = 5;
    static constexpr double kKeyInsetY = 2;
    static constexpr double kRowsToFooter = 7;
    static constexpr double kBottomMargin = 10;
    // The footer's baseline box stands this far above the bottom edge.
    static constexpr double kFooterBottom = 8;
    static constexpr double kCornerRadius = 10;
    static constexpr double kKeyCapRadius = 4;
    static constexpr double kChipRadius = 6;
    // Inside a chip: padding, the symbol's box and the gap after it and after the label.
    static constexpr double kChipPadding = 6;
    static constexpr double kChipSymbolWidth = 14;
    static constexpr double kChipSymbolHeight = 16;
    static constexpr double kChipGap = 4;

    // Text sizes (points) and opacities of white.
    static constexpr double kTitlePoints = 11;
    static constexpr double kKeyPoints = 10.5;
    static constexpr double kTextPoints = 11;
    static constexpr double kFooterPoints = 9.5;
    static constexpr double kChipLabelPoints = 10.5;
    static constexpr double kChipKeyPoints = 9.5;
    static constexpr double kTitleOpacity = 0.6;
    static constexpr double kKeyOpacity = 0.92;
    static constexpr double kTextOpacity = 0.85;
    static constexpr double kFooterOpacity = 0.4;
    static constexpr double kBackgroundOpacity = 0.72;
    static constexpr double kBorderOpacity = 0.08;
    static constexpr double kKeyCapOpacity = 0.14;
    static constexpr double kCurrentChipOpacity = 0.2;
    static constexpr double kChipContentOpacity = 0.7;
    static constexpr double kCurrentChipKeyOpacity = 0.85;
    static constexpr double kChipKeyOpacity = 0.65;
    static constexpr double kChipSeparatorOpacity = 0.18;
    static constexpr double kRowsSeparatorOpacity = 0.12;

    // `chips`: the modes offered, in the order they are drawn. `texts` outlives the view.
    ScreenshotHintPanelView(const Localizer& texts, CaptureModeShortcuts chips, QWidget* parent = nullptr);
    ~ScreenshotHintPanelView() override;

    // Shows `content`, measured and sized to fit. The same content again changes nothing once the
    // panel has a size.
    void apply(const HintPanelContent& content);
    const HintPanelContent& content() const { return m_content; }

    // The opacity the panel is painted with; at 0 it is not shown at all.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // Where the chips are, one per offered mode in order; empty without chips.
    const std::vector<QRectF>& modeChipRects() const { return m_chipRects; }
    // The width of each chip: its symbol and key letter, and for `current` its name (`currentLabel`).
    static std::vector<double> modeChipWidths(const CaptureModeShortcuts& chips, CaptureModeTarget current,
                                              const QString& currentLabel);
    // The width of the row of chips.
    static double modeRowWidth(const CaptureModeShortcuts& chips, const std::vector<double>& chipWidths);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawChip(QPainter& painter, const CaptureModeShortcut& chip, const QRectF& rect,
                  bool isCurrent) const;
    // The top of the first hint line.
    double rowsTop() const;

    const Localizer& m_texts;
    const CaptureModeShortcuts m_chips;
    HintPanelContent m_content;
    std::vector<QSizeF> m_keySizes;
    std::vector<QSizeF> m_textSizes;
    QSizeF m_titleSize;
    double m_keyColumn = 0;
    QSizeF m_footerSize;
    std::vector<QRectF> m_chipRects;
    double m_alpha = 1;
};

// The panel on an overlay widget, for the driver.
class WidgetHintPanelSurface final : public HintPanelSurface {
public:
    // `offersElementDetection`: picking interface elements is offered (adds its hint). `commands`:
    // the registered overlay commands whose keys the rows tell (none: no key row). `texts` and
    // `commands` outlive the surface; the panel is a child of `overlay`.
    WidgetHintPanelSurface(QWidget& overlay, const Localizer& texts, CaptureModeShortcuts chips,
                           const CommandRegistry* commands, bool offersElementDetection);
    ~WidgetHintPanelSurface() override;

    void raise() override;
    QSizeF apply(const HintPanelState& state) override;
    QSizeF size() const override;
    double targetAlpha() const override { return m_targetAlpha; }
    void moveTo(QPointF topLeft) override;
    void fadeTo(double alpha, double seconds, std::function<void()> done = {}) override;

    // The panel; null before the first refresh that shows hints.
    ScreenshotHintPanelView* view() const { return m_view; }

private:
    QWidget& m_overlay;
    const Localizer& m_texts;
    const CaptureModeShortcuts m_chips;
    const CommandRegistry* m_commands;
    const bool m_offersElementDetection;
    QPointer<ScreenshotHintPanelView> m_view;
    QVariantAnimation* m_fade = nullptr;
    std::function<void()> m_fadeDone;
    double m_targetAlpha = 0;
};

} // namespace tulvo
