#pragma once

// The right-hand side of the panel's window layout and the resize machinery between the columns:
//   - PaneResizeHandle: a drag handle along one axis that reports how far the pointer moved since
//     the button went down (never since the previous move), and when the button went up;
//   - ListPreviewDivider: the 1-pt line between the list and the preview with a 9-pt grab area over
//     both columns;
//   - PreviewPane: the preview column; with no clip listed, the empty state ("tray" and a line of
//     text), otherwise the clip's preview (the PreviewBody installed in it).

#include "ui/PanelTheme.h"

#include <QPointF>
#include <QWidget>

#include <functional>

namespace tulvo {

class ClipTranslationPane;
class ClipboardPanelViewModel;
class Localizer;
class PreviewBody;
class PreviewBottomBar;
class PreviewTextEditor;

enum class PaneResizeAxis { leftRight, upDown };

class PaneResizeHandle : public QWidget {
    Q_OBJECT

public:
    explicit PaneResizeHandle(PaneResizeAxis axis, QWidget* parent = nullptr);

    PaneResizeAxis axis() const { return m_axis; }
    void setAccentColor(const QColor& color);
    // The distance from the press: x for left-right, y for up-down with up positive.
    std::function<void(double)> onChanged;
    std::function<void()> onEnded;
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Paints under the hover bar (the divider's line).
    virtual void paintBackground(QPainter&) {}

private:
    PaneResizeAxis m_axis;
    QColor m_accentColor;
    QPointF m_start;
    bool m_hovering = false;
    bool m_pressed = false;
};

class ListPreviewDivider final : public PaneResizeHandle {
    Q_OBJECT

public:
    explicit ListPreviewDivider(QWidget* parent = nullptr);
    void setTheme(const PanelTheme& theme);

protected:
    void paintBackground(QPainter& painter) override;

private:
    QColor m_stroke;
};

class PreviewPane final : public QWidget {
    Q_OBJECT

public:
    PreviewPane(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    // Whether the empty state shows (no clip listed).
    bool showsEmptyState() const;
    // Takes the preview body (made over the same model) as its child; it fills the pane while a clip
    // is selected and hides with the empty state.
    void setBody(PreviewBody* body);
    PreviewBody* body() const { return m_body; }
    // The strip of the clip's facts and actions under the body, behind a hairline.
    void setBottomBar(PreviewBottomBar* bar);
    PreviewBottomBar* bottomBar() const { return m_bottomBar; }
    // The clip's translation under the body, above the bottom bar; it takes room only while it shows.
    void setTranslationPane(ClipTranslationPane* pane);
    ClipTranslationPane* translationPane() const { return m_translation; }
    // The in-place editor: while it is shown it takes the body's place.
    void setEditor(PreviewTextEditor* editor);
    PreviewTextEditor* editor() const { return m_editor; }
    void showEditor(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followSelection();
    void layoutChildren();
    // Where the body (or the editor) goes: above the bottom bar and its hairline.
    QRect contentRect() const;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    PreviewBody* m_body = nullptr;
    PreviewBottomBar* m_bottomBar = nullptr;
    ClipTranslationPane* m_translation = nullptr;
    PreviewTextEditor* m_editor = nullptr;
    bool m_editorShown = false;
};

} // namespace tulvo
