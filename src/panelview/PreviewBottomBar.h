#pragma once

// The strip at the foot of the preview: the selected clip's title with its sync mark, a line of
// facts (kind, source application, last use, size), and its action buttons (pin to the desktop,
// edit or annotate, translate, add to or remove from the snippets) followed by the more-menu.
//
// The strip follows the panel's selected clip by itself and changes nothing on its own: every button
// calls the view model, which answers by publishing new state. When the selected clip changes, a
// refresh asks the model whether the clip can be pinned and (for a file clip) how large its files
// are, then, 0.25 seconds later on the main queue, refreshes the clip's sync situation. Answers for
// a clip that is no longer shown are dropped. Until the pin answer is in, the pin button is off.
//
// Main thread. The translate button shows only while the panel offers translation (the application
// gave it a translation host and an engine can be used).

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panelview/PreviewBottomBarRules.h"
#include "ui/PanelTheme.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class CircularSyncProgress;
class ClipboardPanelViewModel;
class MainQueue;
class PanelIconButton;
class PreviewMoreMenu;
class PreviewSyncMarkView;

class PreviewBottomBar final : public QWidget {
    Q_OBJECT

public:
    PreviewBottomBar(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                     QWidget* parent = nullptr);
    ~PreviewBottomBar() override;

    void setTheme(const PanelTheme& theme);

    // What the strip shows now.
    const std::optional<ClipItem>& clip() const { return m_clip; }
    const std::vector<PreviewBarButton>& buttonModels() const { return m_buttonModels; }
    QString metaText() const;
    const std::optional<PreviewSyncMark>& syncMark() const { return m_syncMark; }
    bool pinnableToDesktop() const { return m_pinnable; }
    std::optional<std::int64_t> fileByteSize() const { return m_fileByteSize; }
    // The button of a role, or null when the clip has none.
    PanelIconButton* button(PreviewBarButtonRole role) const;
    PreviewMoreMenu* moreMenu() const { return m_more; }
    PreviewSyncMarkView* syncMarkView() const { return m_markView; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads the selected clip and the model's state again.
    void refresh();
    void startRefreshTask(const ClipItem& clip);
    void rebuildButtons();
    void layoutChildren();
    void runButton(PreviewBarButtonRole role);
    void runSyncAction(PreviewSyncMark::Action action);

    QPointer<ClipboardPanelViewModel> m_model;
    std::shared_ptr<MainQueue> m_mainQueue;
    PanelTheme m_theme;
    std::optional<ClipItem> m_clip;
    bool m_pinnable = false;
    std::optional<std::int64_t> m_fileByteSize;
    std::vector<PreviewBarButton> m_buttonModels;
    std::vector<PanelIconButton*> m_buttons;
    std::optional<PreviewSyncMark> m_syncMark;
    PreviewSyncMarkView* m_markView = nullptr;
    PreviewMoreMenu* m_more = nullptr;
    // Each clip's refresh carries its number; an answer of an earlier one is dropped.
    int m_refreshGeneration = 0;
    Lifetime m_lifetime;
};

// The sync mark in front of the title: a progress ring, or a symbol that may start a transfer. Its
// tooltip shows while the pointer is over it.
class PreviewSyncMarkView final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewSyncMarkView(QWidget* parent = nullptr);

    void setMark(const PreviewSyncMark& mark, const QString& symbol, const std::optional<QString>& tooltip);
    void setTheme(const PanelTheme& theme);
    const std::optional<QString>& tooltipText() const { return m_tooltip; }
    const QString& symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }
    std::function<void(PreviewSyncMark::Action)> onAction;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncTooltip();

    PreviewSyncMark m_mark;
    QString m_symbol;
    std::optional<QString> m_tooltip;
    PanelTheme m_theme;
    bool m_hovered = false;
    CircularSyncProgress* m_ring = nullptr;
};

} // namespace tulvo
