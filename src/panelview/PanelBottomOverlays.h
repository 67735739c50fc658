#pragma once

// The two layers that float over the bottom of the panel, centred: the multi-selection bar while two
// or more clips are multi-selected (sliding in from the bottom edge while fading in, and out the same
// way), and the toast, a short message on a dark capsule that fades in and out. Their distances from
// the bottom edge follow the display mode, the preview and, for the toast, whether the bar shows
// (PanelBottomOverlay in PanelChromeLayout.h).

#include "ui/PanelTheme.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

class QVariantAnimation;

namespace tulvo {

class ClipListPane;
class ClipboardPanelViewModel;
class Localizer;
class MultiSelectionBar;

class PanelToast final : public QWidget {
    Q_OBJECT

public:
    explicit PanelToast(QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setOpacity(double opacity);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    PanelTheme m_theme;
    double m_opacity = 1;
};

class PanelBottomOverlays final : public QObject {
    Q_OBJECT

public:
    // The layers are children of `host`, drawn above its other children.
    PanelBottomOverlays(ClipboardPanelViewModel& model, const Localizer* texts, QWidget& host);
    ~PanelBottomOverlays() override;

    void setTheme(const PanelTheme& theme);
    // The list column of the window layout (a child of the host): in window mode the bar stands
    // centred over it rather than across the list/preview divider, and the list is told how far
    // the bar reaches into it, so that it makes room for the bar below its last row.
    void setBarColumn(ClipListPane* column);
    // Lays both layers at the bottom of the host (after it changed size, or the settings changed).
    void place();

    MultiSelectionBar* bar() const { return m_bar; }
    PanelToast* toast() const { return m_toast; }
    // Whether the layers are (becoming) visible; the animations may still be running.
    bool barShown() const { return m_barShown; }
    bool toastShown() const { return m_toastShown; }
    // Whether a layer is still sliding or fading.
    bool isAnimating() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncBar(bool animated);
    // Whether the bar stands over the list column (window mode, the column shown).
    bool overColumn() const;
    // The horizontal span, in host coordinates, the bar is centred in.
    std::pair<double, double> barSpan() const;
    void syncToast(bool animated);

    ClipboardPanelViewModel& m_model;
    QWidget& m_host;
    MultiSelectionBar* m_bar = nullptr;
    PanelToast* m_toast = nullptr;
    ClipListPane* m_column = nullptr;
    // Null once the column is gone.
    QPointer<QWidget> m_columnAlive;
    QVariantAnimation* m_barAnimation = nullptr;
    QVariantAnimation* m_toastAnimation = nullptr;
    double m_barReveal = 0;
    double m_toastReveal = 0;
    bool m_barShown = false;
    bool m_toastShown = false;
};

} // namespace tulvo
