#pragma once

// The Live Text layer over a shown image: it marks the recognised lines and codes of the image's
// analysis, lets the user select text by dragging a rectangle over them, and copies the selection
// (Ctrl+C or the context menu) to the clipboard as new content of the program's own.
//
// The overlay covers the view that shows the image; `imageRect` says where in it the image is drawn.
// Without an analysis it draws nothing and lets the mouse through to the view below.

#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextSelection.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;

namespace tulvo {

class GeneralPasteboard;
class Localizer;
class OwnPasteboardLedger;

class ImageAnalysisOverlayView : public QWidget {
    Q_OBJECT

public:
    // Its texts come from `texts`, which must outlive the overlay.
    explicit ImageAnalysisOverlayView(const Localizer& texts, QWidget* parent = nullptr);
    ~ImageAnalysisOverlayView() override;

    const std::optional<ImageAnalysis>& analysis() const { return m_analysis; }
    // Replaces the analysis shown (none removes it); any selection ends.
    void setAnalysis(std::optional<ImageAnalysis> analysis);

    // Where the image is drawn, in this widget's coordinates; the whole widget when unset (a null
    // rectangle).
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const;

    // Between the image's unit coordinates (origin at the lower left) and this widget's.
    QRectF toWidget(const QRectF& unitRect) const;
    QRectF toUnit(const QRectF& widgetRect) const;

    // Selects what the rectangle (unit coordinates) covers; without an analysis nothing happens.
    void setSelectionRect(const QRectF& unitRect);
    void selectAll();
    void clearSelection();
    // Whether the user has made a selection, even one that covers no text.
    bool hasActiveTextSelection() const { return m_selectionActive; }
    const std::vector<LiveTextSpan>& selectedSpans() const { return m_spans; }
    QString selectedText() const;

    // The clipboard Copy writes to, and the ledger its writes are registered in (the general
    // clipboard's; none for another clipboard); without a clipboard, Copy is unavailable.
    void setPasteboard(GeneralPasteboard* pasteboard, OwnPasteboardLedger* ownWrites);
    GeneralPasteboard* pasteboard() const { return m_pasteboard; }
    // Copies the selected text to the clipboard; false when there was nothing to copy or the
    // clipboard could not be taken.
    bool copySelection();
    // The Copy command of the context menu; host views may add it to their own menus.
    QAction* copyAction() const { return m_copyAction; }

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setSpans(std::vector<LiveTextSpan> spans, bool active);
    void updateCopyAction();

    const Localizer& m_texts;
    std::optional<ImageAnalysis> m_analysis;
    QRectF m_imageRect;
    bool m_selectionActive = false;
    std::vector<LiveTextSpan> m_spans;
    std::optional<QPointF> m_dragStart;
    QRectF m_dragRect; // widget coordinates, while dragging
    GeneralPasteboard* m_pasteboard = nullptr;
    OwnPasteboardLedger* m_ownWrites = nullptr;
    QAction* m_copyAction = nullptr;
};

} // namespace tulvo
