#pragma once

// Paints the clip list's rows: the clip row (tile, title with the search match highlighted, snippet
// star, abbreviation chip, keyboard hint or multi-selection number, reorder grip), the load-more row
// and the empty-list message. Rows are painted, never built as widgets, so a list of any length
// costs only the rows in view. Everything drawn comes from the row's state and the images at hand;
// painting never waits for an image.

#include "core/ClipItem.h"
#include "panelview/ClipListRows.h"
#include "panelview/ClipTileRules.h"
#include "ui/PanelTheme.h"

#include <QFont>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace tulvo {

class Localizer;

// The images a tile can show, as far as they are at hand.
struct TileImages {
    std::optional<QImage> thumbnail;
    std::optional<bool> singleImageFile;
    // The source application's icon, at the tile's size.
    std::optional<QImage> appIcon;
};

class ClipRowPainter {
public:
    ClipRowPainter(const PanelTheme& theme, const Localizer& texts);

    struct ClipRow {
        const ClipItem* clip = nullptr;
        ClipRowState state;
        bool hovered = false;
        QString needle;
        double listWidth = 0;
        // The chip's text (prefix and abbreviation), shown when text expansion is offered.
        std::optional<QString> abbreviation;
        // Expansion is switched on in the settings; off, the chip is struck through.
        bool abbreviationExpansionOn = true;
        TileImages images;
    };
    void paintClipRow(QPainter& painter, const QRectF& rowRect, const ClipRow& row) const;
    void paintTile(QPainter& painter, const QRectF& tileRect, const ClipItem& clip,
                   const TileImages& images) const;
    void paintLoadMoreRow(QPainter& painter, const QRectF& rowRect, bool selected, bool hovered,
                          bool loading) const;
    void paintEmptyState(QPainter& painter, const QRectF& rect, const EmptyListState& state) const;
    void paintMultiSelectionBadge(QPainter& painter, const QPointF& trailingCentre, int number,
                                  double size) const;

    // Where the title (or the rename field over it) goes in a row.
    QRectF titleRect(const QRectF& rowRect, const ClipItem& clip, const ClipRowState& state,
                     const std::optional<QString>& abbreviation) const;
    // Where the abbreviation chip goes in a row (the inline abbreviation field takes its right edge).
    QRectF chipRect(const QRectF& rowRect, const ClipRowState& state, const QString& chipText) const;
    // The tile's rectangle in a row, and its badge's.
    static QRectF tileRect(const QRectF& rowRect);
    static QRectF badgeRect(const QRectF& tileRect);
    // The strip of a row that starts a reorder drag.
    static QRectF gripRect(const QRectF& rowRect);

    QFont titleFont() const { return m_titleFont; }

private:
    double trailingWidth(const ClipRowState& state) const;
    void paintTitle(QPainter& painter, const QRectF& rect, const ClipItem& clip, const QString& needle,
                    double listWidth, const ClipRowState& state, bool hasChip) const;
    void paintBadge(QPainter& painter, const QRectF& tileRect, const ClipItem& clip,
                    const cliptile::Badge& badge, const TileImages& images) const;

    PanelTheme m_theme;
    const Localizer& m_texts;
    QFont m_titleFont;
    QFont m_highlightFont;
    QFont m_hintFont;
    QFont m_selectedHintFont;
};

} // namespace tulvo
